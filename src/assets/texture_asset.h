#pragma once
// A texture image decoded into 8-bit pixels in main memory.

#include <memory>
#include "assets/binary_asset.h"

struct texture_state;

class texture_asset : public binary_asset {
public:
  texture_asset();
  texture_asset(const texture_asset& other);
  texture_asset& operator=(const texture_asset& other);
  virtual ~texture_asset();

  bool load(demo_filesystem& fs) override;
  bool unload() override;

  int width() const;
  int height() const;
  int channels() const;                  // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  const unsigned char* pixels() const;   // width*height*channels bytes, top row first; null when not loaded

private:
  std::unique_ptr<texture_state> st;
};

#pragma once
// A texture image decoded into 8-bit pixels in main memory.

#include <cstddef>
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

  // Whether an encoded image of `size` bytes can be handed to the decoder,
  // whose length argument is a signed 32-bit int.
  static bool fits_decoder_length(std::size_t size);

private:
  unsigned char* decode_encoded_bytes();
  void release_pixels();

  std::unique_ptr<texture_state> st;
};

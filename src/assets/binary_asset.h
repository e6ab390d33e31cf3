#pragma once
#include "assets/asset_src.h"

class demo_filesystem;

class binary_asset : public asset_src {
public:
  bool loaded = false;

  virtual bool load(demo_filesystem& fs) = 0;
  virtual bool unload() = 0;

protected:
  binary_asset() = default;
  binary_asset(const binary_asset&) = default;
  binary_asset& operator=(const binary_asset&) = default;
  // Not virtual: assets are held and destroyed as their concrete classes.
  ~binary_asset() = default;
};

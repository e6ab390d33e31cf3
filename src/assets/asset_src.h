#pragma once
#include <string>

// What the description says of an asset: its reference name and the
// resource it is read from.
class asset_src {
public:
  std::string ref;
  std::string path;
};

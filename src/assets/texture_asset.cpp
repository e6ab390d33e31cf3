#include "assets/texture_asset.h"

#include <climits>
#include <cstdint>
#include <iostream>
#include <vector>

#include <stb_image.h>

#include "resources/demo_filesystem.h"
#include "resources/loose_file.h"
#include "resources/resource_reader.h"

namespace {
const char* const loading_line = "- loading texture: ";
}  // namespace

struct texture_state {
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = nullptr;  // owned; released with stbi_image_free
  std::vector<std::uint8_t> encoded_bytes;
};

texture_asset::texture_asset() : st(new texture_state) {}

// A copy names the same image but holds nothing decoded: the pixel block has
// exactly one owner.
texture_asset::texture_asset(const texture_asset& other)
    : binary_asset(other), st(new texture_state) {
  loaded = false;
}

texture_asset& texture_asset::operator=(const texture_asset& other) {
  if (this != &other) {
    release_pixels();
    st->encoded_bytes.clear();
    ref = other.ref;
    path = other.path;
  }
  return *this;
}

texture_asset::~texture_asset() { release_pixels(); }

bool texture_asset::load(demo_filesystem& fs) {
  std::cout << loading_line << path << std::endl;
  release_pixels();
  if (fs.state() == state_archive) {
    st->encoded_bytes = read_resource(fs, path);
    st->pixels = decode_encoded_bytes();
  } else if (is_regular_loose_file(path)) {
    st->pixels = stbi_load(path.c_str(), &st->width, &st->height, &st->channels, 0);
  }
  loaded = st->pixels != nullptr;
  return loaded;
}

bool texture_asset::unload() {
  release_pixels();
  return true;
}

int texture_asset::width() const { return st->width; }
int texture_asset::height() const { return st->height; }
int texture_asset::channels() const { return st->channels; }
const unsigned char* texture_asset::pixels() const { return st->pixels; }

bool texture_asset::fits_decoder_length(std::size_t size) {
  return size > 0 && size <= static_cast<std::size_t>(INT_MAX);
}

unsigned char* texture_asset::decode_encoded_bytes() {
  const std::vector<std::uint8_t>& bytes = st->encoded_bytes;
  // The decoder takes a 32-bit length: a larger resource would be read as
  // a truncated or negative length, so it is refused here instead.
  if (!fits_decoder_length(bytes.size())) return nullptr;
  return stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &st->width,
                               &st->height, &st->channels, 0);
}

void texture_asset::release_pixels() {
  if (st->pixels != nullptr) stbi_image_free(st->pixels);
  st->pixels = nullptr;
  loaded = false;
}

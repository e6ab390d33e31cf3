#pragma once
// One PNG image at a time: a frame as the GPU reads it back (BGRA, bottom
// row first) in, the bytes of a PNG file (8-bit RGB, one IDAT chunk) out.
// Each encoder keeps its own buffers and compressor, so that several of
// them compress frames side by side on threads of their own.
//
// Each row is filtered by the one above it and deflated by libdeflate at
// its fastest level: on rendered frames this gives files smaller than
// stb_image_write's in about a third of the time zlib takes for the same
// size. PNG is lossless: the pixels decode the same whatever the settings,
// and the same libdeflate gives the same bytes on every platform.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct png_encoder_state;

class png_encoder {
public:
  png_encoder();
  ~png_encoder();
  png_encoder(const png_encoder&) = delete;
  png_encoder& operator=(const png_encoder&) = delete;

  bool open(std::int32_t width, std::int32_t height);
  bool encode(const std::uint8_t* bgra_bottom_up, std::vector<std::uint8_t>& png);
  const std::string& error() const;

private:
  std::unique_ptr<png_encoder_state> st;
};

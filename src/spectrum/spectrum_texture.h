#pragma once
// The iSpectrum texture: spectrum_width x spectrum_rows single-channel
// floats, linear, clamped to the edge, on the spectrum unit.

#include <cstdint>

class spectrum_texture {
public:
  spectrum_texture() = default;
  ~spectrum_texture() = default;  // release() runs while the context is current
  spectrum_texture(const spectrum_texture&) = delete;
  spectrum_texture& operator=(const spectrum_texture&) = delete;

  // Uploads both rows (row 0 first), making the texture at the first call.
  // Only the spectrum unit's binding changes; the active unit is restored.
  void upload(const float* rows);
  // Deletes the texture; the context that made it must be current.
  void release();
  std::uint32_t name() const { return texture; }

private:
  std::uint32_t texture = 0;
};

#pragma once
// What the drawing effects and the engine share about the iSpectrum
// sampler: one record for the process, touched only on the main thread.
// Effects note that a program declares the sampler and bind the engine's
// texture when they draw it; the engine computes the texture only once
// some program has declared it.

#include <cstdint>

constexpr const char* spectrum_uniform_name = "iSpectrum";

struct spectrum_sampler_state {
  // A program that declares the sampler has been loaded.
  bool declared = false;
  // The engine's texture, 0 until its first frame computes it.
  std::uint32_t texture = 0;
};

extern spectrum_sampler_state spectrum_sampler;

// The unit the texture lives on: the last the context offers, past every
// entry and layer texture.
// A GL context must be current.
int spectrum_texture_unit();

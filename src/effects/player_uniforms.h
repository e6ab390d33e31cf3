#pragma once
// The uniforms the player sets in the demo's programs itself. A sync
// track may not take one of these names: its value would replace the
// player's.

#include <string>
#include <vector>

#include "spectrum/spectrum_sampler.h"

namespace player_uniforms {

inline constexpr const char* time = "iTime";
inline constexpr const char* resolution = "iRes";
inline constexpr const char* spectrum = spectrum_uniform_name;

inline std::vector<std::string> names() { return {time, resolution, spectrum}; }

}  // namespace player_uniforms

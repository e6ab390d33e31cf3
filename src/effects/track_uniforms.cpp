#include "effects/track_uniforms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "effects/gl_program.h"
#include "scripting/script_exchange.h"

namespace {

// A float uniform's value as last sent, by its bits: a sign change of zero
// or a new NaN is a change too.
struct held_value {
  std::uint32_t bits = 0;
  bool known = false;
};

using held_values = std::vector<held_value>;  // by location

std::unordered_map<GLuint, held_values>& held_by_program() {
  static std::unordered_map<GLuint, held_values> held;
  return held;
}

std::uint32_t bits_of(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

std::vector<GLint> look_up_track_uniforms(GLuint program) {
  std::vector<GLint> locations;
  locations.reserve(sync_uniform_names.size());
  for (const std::string& name : sync_uniform_names) {
    locations.push_back(uniform_location_of_type(program, name.c_str(), GL_FLOAT));
  }
  if (locations.empty()) {
    forget_track_uniforms(program);
    return locations;
  }
  held_values& held = held_by_program()[program];
  held.clear();
  const GLint last = *std::max_element(locations.begin(), locations.end());
  held.resize(static_cast<std::size_t>(last + 1));
  return locations;
}

void set_track_uniforms(GLuint program, const std::vector<GLint>& locations, GLint time_location) {
  const std::size_t tracks = std::min(locations.size(), sync_track_values.size());
  if (tracks == 0) return;
  // Copies of an effect may have looked their locations up under other
  // track names, so any location may be new here.
  held_values& held = held_by_program()[program];
  for (std::size_t i = 0; i < tracks; ++i) {
    const GLint location = locations[i];
    if (location < 0) continue;
    const float value = sync_track_values[i];
    if (location == time_location) {
      glUniform1f(location, value);
      continue;
    }
    const std::size_t slot = static_cast<std::size_t>(location);
    if (slot >= held.size()) held.resize(slot + 1);
    const std::uint32_t bits = bits_of(value);
    if (held[slot].known && held[slot].bits == bits) continue;
    glUniform1f(location, value);
    held[slot] = held_value{bits, true};
  }
}

void forget_track_uniforms(GLuint program) { held_by_program().erase(program); }

#pragma once
// Small demos for the end-to-end tests: the default vertex shader, solid
// colour shaders, a full-screen geometry, a two-layer composition, a sine
// tone and a one-colour image, written into a test's working folder.

#include <string>

#include "e2e/e2e_support.h"

namespace e2e {

// data/base3.vs, data/geo.vs and data/geo.fs (vertex colour).
void write_shaders(const temp_folder& folder);
// A fragment shader at `name` that paints one opaque colour.
void write_solid_shader(const temp_folder& folder, const std::string& name, float r, float g, float b);
// A sine tone made by sox (WAV or MP3 by the name's extension).
bool write_tone(const temp_folder& folder, const std::string& name, double seconds, int frequency);
// An RGB image of one colour made by ImageMagick.
bool write_image(const temp_folder& folder, const std::string& name, const std::string& colour);

// JSON of a geometry entry's own keys: two triangles of one colour over
// the whole target.
std::string full_screen_geometry(float r, float g, float b);
// Lines of a flow entry.
std::string single_shader_entry(const std::string& name, double start, double end,
                                const std::string& src, const std::string& extra = "");
std::string geometry_entry(const std::string& name, double start, double end, float r, float g,
                           float b, const std::string& extra = "");

// The texts every run prints before the description is read.
std::string start_up_lines();

}  // namespace e2e

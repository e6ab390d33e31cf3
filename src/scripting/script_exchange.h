#pragma once
// The state scripts and effects exchange: one instance for the process,
// touched only on the main thread. All of the process-wide script state
// lives here.

#include <cstdint>
#include <string>
#include <vector>

// Seconds of the last frame handed to a geometry effect's render; getTime.
extern double script_time;
// Eight floats per vertex: x, y, z, r, g, b, u, v.
extern std::vector<float> script_vertices;
// Three vertex indices per triangle.
extern std::vector<std::uint32_t> script_elements;
// Set by setGeometry; cleared and tested by the geometry effect.
extern bool script_geometry_changed;
// The demo's sync tracks, index for index: their names as getTrack takes
// them, their names as shaders declare them, and their values at the frame
// being drawn. Empty unless the demo declares tracks.
extern std::vector<std::string> sync_track_names;
extern std::vector<std::string> sync_uniform_names;
extern std::vector<float> sync_track_values;

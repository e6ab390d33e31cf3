#pragma once
// The state scripts and effects exchange: one instance for the process,
// touched only on the main thread. All of the process-wide script state
// lives here.

#include <cstdint>
#include <vector>

// Seconds of the last frame handed to a geometry effect's render; getTime.
extern double script_time;
// Eight floats per vertex: x, y, z, r, g, b, u, v.
extern std::vector<float> script_vertices;
// Three vertex indices per triangle.
extern std::vector<std::uint32_t> script_elements;
// Set by setGeometry; cleared and tested by the geometry effect.
extern bool script_geometry_changed;

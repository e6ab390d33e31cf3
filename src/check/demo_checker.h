#pragma once
// Checking a whole demo without playing it: the description, the files it
// names, its scripts, shaders, textures, music and time line, every
// problem with its file and line.

#include <cstddef>

class problem_list;

#include "check/web_shader_check.h"

struct check_options {
  bool verbose = false;  // also note each texture's and the music's format
  bool web = false;      // also check every shader for WebGL 2
  // With `web`: receives the shaders export-web ships translated.
  web_translations* translations = nullptr;
};

// Checks the demo of the working folder, read from the source the player
// would use (demo.dat when it is a valid archive, else the loose files).
// Writes nothing; never throws.
void check_demo(const check_options& options, problem_list& problems);

// The description checks alone, on a description text; what the fuzz
// target and the robustness tests drive. Resources come from the loose
// files of the working folder.
void check_description_text(const char* data, std::size_t size, problem_list& problems);

// The description alone, read from the loose files of the working folder as
// the player's readers read it, every problem at the author's file, line and
// column: what an author tool reports before its engine reads the
// description. False when the description is missing or no JSON object
// (no reader gets past that). Writes nothing; never throws.
bool check_loose_description(problem_list& problems);

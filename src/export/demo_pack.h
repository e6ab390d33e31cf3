#pragma once
// The entries of the exported demo.dat: the demo of the working folder as
// the player reads it (every entry of a valid demo.dat, else every loose
// file under the folder), with the shaders that WebGL 2 needs translated
// replaced by their translations.

#include <filesystem>
#include <string>
#include <vector>

#include "check/web_shader_check.h"
#include "resources/archive_writer.h"

// `skip` (the output folder, when it is inside the demo's) is left out.
// False with one line in `error`.
bool demo_entries(const std::filesystem::path& skip, const web_translations& translations,
                  std::vector<archive_source>& entries, std::string& error);

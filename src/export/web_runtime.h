#pragma once
// Where the web player's runtime files (the page, kestrune.js, kestrune.wasm)
// are for export-web: KESTRUNE_WEB_RUNTIME, else the installed
// <prefix>/share/kestrune/web beside the program's folder, else the build
// tree's build-web/web beside the program's build folder.

#include <string>
#include <vector>

struct web_runtime {
  std::string folder;                // empty when none was found
  std::vector<std::string> files;    // every file to copy, by name in `folder`
  std::vector<std::string> searched; // each place looked in, as said to the user
};

// `program` is the running program's path (argv[0] or /proc/self/exe).
web_runtime find_web_runtime(const std::string& program);

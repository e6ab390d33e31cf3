#pragma once
// The command line's own texts: usage, version and usage errors.

#include "cli/kestrune_version.h"

namespace cli_texts {

inline constexpr const char* program = "kestrune";
inline constexpr const char* description =
    "Kestrune: a real-time demo player and the tools to author demos.\n"
    "With no argument it plays the demo of the working folder.";
inline constexpr const char* version_line = "kestrune " KESTRUNE_VERSION;
inline constexpr const char* usage_hint = "Run 'kestrune --help' for the commands and their options.";
inline constexpr const char* no_such_folder = "no such folder: ";
inline constexpr const char* not_a_folder = "not a folder: ";
inline constexpr const char* nothing_to_run = "nothing to run";
inline constexpr const char* cannot_enter_folder = "cannot enter the folder ";

// play
inline constexpr const char* play_help = "Play the demo in DIR (default: the working folder)";
inline constexpr const char* dir_help = "The demo's folder: data/demo.json, or demo.dat, inside it";

// capture, where this build has no video encoder
inline constexpr const char* capture_unavailable_help =
    "Record a demo to a video file: Linux-only for now, not in this build";
inline constexpr const char* capture_unavailable =
    "capture is Linux-only for now: this build has no video encoder";

}  // namespace cli_texts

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

// check
inline constexpr const char* check_help =
    "Check the demo in DIR (default: the working folder) without playing it: every problem "
    "with its file and line";
inline constexpr const char* check_json_help = "Print the problems as one JSON document";
inline constexpr const char* check_verbose_help = "Also note each texture's and the music's format";
// watch
inline constexpr const char* watch_help =
    "Play the demo in DIR from its loose files and reload every file it uses when it changes";
inline constexpr const char* watch_window_help = "Window size as WxH (default: the description's size)";
inline constexpr const char* watch_at_help = "Demo time in seconds to start from (default 0)";
inline constexpr const char* bad_window_size = "--window wants WIDTHxHEIGHT, got ";

}  // namespace cli_texts

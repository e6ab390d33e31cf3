/*
 * Supplies the command files with one shared set of strings for help screens and error messages.
 * Help texts go to CLI11 when a command registers its options, while checks and actions join error
 * texts with the value they refuse. Many strings are therefore fragments: a trailing space, colon
 * or "got " marks where the caller appends, and must stay. They are plain pointers, so the other
 * side of a + has to be a std::string.
 */
#pragma once
// The command line's own texts: usage, version and usage errors.

#include "cli/kestrune_version.h"

namespace cli_texts {

inline constexpr const char* program = "kestrune";
inline constexpr const char* description =
    "Kestrune: a real-time demo player and the tools to author demos.\n"
    "With no argument it plays the demo of the working folder.";
// The two parts are joined at compile time, so KESTRUNE_VERSION has to be a macro that expands to
// a string literal.
inline constexpr const char* version_line = "kestrune " KESTRUNE_VERSION;
inline constexpr const char* usage_hint = "Run 'kestrune --help' for the commands and their options.";
inline constexpr const char* no_such_folder = "no such folder: ";
inline constexpr const char* not_a_folder = "not a folder: ";
// Reached only when parsing succeeded but no callback stored an action; run_command_line then
// returns the usage error status.
inline constexpr const char* nothing_to_run = "nothing to run";
inline constexpr const char* cannot_enter_folder = "cannot enter the folder ";
// seconds_argument completes this with the limit, ", got " and the value: with a limit of 3600 and
// -1 given, it ends "from 0 to 3600, got -1".
inline constexpr const char* bad_seconds = "wants a number of seconds from 0 to ";

// play
inline constexpr const char* play_help = "Play the demo in DIR (default: the working folder)";
// Shared by the bare program and by play, check, export-web, watch and capture, so the wording
// must fit them all.
inline constexpr const char* dir_help = "The demo's folder: data/demo.json, or demo.dat, inside it";

// play, watch and capture
inline constexpr const char* script_timeout_help =
    "Time limit of every script call, in seconds (default: 1 for beforeRender and afterRender, "
    "10 for onLoad and onStart)";
inline constexpr const char* bad_script_timeout = "wants a number of seconds above 0, got ";
inline constexpr const char* script_memory_help = "Memory limit of the scripts, in MiB (default: 512)";
inline constexpr const char* bad_script_memory = "wants a number of MiB above 0, got ";

// check
inline constexpr const char* check_help =
    "Check the demo in DIR (default: the working folder) without playing it: every problem "
    "with its file and line";
inline constexpr const char* check_json_help = "Print the problems as one JSON document";
inline constexpr const char* check_verbose_help = "Also note each texture's and the music's format";
inline constexpr const char* check_web_help =
    "Also check that every shader can run in WebGL 2, as export-web ships it";

// export-web
inline constexpr const char* export_web_help =
    "Pack the demo in DIR and write the folder OUT for a static web server: the web player's "
    "page and runtime, and demo.dat";
inline constexpr const char* export_out_help = "The folder to write: it must not exist or be empty";
// watch
inline constexpr const char* watch_help =
    "Play the demo in DIR from its loose files and reload every file it uses when it changes";
inline constexpr const char* watch_window_help = "Window size as WxH (default: the description's size)";
inline constexpr const char* watch_at_help = "Demo time in seconds to start from (default 0)";
inline constexpr const char* bad_window_size = "--window wants WIDTHxHEIGHT, got ";
// DIR comes first because --sync takes zero or one value: in `watch --sync demo`, the word demo
// would be read as the address, not as the folder.
inline constexpr const char* watch_sync_help =
    "Follow the sync editor at [HOST:]PORT (default 127.0.0.1:1338); put it after DIR";
inline constexpr const char* bad_sync_address = "--sync wants [HOST:]PORT with PORT from 1 to 65535, got ";
// capture
inline constexpr const char* capture_help =
    "Render the demo in DIR offline, every frame at its exact time, into a video with its music";
inline constexpr const char* capture_output_help =
    "The video (.mp4, .mkv, .mov: H.264 + AAC; .webm: VP9 + Opus) or DIR/%05d.png for a PNG "
    "sequence with DIR/soundtrack.wav";
// The accepted range, 1 to 1000, is set where capture registers the option; a change of default
// belongs in capture_options as well as here.
inline constexpr const char* capture_fps_help = "Frames per second (default 60)";
inline constexpr const char* capture_size_help =
    "WxH (default: the description's size when windowed or not native, else 1920x1080)";
inline constexpr const char* capture_from_help = "Demo time of the first frame, in seconds (default 0)";
inline constexpr const char* capture_to_help =
    "Demo time where the capture ends, in seconds (default: the end of the last flow item)";
// The bounds repeat the CLI::Range(0, 51) of the --crf option, so the two have to change together.
inline constexpr const char* capture_crf_help = "Constant quality for H.264 and VP9, 0 to 51 (default 18)";
inline constexpr const char* capture_unsupported_output =
    "unsupported output (use .mp4, .mkv, .mov, .webm or DIR/%05d.png): ";
// Chosen over the unsupported-output text when bad_pattern() is true. Under %03d, for instance,
// frame 7 is written 007.
inline constexpr const char* capture_bad_pattern =
    "a PNG sequence's name wants one frame number, %d or %0Nd with N from 1 to 19, and no other % "
    "but %%: ";
inline constexpr const char* capture_bad_size = "--size must be WxH, like 1280x720: ";
// Equal times are refused too: --from 5 --to 5 holds no frame. The comparison is made only when
// --to was given.
inline constexpr const char* capture_empty_range = "--from must be less than --to";
// watch, where this build has no overlay library
inline constexpr const char* watch_unavailable_help =
    "Play a demo and reload it on every save: Linux-only for now, not in this build";
// register_unavailable_command prints this after "kestrune: " and its action returns 1, not the
// usage error status 2.
inline constexpr const char* watch_unavailable =
    "watch is Linux-only for now: this build has no overlay library";
// capture, in a build without FFmpeg
inline constexpr const char* capture_unavailable_help =
    "Record a demo to a video file: not in this build, which has no FFmpeg";
inline constexpr const char* capture_unavailable =
    "capture is not in this build: it was built without FFmpeg's video encoders";

}  // namespace cli_texts

/*
 * Holds the player's console lines, window title and error texts, together with the remarks meant
 * for author tools. Some are whole messages and others are pieces to be joined around names and
 * numbers, so their leading and trailing spaces, quotes and semicolons belong to the final line.
 * Pieces of one message sit next to each other and need to be changed as a set.
 */
#pragma once
// Every text the player core writes or shows, in one place. Each is part of
// the player's interface and must stay byte for byte as it is.

namespace core_texts {

// Program entry
inline constexpr const char* banner = "Kestrune Demo Engine - v3.1";
// play_demo prints this last even when init() returned false, so it does not show that the demo
// played.
inline constexpr const char* end_of_demo = "<eod>";
// The version is spelled out here and does not come from KESTRUNE_VERSION, so a change to that
// macro leaves the title as it is.
inline constexpr const char* window_title = "Kestrune Demo Engine (v3 b.210318)";

// Initialise phase
inline constexpr const char* invalid_description = "Invalid or corrupted demo config!";
inline constexpr const char* on_load_failed = "SCRIPT CONFIG::ONLOAD failed to execute";
inline constexpr const char* invalid_default_music = "Invalid Default Music setting";
inline constexpr const char* loading_default_music = "- loading default music: ";
inline constexpr const char* music_load_failed = "Audio asset could not be loaded correctly!";
inline constexpr const char* glfw_init_failed = "glfwInit failed!";
// The ending ": " leaves room for a reason. no_window_of_size_end quotes the words before it, so
// the two must agree.
inline constexpr const char* window_failed = "ERR: could not create the window: ";
inline constexpr const char* no_glfw_reason = "no reason given";
// The words GLFW itself uses for a size of 0, for every size it cannot take.
inline constexpr const char* invalid_window_size = "Invalid window size ";

// Description
inline constexpr const char* description_name = "data/demo.json";
inline constexpr const char* config_parsed = "Config parsed successfully";
// The three assets pieces fit around two values: with 2 and 5 the line reads "Assets parsed
// successfully [ AUDIO = 2 TEXTURES = 5 ]".
inline constexpr const char* assets_parsed = "Assets parsed successfully [ AUDIO = ";
inline constexpr const char* assets_textures = " TEXTURES = ";
inline constexpr const char* assets_end = " ]";
inline constexpr const char* sound_assets_failed = "ERR: failed to parse sound assets!";
inline constexpr const char* texture_assets_failed = "ERR: failed to parse texture assets!";
// Starts with a colon because it continues a line that already has its subject, and ends with one
// for the detail that follows.
inline constexpr const char* json_error = ": not valid JSON: ";

// Flow
inline constexpr const char* loading_single_shader = "* Loading Effect (Single Shader): ";
inline constexpr const char* loading_geometry = "* Loading Effect (Geometry): ";
inline constexpr const char* unnamed_geometry = "Unnamed Geometry Flow";
inline constexpr const char* loading_layers = "* Loading Effect (MultiLayer): ";
inline constexpr const char* flow_item_failed = "ERR: preloading of the last flow has failed!";
// With 3 items and 60 seconds the three flow pieces make "Demo Flow parsed successfully [ ITEMS =
// 3; EXPECTED demo time = 60s ]".
inline constexpr const char* flow_parsed = "Demo Flow parsed successfully [ ITEMS = ";
inline constexpr const char* flow_expected_time = "; EXPECTED demo time = ";
inline constexpr const char* flow_end = "s ]";

// What the description readers tell an author tool (never the player's
// output)
inline constexpr const char* unknown_effect =
    "names no effect kind (\"single_shader\", \"geometry\" or \"layers\"); the entry is skipped";
// The quote opened here is closed at the start of unknown_texture_dropped, so the name goes
// between them without quotes of its own.
inline constexpr const char* unknown_texture_ref = "names no texture asset: \"";
inline constexpr const char* unknown_texture_dropped = "\"; the texture is dropped";
inline constexpr const char* no_window_of_size = "no window can be created with a ";
inline constexpr const char* as_32_bit_integer = " as a 32-bit integer";
inline constexpr const char* no_window_of_size_end =
    "; the player stops with \"ERR: could not create the window\"";

// Time line
inline constexpr const char* textures_failed =
    "Fatal error: could not load all texture assets required for this demo!";
inline constexpr const char* flow_items_failed =
    "Fatal error: could not load all flow item required for this demo!";
inline constexpr const char* on_start_failed = "SCRIPT CONFIG::ONSTART failed to execute";
inline constexpr const char* adding_effect = "- adding effect: ";
inline constexpr const char* removing_effect = "- removing effect: ";
// This piece and item_end open with a semicolon, so they extend a line already begun, and at_time
// brings its own leading space.
inline constexpr const char* item_start = "; start=";
inline constexpr const char* item_end = "; end=";
inline constexpr const char* at_time = " at time: ";

}  // namespace core_texts

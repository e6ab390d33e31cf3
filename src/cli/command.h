#pragma once
// What each command file offers the command line: it registers its options
// (and subcommand, if any) on the program's App and, once the command line
// has been parsed, leaves the action to run in `chosen`.

#include <cstdint>
#include <functional>
#include <string>

namespace CLI {
class App;
}

using command_action = std::function<int()>;

// A DIR argument: the value must name an existing folder, otherwise the
// command line fails with a usage error naming it.
std::string check_folder_argument(const std::string& value);

// Makes `folder` (when not empty) the working folder, so that the demo's
// resource names stay relative to it. Returns 0, or the usage error status
// after saying on standard error why the folder cannot be entered.
int enter_demo_folder(const std::string& folder);

// A size given as "WxH" (or "WXH"), both numbers from 1 to 16384; false,
// with width and height untouched, for anything else.
bool parse_frame_size(const std::string& text, std::int32_t& width, std::int32_t& height);

// A time option's value: a finite number of seconds from 0 to `latest`.
// CLI11's own range check lets NaN through (every comparison with it is
// false), and a value out of range must not reach a conversion to integers.
std::function<std::string(const std::string&)> seconds_argument(double latest);

void register_play_command(CLI::App& app, command_action& chosen);
void register_check_command(CLI::App& app, command_action& chosen);
void register_watch_command(CLI::App& app, command_action& chosen);
void register_capture_command(CLI::App& app, command_action& chosen);
void register_export_web_command(CLI::App& app, command_action& chosen);
// A command this build leaves out: it only says why and fails.
void register_unavailable_command(CLI::App& app, command_action& chosen, const char* name,
                                  const char* help, const char* reason);

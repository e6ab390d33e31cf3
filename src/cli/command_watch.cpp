// `kestrune watch [DIR] [--window WxH] [--at SECONDS]`: the demo in DIR
// plays from its loose files and reloads what an author changes, at the
// same moment of the time line, until ESC or the window is closed.

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/script_timeout_option.h"
#include "core/stop_signals.h"
#include "watch/watch_session.h"

namespace {

// The latest time --at takes, in seconds.
constexpr double latest_start = 1.0e6;

struct watch_arguments {
  std::string folder;
  std::string window;
  double at = 0.0;
};

std::string check_window_size(const std::string& value) {
  std::int32_t width = 0;
  std::int32_t height = 0;
  return parse_frame_size(value, width, height) ? std::string() : cli_texts::bad_window_size + value;
}

int watch_demo(const watch_arguments& arguments) {
  const int entered = enter_demo_folder(arguments.folder);
  if (entered != 0) return entered;
  watch_options options;
  options.folder_label = arguments.folder;
  options.at = arguments.at;
  if (!arguments.window.empty()) parse_frame_size(arguments.window, options.width, options.height);
  install_stop_signal_handlers();
  watch_session session;
  if (!session.open(options)) return 1;
  while (session.step()) {
  }
  session.close();
  return 0;
}

}  // namespace

void register_watch_command(CLI::App& app, command_action& chosen) {
  auto arguments = std::make_shared<watch_arguments>();
  auto timeout = std::make_shared<script_timeout_choice>();
  CLI::App* watch = app.add_subcommand("watch", cli_texts::watch_help);
  watch->add_option("DIR", arguments->folder, cli_texts::dir_help)->check(check_folder_argument);
  watch->add_option("--window", arguments->window, cli_texts::watch_window_help)
      ->check(check_window_size);
  watch->add_option("--at", arguments->at, cli_texts::watch_at_help)
      ->check(seconds_argument(latest_start));
  add_script_timeout_option(*watch, timeout);
  watch->callback([&chosen, arguments, timeout] {
    chosen = [arguments, timeout] {
      apply_script_timeout(*timeout);
      return watch_demo(*arguments);
    };
  });
}

// `kestrune watch [DIR] [--window WxH] [--at SECONDS] [--sync [HOST:]PORT]`:
// the demo in DIR plays from its loose files and reloads what an author
// changes, at the same moment of the time line, until ESC or the window is
// closed; with --sync it follows the sync editor too.

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/script_limit_options.h"
#include "core/stop_signals.h"
#include "watch/watch_session.h"
#include "watch/watch_transport.h"

namespace {

struct watch_arguments {
  std::string folder;
  std::string window;
  double at = 0.0;
  bool sync = false;
  std::string sync_address;
};

std::string check_window_size(const std::string& value) {
  std::int32_t width = 0;
  std::int32_t height = 0;
  return parse_frame_size(value, width, height) ? std::string() : cli_texts::bad_window_size + value;
}

std::string check_sync_address(const std::string& value) {
  std::string host;
  std::uint16_t port = 0;
  return parse_sync_address(value, host, port) ? std::string() : cli_texts::bad_sync_address + value;
}

int watch_demo(const watch_arguments& arguments) {
  const int entered = enter_demo_folder(arguments.folder);
  if (entered != 0) return entered;
  watch_options options;
  options.folder_label = arguments.folder;
  options.at = arguments.at;
  if (!arguments.window.empty()) parse_frame_size(arguments.window, options.width, options.height);
  if (arguments.sync) parse_sync_address(arguments.sync_address, options.sync_host, options.sync_port);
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
  auto limits = std::make_shared<script_limits_choice>();
  CLI::App* watch = app.add_subcommand("watch", cli_texts::watch_help);
  watch->add_option("DIR", arguments->folder, cli_texts::dir_help)->check(check_folder_argument);
  watch->add_option("--window", arguments->window, cli_texts::watch_window_help)
      ->check(check_window_size);
  watch->add_option("--at", arguments->at, cli_texts::watch_at_help)
      ->check(seconds_argument(watch_latest_start));
  // A bare --sync means the editor's usual address.
  CLI::Option* sync = watch->add_option("--sync", arguments->sync_address, cli_texts::watch_sync_help)
                          ->expected(0, 1)
                          ->check(check_sync_address);
  add_script_limit_options(*watch, limits);
  watch->callback([&chosen, arguments, limits, sync] {
    arguments->sync = sync->count() > 0;
    chosen = [arguments, limits] {
      apply_script_limits(*limits);
      return watch_demo(*arguments);
    };
  });
}

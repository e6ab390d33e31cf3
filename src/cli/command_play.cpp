// `kestrune`, `kestrune DIR` and `kestrune play DIR`: the player. DIR
// becomes the working folder, so that resource names stay relative to it
// and playing from DIR is the same as `cd DIR && kestrune`.

#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/script_limit_options.h"
#include "core/core_texts.h"
#include "core/demo_engine.h"
#include "core/stop_signals.h"

namespace {

// The player as the demo engine has always run: banner, the three phases
// on the monotonic clock with the error box, end marker. The exit status is
// 0 whatever happened to the demo; Ctrl-C and `kill` end it as ESC does.
int play_demo() {
  install_stop_signal_handlers();
  demo_engine engine;
  std::cout << core_texts::banner << std::endl;
  if (engine.init()) {
    engine.run();
    engine.shutdown();
  }
  std::cout << core_texts::end_of_demo << std::endl;
  return 0;
}

int play_demo_in(const std::string& folder) {
  const int entered = enter_demo_folder(folder);
  return entered != 0 ? entered : play_demo();
}

void add_folder_option(CLI::App& command, std::string& folder) {
  command.add_option("DIR", folder, cli_texts::dir_help)->check(check_folder_argument);
}

}  // namespace

void register_play_command(CLI::App& app, command_action& chosen) {
  auto top_folder = std::make_shared<std::string>();
  add_folder_option(app, *top_folder);
  app.final_callback([&app, &chosen, top_folder] {
    if (!chosen && app.get_subcommands().empty()) {
      chosen = [top_folder] { return play_demo_in(*top_folder); };
    }
  });

  auto folder = std::make_shared<std::string>();
  auto limits = std::make_shared<script_limits_choice>();
  CLI::App* play = app.add_subcommand("play", cli_texts::play_help);
  add_folder_option(*play, *folder);
  add_script_limit_options(*play, limits);
  play->callback([&chosen, folder, limits] {
    chosen = [folder, limits] {
      apply_script_limits(*limits);
      return play_demo_in(*folder);
    };
  });
}

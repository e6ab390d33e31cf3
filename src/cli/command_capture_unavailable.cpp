// `kestrune capture ...` in a build without FFmpeg (Windows for now): the
// command is listed in the help with the reason, and running it says the
// same instead of calling its options unknown.

#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"

void register_capture_unavailable(CLI::App& app, command_action& chosen) {
  CLI::App* capture = app.add_subcommand("capture", cli_texts::capture_unavailable_help);
  capture->allow_extras();
  capture->callback([&chosen] {
    chosen = [] {
      std::cerr << cli_texts::program << ": " << cli_texts::capture_unavailable << std::endl;
      return 1;
    };
  });
}

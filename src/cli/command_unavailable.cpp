// A command whose libraries this build does not have (capture on
// Windows for now): it is listed in the help with the reason, and running
// it says the same instead of calling its options unknown.

#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"

void register_unavailable_command(CLI::App& app, command_action& chosen, const char* name,
                                  const char* help, const char* reason) {
  CLI::App* command = app.add_subcommand(name, help);
  command->allow_extras();
  command->callback([&chosen, reason] {
    chosen = [reason] {
      std::cerr << cli_texts::program << ": " << reason << std::endl;
      return 1;
    };
  });
}

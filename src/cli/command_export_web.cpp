// `kestrune export-web DIR OUT`: the demo of DIR, checked for WebGL 2 and
// packed, written with the web player's page and runtime into OUT. Exit
// status 0 when written, 1 (and nothing written) otherwise.

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"
#include "export/web_export.h"

namespace {

std::string running_program() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

}  // namespace

void register_export_web_command(CLI::App& app, command_action& chosen) {
  auto request = std::make_shared<web_export_request>();
  CLI::App* command = app.add_subcommand("export-web", cli_texts::export_web_help);
  command->add_option("DIR", request->demo_folder, cli_texts::dir_help)
      ->required()
      ->check(check_folder_argument);
  command->add_option("OUT", request->out_folder, cli_texts::export_out_help)->required();
  command->callback([&chosen, request] {
    chosen = [request] {
      // OUT stays relative to where the command was given.
      std::error_code error;
      request->out_folder = std::filesystem::absolute(request->out_folder, error).string();
      request->program = running_program();
      const int entered = enter_demo_folder(request->demo_folder);
      if (entered != 0) return entered;
      return export_web(*request, std::cout, std::cerr);
    };
  });
}

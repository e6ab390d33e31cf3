// `kestrune check [DIR] [--json] [--verbose] [--web]`: every problem of the demo in
// DIR, like a compiler's messages, without playing it. Exit status 0 when
// there is no error, 1 when there is one.

#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "check/demo_checker.h"
#include "check/problem_list.h"
#include "check/problem_report.h"
#include "cli/cli_texts.h"
#include "cli/command.h"
#include "cli/command_line.h"

namespace {

struct check_request {
  std::string folder;
  bool json = false;
  bool verbose = false;
  bool web = false;
};

int check_demo_in(const check_request& request) {
  const int entered = enter_demo_folder(request.folder);
  if (entered != 0) return entered;
  problem_list problems;
  check_options options;
  options.verbose = request.verbose;
  options.web = request.web;
  check_demo(options, problems);
  if (request.json) {
    write_json_report(problems, std::cout);
  } else {
    write_text_report(problems, std::cout);
  }
  return problems.errors() == 0 ? 0 : 1;
}

}  // namespace

void register_check_command(CLI::App& app, command_action& chosen) {
  auto request = std::make_shared<check_request>();
  CLI::App* check = app.add_subcommand("check", cli_texts::check_help);
  check->add_option("DIR", request->folder, cli_texts::dir_help)->check(check_folder_argument);
  check->add_flag("--json", request->json, cli_texts::check_json_help);
  check->add_flag("--verbose", request->verbose, cli_texts::check_verbose_help);
  check->add_flag("--web", request->web, cli_texts::check_web_help);
  check->callback([&chosen, request] { chosen = [request] { return check_demo_in(*request); }; });
}

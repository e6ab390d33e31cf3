/*
 * Turns argv into one stored action and runs it once parsing is over. run_command_line hands the
 * same `chosen` to every register function; the CLI11 callbacks fill it during the parse, and its
 * result becomes the exit status. The option checks here follow CLI11's convention that an empty
 * string accepts a value and any other string is the error. Commands call enter_demo_folder from
 * their action, so nothing changes folder while arguments are still being checked.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "cli/command.h"

std::string check_folder_argument(const std::string& value) {
  std::error_code error;
  // status() follows symbolic links, so a link to a folder passes. This overload reports failure
  // through the returned status instead of throwing.
  const std::filesystem::file_status status = std::filesystem::status(value, error);
  if (!std::filesystem::exists(status)) return cli_texts::no_such_folder + value;
  if (!std::filesystem::is_directory(status)) return cli_texts::not_a_folder + value;
  return {};
}

int enter_demo_folder(const std::string& folder) {
  if (folder.empty()) return 0;
  std::error_code error;
  // This moves the whole process, so a relative path needed later must be made absolute first, as
  // capture and export-web do. A folder that passed the argument check can still fail here, for
  // example for lack of permission.
  std::filesystem::current_path(folder, error);
  if (!error) return 0;
  std::cerr << cli_texts::program << ": " << cli_texts::cannot_enter_folder << folder << ": "
            << error.message() << '\n'
            << cli_texts::usage_hint << std::endl;
  return usage_error_status;
}

bool parse_frame_size(const std::string& text, std::int32_t& width, std::int32_t& height) {
  // Splits at the first x only: "1x2x3" gives "1" and "2x3", and the second half then fails the
  // digit test.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const std::string w = text.substr(0, x);
  const std::string h = text.substr(x + 1);
  // Five digits at most keeps the value within 99999, so std::stoi below cannot overflow or throw;
  // signs and spaces are refused as well.
  const auto is_number = [](const std::string& digits) {
    return !digits.empty() && digits.size() <= 5 &&
           digits.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!is_number(w) || !is_number(h)) return false;
  const std::int32_t parsed_width = std::stoi(w);
  const std::int32_t parsed_height = std::stoi(h);
  if (parsed_width < 1 || parsed_height < 1 || parsed_width > 16384 || parsed_height > 16384) {
    return false;
  }
  width = parsed_width;
  height = parsed_height;
  return true;
}

std::function<std::string(const std::string&)> seconds_argument(double latest) {
  return [latest](const std::string& value) {
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would make a good
    // value fail.
    errno = 0;
    const double seconds = std::strtod(value.c_str(), &end);
    // "5s" fails because strtod stops before the s, and "1e999" because it overflows.
    const bool whole = !value.empty() && end == value.c_str() + value.size() && errno == 0;
    if (whole && std::isfinite(seconds) && seconds >= 0.0 && seconds <= latest) return std::string();
    return cli_texts::bad_seconds + std::to_string(static_cast<long long>(latest)) + ", got " + value;
  };
}

namespace {

int usage_error(const std::string& problem) {
  std::cerr << cli_texts::program << ": " << problem << '\n' << cli_texts::usage_hint << std::endl;
  return usage_error_status;
}

// Help lists every command with its options; a command's own --help shows
// that command alone.
int print_help(const CLI::App& app) {
  // Without arguments get_subcommands() gives the commands found on the command line, at most one
  // here, so `kestrune play --help` stops at play's own help.
  for (const CLI::App* command : app.get_subcommands()) {
    std::cout << command->help();
    return 0;
  }
  std::cout << app.help("", CLI::AppFormatMode::All);
  return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
  CLI::App app{cli_texts::description, cli_texts::program};
  app.set_version_flag("--version", cli_texts::version_line);
  // Zero is allowed so that `kestrune` and `kestrune DIR` still parse; the play command's final
  // callback supplies their action.
  app.require_subcommand(0, 1);

  // One line per command; each command file registers its own options.
  command_action chosen;
  register_play_command(app, chosen);
  register_check_command(app, chosen);
  register_export_web_command(app, chosen);
#ifdef KESTRUNE_WATCH_UNAVAILABLE
  register_unavailable_command(app, chosen, "watch", cli_texts::watch_unavailable_help,
                               cli_texts::watch_unavailable);
#else
  register_watch_command(app, chosen);
#endif
#ifdef KESTRUNE_CAPTURE_UNAVAILABLE
  register_unavailable_command(app, chosen, "capture", cli_texts::capture_unavailable_help,
                               cli_texts::capture_unavailable);
#else
  register_capture_command(app, chosen);
#endif

  // The help and version exceptions derive from ParseError, so their handlers must come first, or
  // --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return print_help(app);
  } catch (const CLI::CallForAllHelp&) {
    return print_help(app);
  } catch (const CLI::CallForVersion&) {
    std::cout << cli_texts::version_line << std::endl;
    return 0;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  // Runs outside the try block, so an exception from the command itself is not reported as a usage
  // error.
  return chosen ? chosen() : usage_error(cli_texts::nothing_to_run);
}

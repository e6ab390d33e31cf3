/*
 * Takes a script time limit from the command line to the script watchdog. The value is kept as
 * text and parsed twice by the same function, first as CLI11's check and later when applied, so
 * both accept the same numbers.
 */
#include "cli/script_timeout_option.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "scripting/script_watchdog.h"

namespace {

// strtod also reads "nan", "inf" and hexadecimal forms; only what stays
// finite and above zero is a time limit.
bool parse_seconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // Refuses trailing characters, as in "2s", and values out of double's range, as in "1e999".
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  if (!std::isfinite(value) || value <= 0.0) return false;
  seconds = value;
  return true;
}

}  // namespace

std::string check_script_timeout(const std::string& value) {
  double seconds = 0.0;
  return parse_seconds(value, seconds) ? std::string() : cli_texts::bad_script_timeout + value;
}

void add_script_timeout_option(CLI::App& command, const std::shared_ptr<script_timeout_choice>& choice) {
  // CLI11 keeps a reference to choice->seconds, not the shared pointer, so the caller must keep
  // the choice alive through parsing.
  command.add_option("--script-timeout", choice->seconds, cli_texts::script_timeout_help)
      ->type_name("SECONDS")
      ->check(check_script_timeout);
}

void apply_script_timeout(const script_timeout_choice& choice) {
  double seconds = 0.0;
  // Empty text fails to parse, which leaves the defaults alone; "2.5" sets both limits to 2.5.
  if (parse_seconds(choice.seconds, seconds)) script_watchdog_set_limits({seconds, seconds});
}

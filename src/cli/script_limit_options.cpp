#include "cli/script_limit_options.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "cli/cli_texts.h"
#include "scripting/script_memory.h"
#include "scripting/script_watchdog.h"

namespace {

// strtod also reads "nan", "inf" and hexadecimal forms; only what stays
// finite and above zero is a limit.
bool parse_limit(const std::string& text, double& limit) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  if (!std::isfinite(value) || value <= 0.0) return false;
  limit = value;
  return true;
}

std::string check_limit(const std::string& value, const char* refusal) {
  double limit = 0.0;
  return parse_limit(value, limit) ? std::string() : refusal + value;
}

// A limit beyond what the machine can address is no limit at all; one
// below a byte is one byte.
std::size_t bytes_of(double mebibytes) {
  const double bytes = mebibytes * 1024.0 * 1024.0;
  if (bytes >= static_cast<double>(SIZE_MAX)) return SIZE_MAX;
  return bytes < 1.0 ? 1 : static_cast<std::size_t>(bytes);
}

}  // namespace

std::string check_script_timeout(const std::string& value) {
  return check_limit(value, cli_texts::bad_script_timeout);
}

std::string check_script_memory(const std::string& value) {
  return check_limit(value, cli_texts::bad_script_memory);
}

void add_script_limit_options(CLI::App& command, const std::shared_ptr<script_limits_choice>& choice) {
  command.add_option("--script-timeout", choice->seconds, cli_texts::script_timeout_help)
      ->type_name("SECONDS")
      ->check(check_script_timeout);
  command.add_option("--script-memory", choice->mebibytes, cli_texts::script_memory_help)
      ->type_name("MIB")
      ->check(check_script_memory);
}

void apply_script_limits(const script_limits_choice& choice) {
  double limit = 0.0;
  if (parse_limit(choice.seconds, limit)) script_watchdog_set_limits({limit, limit});
  if (parse_limit(choice.mebibytes, limit)) script_memory_set_limit(bytes_of(limit));
}

#pragma once
// The script limits of play, watch and capture: `--script-timeout SECONDS`
// sets one time limit for every script call, in place of the defaults (1 s
// for the scripts run in every frame, 10 s for onLoad and onStart), and
// `--script-memory MIB` the limit of the script heap (default 512 MiB).
// Both take a positive finite number, checked the same way.

#include <memory>
#include <string>

namespace CLI {
class App;
}

// The options' values as given; empty: the default.
struct script_limits_choice {
  std::string seconds;
  std::string mebibytes;
};

// A positive finite number; otherwise the usage error's text.
std::string check_script_timeout(const std::string& value);
std::string check_script_memory(const std::string& value);
void add_script_limit_options(CLI::App& command, const std::shared_ptr<script_limits_choice>& choice);
// Sets the script engine's limits that were given.
void apply_script_limits(const script_limits_choice& choice);

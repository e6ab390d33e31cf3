#pragma once
// `--script-timeout SECONDS` of play, watch and capture: one time limit for
// every script call, in place of the defaults (1 s for the scripts run in
// every frame, 10 s for onLoad and onStart).

#include <memory>
#include <string>

namespace CLI {
class App;
}

// The option's value as given; empty: the defaults.
struct script_timeout_choice {
  std::string seconds;
};

// A positive finite number of seconds; otherwise the usage error's text.
std::string check_script_timeout(const std::string& value);
void add_script_timeout_option(CLI::App& command, const std::shared_ptr<script_timeout_choice>& choice);
// Sets the script engine's limits when the option was given.
void apply_script_timeout(const script_timeout_choice& choice);

#pragma once
// The kestrune program's command line: the commands it knows, their options
// and the answer to a usage error.

namespace CLI {
class App;
}

// The exit status for a command line that cannot be carried out.
inline constexpr int usage_error_status = 2;

// Parses argv, runs the chosen command and returns the program's exit
// status. With no argument at all this plays the demo of the working folder
// exactly as the player always has.
int run_command_line(int argc, char** argv);

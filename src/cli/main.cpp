// The kestrune program: every command is parsed and run by the command line.

#include "cli/command_line.h"

int main(int argc, char** argv) { return run_command_line(argc, argv); }

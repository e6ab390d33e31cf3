// Without a native message box the desktop's dialog program shows it: the
// first of zenity, kdialog and xmessage that can be started. Each is started
// from an argument vector, never through a shell, so no byte of the message
// is interpreted.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/error_box_platform.h"

extern char** environ;

namespace {

using command = std::vector<std::string>;

bool has_display() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

// xmessage would take a message that starts with '-' for one of its
// options; a leading blank keeps it text.
std::string xmessage_text(const std::string& message) {
  return !message.empty() && message[0] == '-' ? " " + message : message;
}

std::vector<command> dialog_commands(const std::string& message) {
  return {
      {"zenity", "--error", "--title=Error", "--no-markup", "--text=" + message},
      {"kdialog", "--title", "Error", "--error", message},
      {"xmessage", "-title", "Error", "-buttons", "OK", "-default", "OK", "-center",
       xmessage_text(message)},
  };
}

// Starts `cmd` found on PATH with its standard output sent to standard
// error; false when it cannot be started.
bool spawn(const command& cmd, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& arg : cmd) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

void wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void show_platform_error_box(const std::string& message) {
  write_error_box_text(message);
  if (!has_display()) return;
  for (const command& cmd : dialog_commands(message)) {
    pid_t pid = 0;
    if (spawn(cmd, pid)) {
      wait_for(pid);
      return;
    }
  }
}

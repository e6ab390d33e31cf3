#include "capture/process_status.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

std::int64_t current_process_id() { return ::getpid(); }

// A process of another user answers EPERM: it is alive.
bool process_has_ended(std::int64_t pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

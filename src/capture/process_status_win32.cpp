#include "capture/process_status.h"

#include <windows.h>

std::int64_t current_process_id() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

// Windows has no kill(pid, 0): a process id that names no process cannot be
// opened (ERROR_INVALID_PARAMETER), and one that has exited but is still
// held open by someone reports an exit code. Denied access means it runs.
bool process_has_ended(std::int64_t pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

// On Linux the kernel tells about changes; where it gives no inotify
// instance (a limit reached), looking at the files still works.

#include <memory>

#include "watch/file_watcher.h"
#include "watch/inotify_file_watcher.h"
#include "watch/polling_file_watcher.h"

std::unique_ptr<file_watcher> make_file_watcher() {
  auto watcher = std::make_unique<inotify_file_watcher>();
  if (watcher->ok()) return watcher;
  return std::make_unique<polling_file_watcher>();
}

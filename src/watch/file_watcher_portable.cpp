// Platforms without a watcher of their own look at the files.

#include <memory>

#include "watch/file_watcher.h"
#include "watch/polling_file_watcher.h"

std::unique_ptr<file_watcher> make_file_watcher() { return std::make_unique<polling_file_watcher>(); }

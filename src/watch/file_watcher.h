#pragma once
// Telling which of a set of files changed: written, replaced by a rename,
// created or deleted. One contract, one implementation per mechanism; the
// polling one works everywhere.

#include <memory>
#include <string>
#include <vector>

class file_watcher {
public:
  virtual ~file_watcher() = default;
  // The files to watch, by the names the demo reads them with (relative to
  // the working folder); replaces the earlier set. False when none of them
  // can be watched.
  virtual bool watch(const std::vector<std::string>& names) = 0;
  // The demo is about to be read. A file that the next watch() names for
  // the first time and that changes from now on, before that call, is a
  // change too: an author may save it while the reload still runs.
  virtual void reading_begins() {}
  // The watched names that changed since the last call, each once; never
  // waits.
  virtual std::vector<std::string> changes() = 0;
};

// The best watcher this platform offers.
std::unique_ptr<file_watcher> make_file_watcher();

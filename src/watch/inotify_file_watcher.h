#pragma once
// Watching files through Linux inotify. The folders that hold the files are
// watched, not the files: an editor that saves by writing a new file and
// renaming it over the old one replaces the file, and a watch on the old
// file would see nothing more.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "watch/file_watcher.h"

class inotify_file_watcher : public file_watcher {
public:
  inotify_file_watcher();
  ~inotify_file_watcher() override;
  inotify_file_watcher(const inotify_file_watcher&) = delete;
  inotify_file_watcher& operator=(const inotify_file_watcher&) = delete;

  // False when the system gave no inotify instance.
  bool ok() const { return descriptor >= 0; }
  bool watch(const std::vector<std::string>& names) override;
  std::vector<std::string> changes() override;

private:
  void name_changed(const std::string& key, std::set<std::string>& changed) const;

  int descriptor = -1;
  std::map<std::string, int> folder_watches;        // folder -> watch descriptor
  std::map<int, std::string> folders;               // watch descriptor -> folder
  std::map<std::string, std::vector<std::string>> names_by_key;  // normal form -> names
};

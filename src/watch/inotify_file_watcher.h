#pragma once
// Watching files through Linux inotify. The folders that hold the files are
// watched, not the files: an editor that saves by writing a new file and
// renaming it over the old one replaces the file, and a watch on the old
// file would see nothing more.
//
// A folder that does not exist (yet) is waited for at its nearest existing
// ancestor, one level at a time as the folders on the way appear. A folder
// that is deleted or moved away (itself or a folder above it) loses its
// watch; the watches are placed again from the names. A file that is a symbolic link is watched at its
// target's folder too, since writing the target changes nothing beside the
// link.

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
  // The place of one watched path (a name, or a target a link leads to):
  // the folder holding it when that exists, else its nearest existing
  // ancestor, with the entry of interest in that folder.
  struct place {
    std::string folder;
    std::string entry;
    bool at_file = false;  // `folder` holds the path itself
    int watch_descriptor = -1;
  };

  // Computes every path's place, watches the folders needed and drops the
  // others; the names whose file may have come or gone unseen are added to
  // `changed`.
  void place_watches(std::set<std::string>& changed);
  int watch_folder(const std::string& folder);
  void watch_way_down(const std::string& folder);
  void forget_watch(int watch_descriptor);
  // Reads the queued events; true when the watches must be placed again.
  bool read_events(std::set<std::string>& changed);

  int descriptor = -1;
  std::vector<std::string> watched_names;
  std::map<std::string, int> folder_watches;                  // folder -> watch descriptor
  std::map<int, std::set<std::string>> folders;               // watch descriptor -> folders
  std::map<std::string, std::set<std::string>> names_by_key;  // path in a folder -> names
  std::set<std::string> way_keys;  // folders on the way to a missing folder
  std::map<std::string, place> places;  // watched path -> where it is watched
  std::set<std::string> pending;        // changes found while placing watches
};

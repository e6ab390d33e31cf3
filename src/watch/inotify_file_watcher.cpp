#include "watch/inotify_file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;

// IN_ONLYDIR: a file where a folder was expected is passed over like a
// missing folder.
constexpr std::uint32_t change_events = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                        IN_CREATE | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;
// The watched folder went away from its path (deleted, moved, its file
// system unmounted); the kernel reports IN_IGNORED once it has dropped a
// watch.
constexpr std::uint32_t folder_gone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// A link that leads to a link that leads to ... is followed this far.
constexpr int longest_link_chain = 8;

// Names are compared in one spelling: "./data//a.fs" and "data/a.fs" are the
// same file.
std::string normal_key(const fs::path& name) { return name.lexically_normal().generic_string(); }

std::string folder_of(const std::string& key) {
  const std::string folder = fs::path(key).parent_path().generic_string();
  return folder.empty() ? "." : folder;
}

std::string entry_of(const std::string& key) { return fs::path(key).filename().generic_string(); }

std::string key_in(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

// The folder that holds `folder`; empty at the top.
std::string parent_folder(const std::string& folder) {
  const fs::path path(folder);
  if (path.filename() == ".." || folder == ".") return {};
  const std::string parent = path.parent_path().generic_string();
  if (parent == folder) return {};  // the root
  return parent.empty() ? "." : parent;
}

// The paths to watch for one name: the name itself, then each path its
// symbolic links lead to. A relative target is taken from the link's real
// folder, whatever links led to that folder.
std::vector<std::string> paths_of(const std::string& key) {
  std::vector<std::string> paths{key};
  std::string path = key;
  for (int hop = 0; hop < longest_link_chain; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    const fs::path full = target.is_absolute() ? target : fs::path(folder_of(path)) / target;
    const fs::path folder = fs::weakly_canonical(full.parent_path(), error);
    if (error) break;
    path = normal_key(folder / full.filename());
    paths.push_back(path);
  }
  return paths;
}

bool file_exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

inotify_file_watcher::inotify_file_watcher() : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

inotify_file_watcher::~inotify_file_watcher() {
  if (descriptor >= 0) close(descriptor);
}

bool inotify_file_watcher::watch(const std::vector<std::string>& names) {
  if (descriptor < 0) return false;
  watched_names = names;
  place_watches(pending);
  return !folder_watches.empty();
}

int inotify_file_watcher::watch_folder(const std::string& folder) {
  const auto known = folder_watches.find(folder);
  if (known != folder_watches.end()) return known->second;
  // The same folder watched again gives the same descriptor; a folder made
  // again at the same path gives a new one.
  const int watch_descriptor = inotify_add_watch(descriptor, folder.c_str(), change_events);
  if (watch_descriptor < 0) return -1;
  folder_watches[folder] = watch_descriptor;
  folders[watch_descriptor].insert(folder);
  return watch_descriptor;
}

void inotify_file_watcher::forget_watch(int watch_descriptor) {
  const auto found = folders.find(watch_descriptor);
  if (found == folders.end()) return;
  for (const std::string& folder : found->second) folder_watches.erase(folder);
  folders.erase(found);
}

void inotify_file_watcher::place_watches(std::set<std::string>& changed) {
  // Every folder is looked at afresh: a watch whose folder went away is
  // replaced by one on whatever is at its path now.
  const std::map<int, std::set<std::string>> old_folders = std::move(folders);
  const std::map<std::string, place> old_places = std::move(places);
  folders.clear();
  folder_watches.clear();
  places.clear();
  names_by_key.clear();
  way_keys.clear();
  std::map<std::string, int> descriptor_of_place;
  for (const std::string& name : watched_names) {
    for (const std::string& path : paths_of(normal_key(name))) {
      place where{folder_of(path), entry_of(path), true, -1};
      int watch_descriptor = -1;
      while (!where.folder.empty() && (watch_descriptor = watch_folder(where.folder)) < 0) {
        where.entry = entry_of(where.folder);
        where.at_file = false;
        where.folder = parent_folder(where.folder);
      }
      if (watch_descriptor < 0) continue;
      const std::string key = key_in(where.folder, where.entry);
      if (where.at_file) {
        names_by_key[key].insert(name);
      } else {
        way_keys.insert(key);
      }
      // A file whose folder appeared, came back or went away may have come
      // or gone without an event of a watch held then.
      const auto old = old_places.find(path);
      if (old != old_places.end() &&
          (old->second.folder != where.folder || old->second.watch_descriptor != watch_descriptor) &&
          (old->second.at_file || where.at_file) && (old->second.at_file || file_exists(path))) {
        changed.insert(name);
      }
      where.watch_descriptor = watch_descriptor;
      places[path] = where;
      watch_way_down(where.folder);
    }
  }
  for (const auto& entry : old_folders) {
    if (folders.count(entry.first) == 0) inotify_rm_watch(descriptor, entry.first);
  }
}

// A folder above may be moved or deleted without an event on the folders
// below it: its parent sees the change. The working folder is the top for
// names given relative to it; an absolute path stops at its nearest
// existing folder.
void inotify_file_watcher::watch_way_down(const std::string& folder) {
  if (fs::path(folder).is_absolute()) return;
  std::string child = folder;
  for (std::string above = parent_folder(folder); !above.empty(); above = parent_folder(above)) {
    if (watch_folder(above) < 0) break;
    way_keys.insert(key_in(above, entry_of(child)));
    child = above;
  }
}

bool inotify_file_watcher::read_events(std::set<std::string>& changed) {
  bool replace = false;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: nothing more for now
    std::size_t offset = 0;
    while (offset + sizeof(inotify_event) <= static_cast<std::size_t>(got)) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += sizeof(inotify_event) + event->len;
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        // Events were lost: every file may have changed.
        for (const std::string& name : watched_names) changed.insert(name);
        replace = true;
        continue;
      }
      const auto found = folders.find(event->wd);
      if (found == folders.end()) continue;
      if ((event->mask & folder_gone) != 0) {
        // The files of a folder that went away went with it.
        for (const std::string& folder : found->second) {
          for (const auto& [key, names] : names_by_key) {
            if (folder_of(key) == folder) changed.insert(names.begin(), names.end());
          }
        }
        if ((event->mask & IN_IGNORED) != 0) forget_watch(event->wd);
        replace = true;
        continue;
      }
      if (event->len == 0) continue;
      for (const std::string& folder : found->second) {
        const std::string key = key_in(folder, event->name);
        const auto names = names_by_key.find(key);
        if (names != names_by_key.end()) {
          changed.insert(names->second.begin(), names->second.end());
          // The file may now be a link, or a link to somewhere else.
          replace = true;
        }
        if (way_keys.count(key) != 0) replace = true;
      }
    }
  }
  return replace;
}

std::vector<std::string> inotify_file_watcher::changes() {
  if (descriptor < 0) return {};
  std::set<std::string> changed = std::move(pending);
  pending.clear();
  if (read_events(changed)) place_watches(changed);
  return std::vector<std::string>(changed.begin(), changed.end());
}

#include "watch/inotify_file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>

namespace {

constexpr std::uint32_t change_events = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                        IN_CREATE | IN_DELETE | IN_ATTRIB;

// Names are compared in one spelling: "./data//a.fs" and "data/a.fs" are the
// same file.
std::string normal_key(const std::string& name) {
  return std::filesystem::path(name).lexically_normal().generic_string();
}

std::string folder_of(const std::string& key) {
  const std::string folder = std::filesystem::path(key).parent_path().generic_string();
  return folder.empty() ? "." : folder;
}

std::string key_in(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

}  // namespace

inotify_file_watcher::inotify_file_watcher() : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

inotify_file_watcher::~inotify_file_watcher() {
  if (descriptor >= 0) close(descriptor);
}

bool inotify_file_watcher::watch(const std::vector<std::string>& names) {
  if (descriptor < 0) return false;
  names_by_key.clear();
  std::set<std::string> wanted_folders;
  for (const std::string& name : names) {
    const std::string key = normal_key(name);
    names_by_key[key].push_back(name);
    wanted_folders.insert(folder_of(key));
  }
  for (auto it = folder_watches.begin(); it != folder_watches.end();) {
    if (wanted_folders.count(it->first) != 0) {
      ++it;
      continue;
    }
    inotify_rm_watch(descriptor, it->second);
    folders.erase(it->second);
    it = folder_watches.erase(it);
  }
  for (const std::string& folder : wanted_folders) {
    if (folder_watches.count(folder) != 0) continue;
    // A folder that does not exist cannot be watched; its files count as
    // unwatched until the set is given again.
    const int watch_descriptor = inotify_add_watch(descriptor, folder.c_str(), change_events);
    if (watch_descriptor < 0) continue;
    folder_watches[folder] = watch_descriptor;
    folders[watch_descriptor] = folder;
  }
  return !folder_watches.empty();
}

void inotify_file_watcher::name_changed(const std::string& key,
                                        std::set<std::string>& changed) const {
  const auto found = names_by_key.find(key);
  if (found == names_by_key.end()) return;
  changed.insert(found->second.begin(), found->second.end());
}

std::vector<std::string> inotify_file_watcher::changes() {
  std::set<std::string> changed;
  if (descriptor < 0) return {};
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
        for (const auto& entry : names_by_key) changed.insert(entry.second.begin(), entry.second.end());
        continue;
      }
      const auto folder = folders.find(event->wd);
      if (folder == folders.end() || event->len == 0) continue;
      name_changed(key_in(folder->second, event->name), changed);
    }
  }
  return std::vector<std::string>(changed.begin(), changed.end());
}

/*
 * Puts a set of files into one folder so that a failed run takes its own files away again. The
 * caller goes through open, then add_copy and add_archive, then finish: each add notes the final
 * name in `written` and writes a part file, and finish renames the parts in that order, noting
 * each in `renamed`. Unless finish got to its end, the destructor removes both kinds, so a caller
 * can just return on failure.
 */
#include "export/export_folder.h"

#include <system_error>
#include <utility>

#include "export/export_texts.h"

namespace fs = std::filesystem;

export_folder::export_folder(fs::path folder) : folder(std::move(folder)) {}

export_folder::~export_folder() {
  if (!finished) remove_written();
}

bool export_folder::usable(std::string& error) const {
  std::error_code ec;
  // The link itself is looked at, not its target, so a symbolic link is refused even when it leads
  // to an empty folder.
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (!fs::exists(status)) return true;
  if (!fs::is_directory(status)) {
    error = folder.string() + export_texts::out_not_folder;
    return false;
  }
  if (!fs::is_empty(folder, ec) || ec) {
    error = folder.string() + export_texts::out_not_empty;
    return false;
  }
  return true;
}

bool export_folder::open(std::string& error) {
  if (!usable(error)) return false;
  std::error_code ec;
  if (fs::exists(folder, ec)) return true;
  if (!fs::create_directory(folder, ec)) {
    error = export_texts::out_no_parent + folder.string() + ": " + ec.message();
    return false;
  }
  made = true;
  return true;
}

fs::path export_folder::part_of(const std::string& name) const {
  return folder / ("." + name + export_texts::part_suffix);
}

bool export_folder::add_copy(const fs::path& from, const std::string& name, std::string& error) {
  std::error_code ec;
  // Noted before the copy, so that a part left half written is removed too.
  written.push_back(name);
  if (!fs::copy_file(from, part_of(name), fs::copy_options::overwrite_existing, ec)) {
    error = export_texts::cannot_write + (folder / name).string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool export_folder::add_archive(const std::string& name, const std::vector<archive_source>& entries,
                                std::string& error) {
  written.push_back(name);
  return write_archive(part_of(name).string(), entries, error);
}

bool export_folder::finish(std::string& error) {
  for (const std::string& name : written) {
    std::error_code ec;
    fs::rename(part_of(name), folder / name, ec);
    if (ec) {
      error = export_texts::cannot_write + (folder / name).string() + ": " + ec.message();
      return false;
    }
    renamed.push_back(folder / name);
  }
  finished = true;
  return true;
}

void export_folder::remove_written() {
  std::error_code ignored;
  for (const std::string& name : written) fs::remove(part_of(name), ignored);
  for (const fs::path& path : renamed) fs::remove(path, ignored);
  // remove takes only an empty folder, so one that holds anything else stays.
  if (made) fs::remove(folder, ignored);
}

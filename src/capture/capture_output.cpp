#include "capture/capture_output.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "capture/process_status.h"

namespace fs = std::filesystem;

// Every name here is UTF-8, the encoding FFmpeg's file protocol and
// libsndfile read names in on Windows: paths are made from names with
// u8path and turned back into names with u8string (both the identity
// elsewhere). A std::string given to a filesystem call directly would be
// read in the system's code page on Windows.
namespace {

fs::path path_of(const std::string& name) { return fs::u8path(name); }

constexpr const char* soundtrack_name = "soundtrack.wav";
constexpr const char* partial_tag = ".kestrune-partial-";
// FFmpeg formats the frame number of a file name (for us as for its image
// muxer) into 20 characters, the last one the terminating zero: a wider
// field is cut short, and frames then overwrite each other.
constexpr int widest_number = 19;

std::string lower_extension(const fs::path& path) {
  std::string extension = path.extension().u8string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Hidden and tagged with our process id, so that two captures into one
// folder never share a temporary name.
std::string temporary_prefix(const std::string& name) { return "." + name + partial_tag; }
std::string temporary_name(const std::string& name) {
  return temporary_prefix(name) + std::to_string(current_process_id());
}

// The partial outputs of `name` in `folder` whose capture process no longer
// exists.
void remove_stale_partials(const fs::path& folder, const std::string& name) {
  const std::string prefix = temporary_prefix(name);
  std::error_code code;
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
    const std::string entry_name = entry.path().filename().u8string();
    if (entry_name.rfind(prefix, 0) != 0) continue;
    const std::string digits = entry_name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::int64_t pid = std::stoll(digits);
    if (pid > 0 && pid != current_process_id() && process_has_ended(pid)) stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) fs::remove_all(path, code);
}

// One frame number field, %d or %0Nd with N from 1 to widest_number, and
// no other % but the escaped %%, which FFmpeg writes as one %.
bool valid_png_pattern(const std::string& name) {
  int fields = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') continue;
    if (++i < name.size() && name[i] == '%') continue;
    if (i < name.size() && name[i] == '0') {
      const std::size_t digits = ++i;
      int width = 0;
      while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) != 0 && width <= widest_number) {
        width = width * 10 + (name[i++] - '0');
      }
      if (name[digits] == '0' || width < 1 || width > widest_number) return false;
    }
    if (i >= name.size() || name[i] != 'd') return false;
    ++fields;
  }
  return fields == 1;
}

// A folder's name as a literal in an FFmpeg file name pattern.
std::string escaped_for_pattern(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped;
}

// The output being written, if any. A process that ends without returning
// through the capture (Xlib exits when the display goes away, as it does
// when Ctrl-C reaches the Xvfb beside us) still removes it on its way out.
// The one mutable global of this module.
capture_output* pending_output = nullptr;

void discard_pending_output() {
  if (pending_output != nullptr) pending_output->discard();
}

}  // namespace

capture_output::~capture_output() { discard(); }

bool capture_output::choose(const std::string& requested) {
  std::error_code error;
  if (requested.empty()) return false;
  fs::path absolute;
  try {
    absolute = fs::absolute(path_of(requested), error);
  } catch (const std::exception&) {
    return false;  // not UTF-8
  }
  if (error) return false;
  final_path_ = absolute.lexically_normal().u8string();
  const std::string extension = lower_extension(absolute);
  const std::string file_name = absolute.filename().u8string();
  if (extension == ".mp4" || extension == ".mkv" || extension == ".mov") {
    kind_ = output_kind::h264_aac;
  } else if (extension == ".webm") {
    kind_ = output_kind::vp9_opus;
  } else if (extension == ".png" && file_name.find('%') != std::string::npos) {
    bad_pattern_ = !valid_png_pattern(file_name);
    kind_ = bad_pattern_ ? output_kind::unsupported : output_kind::png_sequence;
  } else {
    kind_ = output_kind::unsupported;
  }
  return kind_ != output_kind::unsupported;
}

bool capture_output::prepare(std::string& error) {
  const fs::path final_path = path_of(final_path_);
  const fs::path folder = final_path.parent_path();
  const std::string file_name = final_path.filename().u8string();
  std::error_code code;
  if (kind_ == output_kind::png_sequence) {
    // Every level made here is taken away again if the capture fails.
    for (fs::path missing = folder; !missing.empty() && !fs::exists(missing, code); missing = missing.parent_path()) {
      created_folders_.push_back(missing.u8string());
    }
    fs::create_directories(folder, code);
    if (code) {
      error = folder.u8string() + ": " + code.message();
      discard();
      return false;
    }
    remove_stale_partials(folder, "capture");
    temporary_folder_ = (folder / temporary_name("capture")).u8string();
    fs::create_directory(path_of(temporary_folder_), code);
    if (code) {
      error = temporary_folder_ + ": " + code.message();
      discard();
      return false;
    }
    temporary_path_ = escaped_for_pattern(temporary_folder_) + "/" + file_name;
  } else {
    if (!fs::is_directory(folder, code)) {
      error = folder.u8string() + ": no such folder";
      return false;
    }
    remove_stale_partials(folder, file_name);
    temporary_path_ = (folder / path_of(temporary_name(file_name))).u8string();
  }
  prepared_ = true;
  static const bool exit_hook = std::atexit(discard_pending_output) == 0;
  (void)exit_hook;
  pending_output = this;
  return true;
}

std::string capture_output::temporary_soundtrack() const {
  return (path_of(temporary_folder_) / soundtrack_name).u8string();
}

bool capture_output::commit(std::string& error) {
  std::error_code code;
  if (kind_ == output_kind::png_sequence) {
    commit_sequence(code);
  } else {
    bytes_ = fs::file_size(path_of(temporary_path_), code);
    if (!code) fs::rename(path_of(temporary_path_), path_of(final_path_), code);
  }
  if (code) {
    error = final_path_ + ": " + code.message();
    return false;
  }
  if (!temporary_folder_.empty()) fs::remove_all(path_of(temporary_folder_), code);
  prepared_ = false;
  created_folders_.clear();
  if (pending_output == this) pending_output = nullptr;
  return true;
}

// Each file that a frame replaces waits in the temporary folder until every
// frame is in place, so that a failed move can be undone whole.
bool capture_output::commit_sequence(std::error_code& code) {
  const fs::path folder = path_of(final_path_).parent_path();
  const fs::path made = path_of(temporary_folder_);
  const fs::path replaced = made / ".replaced";
  std::vector<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(made, code)) {
    names.push_back(entry.path().filename());
    bytes_ += entry.file_size(code);
    if (code) return false;
  }
  if (code) return false;
  std::sort(names.begin(), names.end());
  fs::create_directory(replaced, code);
  std::size_t moved = 0;
  for (; !code && moved < names.size(); ++moved) {
    const fs::path target = folder / names[moved];
    std::error_code absent;
    const fs::file_status status = fs::symlink_status(target, absent);
    // A folder of that name makes the move fail, and stays as it is.
    if (fs::exists(status) && !fs::is_directory(status)) fs::rename(target, replaced / names[moved], code);
    if (!code) fs::rename(made / names[moved], target, code);
  }
  if (!code) return true;
  // The name that failed (the last counted) has nothing of ours in place;
  // only what it replaced is put back.
  std::error_code undo;
  for (std::size_t i = moved; i-- > 0;) {
    const fs::path target = folder / names[i];
    if (i + 1 < moved) fs::rename(target, made / names[i], undo);
    if (fs::exists(fs::symlink_status(replaced / names[i], undo))) fs::rename(replaced / names[i], target, undo);
  }
  return false;
}

void capture_output::discard() {
  if (pending_output == this) pending_output = nullptr;
  if (!prepared_ && created_folders_.empty()) return;
  std::error_code code;
  if (kind_ == output_kind::png_sequence) {
    if (!temporary_folder_.empty()) fs::remove_all(path_of(temporary_folder_), code);
    // Only the folders made here, and only while empty.
    for (const std::string& folder : created_folders_) fs::remove(path_of(folder), code);
  } else if (!temporary_path_.empty()) {
    fs::remove(path_of(temporary_path_), code);
  }
  prepared_ = false;
  created_folders_.clear();
}

#include "capture/capture_output.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* soundtrack_name = "soundtrack.wav";

std::string lower_extension(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Hidden and tagged with our process id, so that two captures into one
// folder never share a temporary name.
std::string temporary_name(const std::string& name) {
  return "." + name + ".kestrune-partial-" + std::to_string(::getpid());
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
  const fs::path absolute = fs::absolute(requested, error);
  if (error || requested.empty()) return false;
  final_path_ = absolute.lexically_normal().string();
  const std::string extension = lower_extension(absolute);
  if (extension == ".mp4" || extension == ".mkv" || extension == ".mov") {
    kind_ = output_kind::h264_aac;
  } else if (extension == ".webm") {
    kind_ = output_kind::vp9_opus;
  } else if (extension == ".png" && absolute.filename().string().find('%') != std::string::npos) {
    kind_ = output_kind::png_sequence;
  } else {
    kind_ = output_kind::unsupported;
  }
  return kind_ != output_kind::unsupported;
}

bool capture_output::prepare(std::string& error) {
  const fs::path final_path(final_path_);
  const fs::path folder = final_path.parent_path();
  std::error_code code;
  if (kind_ == output_kind::png_sequence) {
    if (!fs::exists(folder, code)) {
      created_folder_ = fs::create_directories(folder, code);
      if (code) {
        error = folder.string() + ": " + code.message();
        return false;
      }
    }
    temporary_folder_ = (folder / temporary_name("capture")).string();
    fs::create_directory(temporary_folder_, code);
    if (code) {
      error = temporary_folder_ + ": " + code.message();
      discard();
      return false;
    }
    temporary_path_ = (fs::path(temporary_folder_) / final_path.filename()).string();
  } else {
    if (!fs::is_directory(folder, code)) {
      error = folder.string() + ": no such folder";
      return false;
    }
    temporary_path_ = (folder / temporary_name(final_path.filename().string())).string();
  }
  prepared_ = true;
  static const bool exit_hook = std::atexit(discard_pending_output) == 0;
  (void)exit_hook;
  pending_output = this;
  return true;
}

std::string capture_output::temporary_soundtrack() const {
  return (fs::path(temporary_folder_) / soundtrack_name).string();
}

bool capture_output::commit(std::string& error) {
  std::error_code code;
  if (kind_ == output_kind::png_sequence) {
    const fs::path folder = fs::path(final_path_).parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(temporary_folder_, code)) {
      bytes_ += entry.file_size(code);
      fs::rename(entry.path(), folder / entry.path().filename(), code);
      if (code) break;
    }
  } else {
    bytes_ = fs::file_size(temporary_path_, code);
    if (!code) fs::rename(temporary_path_, final_path_, code);
  }
  if (code) {
    error = final_path_ + ": " + code.message();
    return false;
  }
  if (!temporary_folder_.empty()) fs::remove_all(temporary_folder_, code);
  prepared_ = false;
  created_folder_ = false;
  if (pending_output == this) pending_output = nullptr;
  return true;
}

void capture_output::discard() {
  if (pending_output == this) pending_output = nullptr;
  if (!prepared_ && !created_folder_) return;
  std::error_code code;
  if (kind_ == output_kind::png_sequence) {
    if (!temporary_folder_.empty()) fs::remove_all(temporary_folder_, code);
    if (created_folder_) fs::remove(fs::path(final_path_).parent_path(), code);
  } else if (!temporary_path_.empty()) {
    fs::remove(temporary_path_, code);
  }
  prepared_ = false;
  created_folder_ = false;
}

/*
 * Replaces files whole, and filters a set of changed names against remembered writes. The new
 * bytes go to a temporary file beside the target and a rename puts them in place, so a failure
 * before the rename leaves the target as it was. A caller that keeps the written bytes by name can
 * then have its own writes dropped from the set.
 */
#include "watch/written_files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "watch/watch_texts.h"

namespace {

std::vector<std::uint8_t> file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's words for the error number `code`; a library that failed
// without setting one leaves only the plain fact.
std::string system_reason(int code) {
  return code != 0 ? std::generic_category().message(code) : std::string(watch_texts::sync_write_failed);
}

}  // namespace

bool write_file_atomically(const std::string& name, const std::vector<std::uint8_t>& bytes,
                           const char* temporary_suffix, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(name);
  // A folder that cannot be made shows in the open below, with its reason.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  const std::string temporary = name + temporary_suffix;
  errno = 0;
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    why = system_reason(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  // Kept now because fclose may set errno itself, and the failed write's reason is the one to
  // report.
  const int write_error = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    why = system_reason(!written ? write_error : errno);
    fs::remove(temporary, error);
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    // Read before the removal, which reuses `error` and would overwrite the rename's reason.
    why = error.message();
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

void drop_unchanged_writes(const written_files& written, file_set& changed) {
  for (const auto& [name, bytes] : written) {
    // The set is asked first, so only files reported as changed are read back. One that cannot be
    // opened reads as empty, and stays in `changed` if the bytes written were not.
    if (changed.count(name) != 0 && file_bytes(name) == bytes) changed.erase(name);
  }
}

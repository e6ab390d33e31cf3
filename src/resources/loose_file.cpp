/*
 * Classifies a path on disk and reads a regular file whole. The reader checks the type, then the
 * size, then opens; each refusal prints a line and returns the same empty vector that a
 * zero-length file gives, so the result alone does not tell them apart.
 */
#include "resources/loose_file.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "resources/resource_messages.h"

namespace {

// Sizes are handed on as signed 32-bit values elsewhere in the player.
constexpr std::uint64_t size_limit = std::uint64_t(1) << 31;

std::vector<std::uint8_t> not_found(const std::string& name) {
  std::cout << resource_messages::file_not_found_prefix << name << std::endl;
  return {};
}

}  // namespace

bool is_regular_loose_file(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

loose_entry loose_entry_at(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty()) return loose_entry::nothing;
  // A status call that fails yields a type instead of throwing; none counts as nothing here, while
  // unknown falls to other.
  switch (fs::status(fs::path(name), ec).type()) {
    case fs::file_type::regular: return loose_entry::regular_file;
    case fs::file_type::directory: return loose_entry::folder;
    case fs::file_type::fifo: return loose_entry::fifo;
    case fs::file_type::socket: return loose_entry::socket;
    case fs::file_type::block:
    case fs::file_type::character: return loose_entry::device;
    case fs::file_type::none:
    case fs::file_type::not_found: return loose_entry::nothing;
    default: return loose_entry::other;
  }
}

std::vector<std::uint8_t> read_loose_file(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path path(name);
  if (!is_regular_loose_file(name)) return not_found(name);
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  // The file can vanish between the type check and this call.
  if (ec) return not_found(name);
  // The largest size accepted is 2147483647, the top of a signed 32-bit value; 2147483648 is
  // refused.
  if (size >= size_limit) {
    std::cout << resource_messages::file_too_large(name, size) << std::endl;
    return {};
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return not_found(name);
  // A file that delivers less than its size leaves the rest zero.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty vector may have a null data pointer, so the read is skipped.
  if (!bytes.empty()) {
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    (void)got;
  }
  return bytes;
}

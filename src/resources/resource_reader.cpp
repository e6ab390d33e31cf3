/*
 * Reads resources by name, from the archive's entries when the demo_filesystem is in state_archive
 * and from loose files in any other state. The state is asked on each call, and nothing is kept
 * here between calls. Texts and their includes both go through read_text, so they come from the
 * same source.
 */
#include "resources/resource_reader.h"

#include "resources/archive_entry.h"
#include "resources/demo_filesystem.h"
#include "resources/include_expansion.h"
#include "resources/loose_file.h"

std::vector<std::uint8_t> read_resource(const demo_filesystem& fs, const std::string& name) {
  if (fs.state() != state_archive) return read_loose_file(name);
  const archive_entry* entry = fs.find_entry(name);
  // An empty entry gives the same result as a missing one; resource_exists tells them apart.
  if (!entry || entry->uncompressed_size == 0) return {};
  // The bytes are copied, so the result does not depend on the entry staying alive.
  return std::vector<std::uint8_t>(entry->data.get(), entry->data.get() + entry->uncompressed_size);
}

bool resource_exists(const demo_filesystem& fs, const std::string& name) {
  if (fs.state() != state_archive) return is_regular_loose_file(name);
  return fs.find_entry(name) != nullptr;
}

loose_entry resource_entry_at(const demo_filesystem& fs, const std::string& name) {
  if (fs.state() != state_archive) return loose_entry_at(name);
  return fs.find_entry(name) != nullptr ? loose_entry::regular_file : loose_entry::nothing;
}

std::string read_text(const demo_filesystem& fs, const std::string& name) {
  const std::vector<std::uint8_t> bytes = read_resource(fs, name);
  return std::string(bytes.begin(), bytes.end());
}

std::string read_with_includes(const std::string& name, const demo_filesystem& fs) {
  // An include that cannot be found reaches the expansion as an empty text.
  return expand_includes(name, read_text(fs, name),
                         [&fs](const std::string& include) { return read_text(fs, include); });
}

std::string read_with_includes(const std::string& name, const demo_filesystem& fs,
                               source_map& origins) {
  return expand_includes(
      name, read_text(fs, name),
      [&fs](const std::string& include) { return read_text(fs, include); }, origins);
}

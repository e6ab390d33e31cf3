/*
 * Tries to load the whole archive into memory and falls back to loose files when that does not
 * succeed. The mode and the entries live together in one private state object: open sets both, the
 * lookups read the entries, and close releases them.
 */
#include "resources/demo_filesystem.h"

#include <iostream>
#include <vector>

#include "resources/archive_entry.h"
#include "resources/archive_reader.h"
#include "resources/resource_messages.h"

namespace {
const char* const archive_name = "demo.dat";
}

struct filesystem_state {
  std::int32_t mode = state_unopened;
  // Table order; the first entry with a name wins a lookup.
  std::vector<archive_entry> entries;
};

demo_filesystem::demo_filesystem() : st(std::make_unique<filesystem_state>()) {}

// Defined here, where filesystem_state is complete, because unique_ptr needs the full type to
// delete it.
demo_filesystem::~demo_filesystem() = default;

bool demo_filesystem::open() {
  std::cout << resource_messages::open_banner << std::endl;
  std::string problem;
  const archive_status status =
      read_archive(archive_name, archive_content::inflated, st->entries, problem);
  if (status == archive_status::bad_magic) {
    std::cout << resource_messages::archive_not_valid << std::flush;
  } else if (status == archive_status::damaged) {
    std::cout << resource_messages::archive_damaged_prefix << problem << std::endl;
  }
  // A missing or empty archive selects loose files without a message; open returns true either
  // way, so callers learn the outcome from state().
  st->mode = status == archive_status::loaded ? state_archive : state_loose_files;
  return true;
}

bool demo_filesystem::open_loose_files() {
  std::cout << resource_messages::open_banner << std::endl;
  st->mode = state_loose_files;
  return true;
}

std::int32_t demo_filesystem::state() const { return st->mode; }

bool demo_filesystem::close() {
  if (st->mode == state_archive) {
    st->entries.clear();
    st->entries.shrink_to_fit();
  }
  std::cout << resource_messages::close_banner << std::endl;
  return true;
}

// The pointer refers into the vector, so it holds until open or close changes the entries.
const archive_entry* demo_filesystem::find_entry(const std::string& name) const {
  for (const archive_entry& e : st->entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::size_t demo_filesystem::entry_count() const { return st->entries.size(); }

const archive_entry* demo_filesystem::entry_at(std::size_t index) const {
  return index < st->entries.size() ? &st->entries[index] : nullptr;
}

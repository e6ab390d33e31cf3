#pragma once
// The resource reader: serves every resource by name, either from the
// in-memory demo archive "demo.dat" or from loose files on disk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum filesystem_mode : std::int32_t {
  state_unopened = 0,
  state_loose_files = 1,
  state_archive = 2,
};

struct archive_entry;
struct filesystem_state;

class demo_filesystem {
public:
  demo_filesystem();
  virtual ~demo_filesystem();
  demo_filesystem(const demo_filesystem&) = delete;
  demo_filesystem& operator=(const demo_filesystem&) = delete;

  // Opens "demo.dat" in the working directory, or selects loose files.
  bool open();
  // Selects loose files whatever the working directory holds: for author
  // tools that read the files an author edits, never a packed copy.
  bool open_loose_files();
  std::int32_t state() const;
  bool close();

  // The first archive entry whose name equals `name` byte for byte, or null.
  // Only meaningful in state_archive.
  const archive_entry* find_entry(const std::string& name) const;

  // The loaded entries in table order; 0 unless in state_archive.
  std::size_t entry_count() const;
  const archive_entry* entry_at(std::size_t index) const;

private:
  std::unique_ptr<filesystem_state> st;
};

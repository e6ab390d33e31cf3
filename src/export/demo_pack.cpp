/*
 * Collects a demo's files as names with their bytes, ready to be exported. demo_entries first
 * tries the packed archive and, if that does not load, falls back to the loose files under the
 * working folder. It then replaces the bytes of each file that has a translation.
 */
#include "export/demo_pack.h"

#include <fstream>
#include <iterator>
#include <set>

#include "export/export_texts.h"
#include "resources/archive_entry.h"
#include "resources/archive_reader.h"
#include "resources/folder_files.h"

namespace {

constexpr std::size_t longest_name = 199;

bool archive_entries(std::vector<archive_source>& entries) {
  std::vector<archive_entry> packed;
  std::string reason;
  // The reason is not passed on, since a failure here just leads to the loose files. Nothing has
  // been added to entries at this point.
  if (read_archive(export_texts::archive_name, archive_content::inflated, packed, reason) !=
      archive_status::loaded)
    return false;
  for (const archive_entry& entry : packed) {
    archive_source source;
    source.name = entry.name;
    // For an empty file the data pointer is not touched and bytes stays empty.
    if (entry.uncompressed_size > 0)
      source.bytes.assign(entry.data.get(), entry.data.get() + entry.uncompressed_size);
    entries.push_back(std::move(source));
  }
  return true;
}

bool loose_entries(const std::filesystem::path& skip, std::vector<archive_source>& entries,
                   std::string& error) {
  std::vector<std::string> names;
  if (!collect_file_names(".", skip, names, error)) return false;
  for (const std::string& name : names) {
    if (name == export_texts::archive_name) continue;  // a damaged one the player ignores
    // A name of 199 bytes still passes; one of 200 ends the whole collection with an error.
    if (name.size() > longest_name) {
      error = name + export_texts::long_name;
      return false;
    }
    std::ifstream in(name, std::ios::binary);
    archive_source source;
    source.name = name;
    source.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Catches a file that could not be opened: that sets the stream's fail state without reaching
    // the end of the file.
    if (!in && !in.eof()) {
      error = export_texts::cannot_read + name;
      return false;
    }
    entries.push_back(std::move(source));
  }
  if (entries.empty()) {
    error = export_texts::no_files + std::filesystem::current_path().string();
    return false;
  }
  return true;
}

}  // namespace

bool demo_entries(const std::filesystem::path& skip, const web_translations& translations,
                  std::vector<archive_source>& entries, std::string& error) {
  entries.clear();
  if (!archive_entries(entries) && !loose_entries(skip, entries, error)) return false;
  // The player reads the first entry of a name.
  std::set<std::string> replaced;
  for (archive_source& entry : entries) {
    const auto translation = translations.find(entry.name);
    // With two entries of one name, the first gets the translation and the second keeps its bytes,
    // because the insert fails for it.
    if (translation == translations.end() || !replaced.insert(entry.name).second) continue;
    entry.bytes.assign(translation->second.begin(), translation->second.end());
  }
  return true;
}

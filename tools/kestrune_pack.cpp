// kestrune-pack: writes, lists, extracts and verifies demo archives.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "resources/archive_entry.h"
#include "resources/archive_reader.h"
#include "resources/archive_writer.h"
#include "resources/folder_files.h"
#include "resources/resource_messages.h"

namespace fs = std::filesystem;

namespace {

const char* const usage_text =
    "usage: kestrune-pack create OUT DIR      pack every file under DIR into the archive OUT\n"
    "       kestrune-pack list ARCHIVE        show each entry: name, size, compressed size\n"
    "       kestrune-pack extract ARCHIVE DIR write every entry under DIR\n"
    "       kestrune-pack verify ARCHIVE      check that every entry inflates to its size\n"
    "       kestrune-pack --help              show this text\n";

// Returns the exit code so that a command can end with "return fail(...)". Messages go to stderr,
// which keeps stdout for results.
int fail(const std::string& message) {
  std::cerr << "kestrune-pack: " << message << std::endl;
  return 1;
}

// Replaces whatever bytes held. An empty file gives no bytes and still succeeds.
bool read_file(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const fs::path& path, const archive_entry& e) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // An entry of size zero skips the write and leaves its data pointer alone, but opening the
  // stream has already created the empty file.
  if (e.uncompressed_size) out.write(reinterpret_cast<const char*>(e.data.get()), e.uncompressed_size);
  // Closing flushes the buffer, so an error that shows only then, such as a full disk, is still
  // seen by the check below.
  out.close();
  return !out.fail();
}

// Reads every file into memory before write_archive is called, so an unreadable file or a long
// name ends the command before any archive is written.
int create(const std::string& out, const std::string& dir) {
  std::error_code ec;
  // With the error code overload, a path that does not exist is reported as not a folder and does
  // not throw.
  if (!fs::is_directory(dir, ec)) return fail(dir + " is not a folder");
  std::vector<std::string> names;
  std::string error;
  if (!collect_file_names(dir, out, names, error)) return fail(error);
  if (names.empty())
    return fail("no files under " + dir + "; the player ignores an archive without entries");
  std::vector<archive_source> sources(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    sources[i].name = names[i];
    // The length counts bytes, not characters: 199 passes and 200 is refused.
    if (names[i].size() >= 200)
      return fail("name " + names[i] + " is " + std::to_string(names[i].size()) +
                  " bytes long; names must be shorter than 200 bytes");
    if (!read_file(fs::path(dir) / names[i], sources[i].bytes))
      return fail("cannot read " + (fs::path(dir) / names[i]).string());
  }
  archive_totals totals;
  if (!write_archive(out, sources, totals, error)) return fail(error);
  std::cout << out << ": " << totals.entries << " entries, " << totals.bytes_in << " bytes in, "
            << totals.bytes_out << " bytes out" << std::endl;
  return 0;
}

// Loads `path`; on anything but a sound archive with entries prints why.
bool load(const std::string& path, archive_content content, std::vector<archive_entry>& entries) {
  std::string problem;
  // Each status prints its own message, and only damaged uses the text in problem. The results of
  // fail are dropped because callers return 1 themselves.
  switch (read_archive(path, content, entries, problem)) {
    case archive_status::loaded:
      return true;
    case archive_status::missing:
      fail("cannot read " + path);
      return false;
    case archive_status::bad_magic:
      fail(path + " is not a demo archive (it does not start with \"KSR3\")");
      return false;
    case archive_status::empty:
      fail(path + " holds no entries; the player ignores it");
      return false;
    case archive_status::damaged:
      fail(path + " is damaged: " + problem);
      return false;
  }
  // Reached only if the status is none of the values listed above.
  return false;
}

int list(const std::string& path) {
  std::vector<archive_entry> entries;
  // Names and sizes come from the table alone, so the entries need not be inflated to be listed.
  if (!load(path, archive_content::table_only, entries)) return 1;
  for (const archive_entry& e : entries)
    std::cout << e.name << '\t' << e.uncompressed_size << '\t' << e.compressed_size << '\n';
  std::cout << std::flush;
  return 0;
}

// The check is the load itself: asking for inflated content makes a bad entry come back as
// damaged, and only the count is left to print.
int verify(const std::string& path) {
  std::vector<archive_entry> entries;
  if (!load(path, archive_content::inflated, entries)) return 1;
  std::cout << path << ": " << entries.size() << " entries, all sound" << std::endl;
  return 0;
}

// Why `name` must not be written below the target folder, or empty.
std::string unsafe_reason(const std::string& name) {
  if (name.empty()) return "it is empty";
  // Both slashes and a colon in second place are tested on every platform, so "C:data" is refused
  // on Linux too, and so is a plain name such as "a:b".
  if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
    return "it is absolute";
  std::size_t start = 0;
  // Goes through the parts between slashes of either kind. For "a/../b" the first part is "a" from
  // 0 to 1, then ".." from 2 to 4, which is refused. Whole parts are compared, so "a..b" passes. A
  // name ending in a slash gives one empty last part, and then start passes the size and the loop
  // ends.
  while (start <= name.size()) {
    std::size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string::npos) stop = name.size();
    if (name.compare(start, stop - start, "..") == 0) return "it contains ..";
    start = stop + 1;
  }
  return {};
}

int extract(const std::string& path, const std::string& dir) {
  std::vector<archive_entry> entries;
  if (!load(path, archive_content::inflated, entries)) return 1;
  // All names are checked before the first file is written, so one refused name leaves the target
  // folder untouched.
  for (const archive_entry& e : entries) {
    const std::string reason = unsafe_reason(e.name);
    if (!reason.empty())
      return fail("refusing to extract " + resource_messages::quoted(e.name) + ": " + reason);
  }
  // The player serves the first of two entries with one name; so does this.
  std::set<std::string> written;
  for (const archive_entry& e : entries) {
    // insert reports false in second for a name already seen, so a later duplicate cannot
    // overwrite the first.
    if (!written.insert(e.name).second) continue;
    const fs::path target = fs::path(dir) / fs::path(e.name);
    std::error_code ec;
    // The return value is no test here, since it is also false when the folder already exists;
    // only ec tells of a failure.
    fs::create_directories(target.parent_path(), ec);
    // Stops at the first failure; files written before it stay in place.
    if (ec || !write_file(target, e)) return fail("cannot write " + target.string());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage_text << std::flush;
    return 0;
  }
  const std::string command = args.empty() ? std::string() : args[0];
  // Turns exceptions from the commands, such as running out of memory, into the same one-line
  // message and exit code 1.
  try {
    // The argument count includes the command word. A known command with the wrong count, such as
    // "list" without an archive, matches none of these and ends at the bad arguments message.
    if (command == "create" && args.size() == 3) return create(args[1], args[2]);
    if (command == "list" && args.size() == 2) return list(args[1]);
    if (command == "extract" && args.size() == 3) return extract(args[1], args[2]);
    if (command == "verify" && args.size() == 2) return verify(args[1]);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (command.empty()) return fail("no command given; see kestrune-pack --help");
  return fail("bad arguments for \"" + command + "\"; see kestrune-pack --help");
}

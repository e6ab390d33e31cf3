/*
 * Checks a list of named byte blocks, compresses each with zlib and builds one archive: header,
 * table of fixed-size records, then the streams in the order given. The name and size checks run
 * before a file is created, so bad input leaves the disk untouched. Data then goes to a temporary
 * file whose table is filled in last, and a rename puts it at the final path once the close has
 * succeeded. A plain write failure sets no text, so the caller takes it from errno.
 */
#include "resources/archive_writer.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "resources/archive_format.h"
#include "resources/resource_messages.h"

namespace {

using owned_file = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool check_entry(const archive_source& e, std::string& error) {
  // A name must leave at least one byte of its field free, because put_record copies no terminator
  // and relies on the zeros already in the table.
  if (e.name.size() >= archive_format::name_field_size) {
    error = "name " + resource_messages::quoted(e.name) + " is " + std::to_string(e.name.size()) +
            " bytes long; names must be shorter than 200 bytes";
    return false;
  }
  if (e.name.find('\0') != std::string::npos) {
    error = "name " + resource_messages::quoted(e.name) + " contains a NUL byte";
    return false;
  }
  if (e.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    error = resource_messages::quoted(e.name) + " is 4 GiB or larger";
    return false;
  }
  return true;
}

bool compress_entry(const archive_source& e, std::vector<std::uint8_t>& out, std::string& error) {
  // compressBound gives the worst-case size, so compress2 cannot run out of room; size goes in as
  // the capacity and comes back as the length used.
  uLongf size = compressBound(static_cast<uLong>(e.bytes.size()));
  out.resize(size);
  const int rc = compress2(out.data(), &size, e.bytes.data(), static_cast<uLong>(e.bytes.size()),
                           Z_BEST_COMPRESSION);
  // Data that does not compress grows a little, so content just under 4 GiB could still overflow
  // the 32-bit size field.
  if (rc != Z_OK || size > std::numeric_limits<std::uint32_t>::max()) {
    error = "cannot compress " + resource_messages::quoted(e.name) + ": " + zError(rc);
    return false;
  }
  // The buffer is reused between entries and its length is what gets written and recorded, so it
  // must shrink to the real stream.
  out.resize(size);
  return true;
}

void put_record(std::vector<std::uint8_t>& table, std::size_t index, const archive_source& e,
                std::uint32_t compressed_size) {
  std::uint8_t* record = table.data() + archive_format::header_size +
                         index * archive_format::record_size;
  archive_format::write_u32(record, static_cast<std::uint32_t>(e.bytes.size()));
  archive_format::write_u32(record + 4, compressed_size);
  archive_format::write_u32(record + 8, 0);
  std::memcpy(record + archive_format::name_offset, e.name.data(), e.name.size());
}

bool write_all(std::FILE* f, const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Header and table first (zeroed where the records go), then each entry's
// stream; the table is rewritten once the compressed sizes are known.
bool write_contents(std::FILE* f, const std::vector<archive_source>& entries,
                    archive_totals& totals, std::string& error) {
  std::vector<std::uint8_t> table(archive_format::header_size +
                                  entries.size() * archive_format::record_size);
  std::memcpy(table.data(), archive_format::magic, sizeof archive_format::magic);
  archive_format::write_u32(table.data() + 4, static_cast<std::uint32_t>(entries.size()));
  if (!write_all(f, table)) return false;
  std::vector<std::uint8_t> compressed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!compress_entry(entries[i], compressed, error)) return false;
    if (!write_all(f, compressed)) return false;
    put_record(table, i, entries[i], static_cast<std::uint32_t>(compressed.size()));
    totals.bytes_in += entries[i].bytes.size();
    totals.bytes_out += compressed.size();
  }
  // The table counts once although it is written twice, since the second write covers the same
  // bytes of the file.
  totals.bytes_out += table.size();
  totals.entries = entries.size();
  return std::fseek(f, 0, SEEK_SET) == 0 && write_all(f, table);
}

std::string temporary_path(const std::string& path) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".partial-" + std::to_string(stamp);
}

}  // namespace

bool write_archive(const std::string& path, const std::vector<archive_source>& entries,
                   std::string& error) {
  archive_totals totals;
  return write_archive(path, entries, totals, error);
}

bool write_archive(const std::string& path, const std::vector<archive_source>& entries,
                   archive_totals& totals, std::string& error) {
  totals = {};
  if (entries.size() > std::numeric_limits<std::uint32_t>::max()) {
    error = "too many entries for one archive";
    return false;
  }
  for (const archive_source& e : entries) {
    if (!check_entry(e, error)) return false;
  }
  const std::string temp = temporary_path(path);
  owned_file file(std::fopen(temp.c_str(), "wb"), &std::fclose);
  if (!file) {
    error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  std::string problem;
  bool ok = false;
  try {
    ok = write_contents(file.get(), entries, totals, problem);
  } catch (const std::bad_alloc&) {
    problem = "out of memory";
  }
  // fclose stands first so that it runs even after a failure; it flushes buffered data, so its
  // result decides success too. release() stops the owner from closing the file twice.
  ok = (std::fclose(file.release()) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    // The reason is taken here because the remove below overwrites ec.
    if (problem.empty()) problem = ec ? ec.message() : std::string(std::strerror(errno));
    error = "cannot write " + path + ": " + problem;
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

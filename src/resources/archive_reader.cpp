/*
 * Loads an archive into a list of entries, checking its numbers against the file's real size
 * before using them. read_archive opens the file and hands it to read_contents, which reads
 * header, table and data strictly forward, without seeking; parse_table goes through the whole
 * table before inflate_entries reads any data. Failures come back as a status, with `problem`
 * filled for damaged, and the entries are emptied unless the status is loaded.
 */
#include "resources/archive_reader.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "resources/archive_format.h"
#include "resources/resource_messages.h"

namespace {

using file_handle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

struct archive_file {
  file_handle file{nullptr, &std::fclose};
  std::uint64_t size = 0;
};

bool open_archive_file(const std::string& path, archive_file& out) {
  std::error_code ec;
  const std::filesystem::path p(path);
  // Checked before fopen, so that a folder or a pipe counts as missing and is not opened.
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  const auto size = std::filesystem::file_size(p, ec);
  if (ec) return false;
  out.file.reset(std::fopen(path.c_str(), "rb"));
  out.size = size;
  return out.file != nullptr;
}

bool read_exactly(std::FILE* f, std::uint8_t* into, std::size_t count) {
  return std::fread(into, 1, count, f) == count;
}

// Fills the entries from the table; checks each name field and that every
// entry's data lies inside the file.
bool parse_table(const std::vector<std::uint8_t>& table, std::uint64_t data_start,
                 std::uint64_t file_size, std::vector<archive_entry>& entries,
                 std::string& problem) {
  const std::size_t count = table.size() / archive_format::record_size;
  entries.resize(count);
  std::uint64_t data_end = data_start;
  std::uint64_t inflated_total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = table.data() + i * archive_format::record_size;
    archive_entry& e = entries[i];
    e.uncompressed_size = archive_format::read_u32(record);
    e.compressed_size = archive_format::read_u32(record + 4);
    e.reserved = archive_format::read_u32(record + 8);
    const auto* name = reinterpret_cast<const char*>(record + archive_format::name_offset);
    const void* nul = std::memchr(name, 0, archive_format::name_field_size);
    // Without a NUL in the 200 bytes the assign below would have no end to stop at.
    if (!nul) {
      problem = resource_messages::name_without_nul(i);
      return false;
    }
    e.name.assign(name, static_cast<const char*>(nul));
    // The streams lie back to back, so each ends where the next starts: with two entries of 100
    // and 50 bytes the data starts at 8 + 2 * 212 = 432, and they end at 532 and 582.
    data_end += e.compressed_size;
    if (data_end > file_size) {
      problem = resource_messages::data_past_end(e.name, i, data_end, file_size);
      return false;
    }
    // The product is 64 bits wide, as a 32-bit one could wrap. 10 stored bytes allow at most
    // 10320, and 0 stored bytes allow only size 0.
    if (e.uncompressed_size > std::uint64_t(e.compressed_size) * archive_format::max_inflation) {
      problem = resource_messages::impossible_size(e.name, i, e.uncompressed_size,
                                                   e.compressed_size);
      return false;
    }
    inflated_total += e.uncompressed_size;
    if (inflated_total > archive_format::max_total_inflated) {
      problem = resource_messages::archive_too_large(inflated_total,
                                                     archive_format::max_total_inflated);
      return false;
    }
  }
  return true;
}

bool inflate_entry(archive_entry& e, std::size_t index, const std::uint8_t* compressed,
                   std::string& problem) {
  // An entry that stores nothing holds nothing: no stream is needed for it.
  if (e.uncompressed_size == 0 && e.compressed_size == 0) return true;
  // One spare byte tells a stream that yields more than the stored size from
  // one that is cut short.
  const std::uint64_t capacity = std::uint64_t(e.uncompressed_size) + 1;
  // nothrow, so that running out of memory can be reported with the entry's name.
  e.data.reset(new (std::nothrow) std::uint8_t[capacity]);
  if (!e.data) {
    problem = resource_messages::no_memory(e.name, index, e.uncompressed_size);
    return false;
  }
  uLongf produced = static_cast<uLongf>(capacity);
  if (produced != capacity) produced = e.uncompressed_size;  // narrow uLongf: no spare byte
  const int rc = uncompress(e.data.get(), &produced, compressed, e.compressed_size);
  // With a stored size of 100 the buffer has 101 bytes: a stream of 150 fills it and ends in
  // Z_BUF_ERROR with 101 produced, one of exactly 101 ends in Z_OK. This test must come before the
  // general one on rc, which would report the first case as a failed inflate.
  if ((rc == Z_OK || rc == Z_BUF_ERROR) && produced > e.uncompressed_size) {
    problem = resource_messages::inflates_longer(e.name, index, e.uncompressed_size);
    return false;
  }
  if (rc != Z_OK) {
    problem = resource_messages::inflate_failed(e.name, index, zError(rc));
    return false;
  }
  // Z_OK with fewer bytes, say 90 of 100: the stream is whole but does not match the table.
  if (produced != e.uncompressed_size) {
    problem = resource_messages::inflates_shorter(e.name, index, produced, e.uncompressed_size);
    return false;
  }
  return true;
}

// Reads the data area in table order, one read per entry, inflating each
// entry as soon as its bytes are in; the compressed bytes are not kept. The
// read buffer only grows and is never cleared: each read fills what it uses.
bool inflate_entries(std::FILE* f, std::vector<archive_entry>& entries, std::string& problem) {
  std::unique_ptr<std::uint8_t[]> compressed;
  std::size_t capacity = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    archive_entry& e = entries[i];
    if (e.compressed_size > capacity) {
      capacity = e.compressed_size;
      compressed.reset(new std::uint8_t[capacity]);
    }
    // An entry without stored bytes reads nothing, which also keeps a null buffer out of fread.
    if (e.compressed_size && !read_exactly(f, compressed.get(), e.compressed_size)) {
      problem = resource_messages::data_unreadable(e.name, i);
      return false;
    }
    if (!inflate_entry(e, i, compressed.get(), problem)) return false;
  }
  return true;
}

archive_status read_contents(archive_file& af, archive_content content,
                             std::vector<archive_entry>& entries, std::string& problem) {
  std::FILE* f = af.file.get();
  std::uint8_t header[archive_format::header_size];
  const std::size_t got = std::fread(header, 1, sizeof header, f);
  // The magic comes before the length: a 3-byte file is bad_magic, while a 6-byte one starting
  // with KSR3 is damaged.
  if (got < sizeof archive_format::magic ||
      std::memcmp(header, archive_format::magic, sizeof archive_format::magic) != 0)
    return archive_status::bad_magic;
  if (got < sizeof header) {
    problem = resource_messages::header_cut();
    return archive_status::damaged;
  }
  const std::uint32_t count = archive_format::read_u32(header + 4);
  if (count == 0) return archive_status::empty;

  // Widened first: a count near 4 billion times 212 does not fit in 32 bits.
  const std::uint64_t table_size = std::uint64_t(count) * archive_format::record_size;
  const std::uint64_t data_start = archive_format::header_size + table_size;
  // Tested before the table is allocated, so a damaged count cannot ask for a table larger than
  // the file.
  if (data_start > af.size) {
    problem = resource_messages::table_past_end(count, data_start, af.size);
    return archive_status::damaged;
  }
  std::vector<std::uint8_t> table(table_size);
  if (!read_exactly(f, table.data(), table.size())) {
    problem = resource_messages::table_unreadable(count);
    return archive_status::damaged;
  }
  if (!parse_table(table, data_start, af.size, entries, problem)) return archive_status::damaged;
  // Without inflating, the entries keep their names and sizes and `data` stays null.
  if (content == archive_content::inflated && !inflate_entries(f, entries, problem))
    return archive_status::damaged;
  return archive_status::loaded;
}

}  // namespace

archive_status read_archive(const std::string& path, archive_content content,
                            std::vector<archive_entry>& entries, std::string& problem) {
  entries.clear();
  archive_file af;
  if (!open_archive_file(path, af)) return archive_status::missing;
  archive_status status;
  try {
    status = read_contents(af, content, entries, problem);
  } catch (const std::bad_alloc&) {
    // Reached when the table, the entries or the read buffer cannot be allocated.
    problem = resource_messages::table_no_memory();
    status = archive_status::damaged;
  }
  // A failure halfway leaves some entries filled in, and the caller must not see them.
  if (status != archive_status::loaded) entries.clear();
  return status;
}

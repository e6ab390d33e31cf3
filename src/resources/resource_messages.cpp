/*
 * Builds the resource layer's message texts as fixed strings or as strings put together from the
 * caller's values; printing is left to the caller. Texts about one archive entry pass its name
 * through entry() and on to quoted(), so bytes read from an archive cannot break a message across
 * lines. The functions share no state and can be called in any order. The strings they return
 * carry no line feed of their own.
 */
#include "resources/resource_messages.h"

#include <cstdio>

namespace resource_messages {

const char* const open_banner = "----===== DEMO FILE SYSTEM (open)=====----- ";
const char* const close_banner = "----===== DEMO FILE SYSTEM (close)=====----- ";
const char* const archive_not_valid = "\nERROR: demo.dat doesn't look valid!\n";
const char* const archive_damaged_prefix = "ERROR: demo.dat is damaged: ";
// Unlike archive_damaged_prefix, this ends without a space, so whatever is appended follows the
// colon directly.
const char* const file_not_found_prefix = "ERROR(FILE_NOT_FOUND):";

namespace {

// The index tells entries apart even when names are empty or repeated. It is printed as passed,
// with nothing added: index 3 and name a.txt give entry 3 "a.txt".
std::string entry(const std::string& name, std::size_t index) {
  return "entry " + std::to_string(index) + " " + quoted(name);
}

}  // namespace

std::string quoted(const std::string& name) {
  std::string out = "\"";
  // The loop variable is unsigned so that bytes from 0x80 up do not turn negative where char is
  // signed and pass the c < 0x20 test. They are copied unchanged, which keeps UTF-8 names
  // readable.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      // Exactly fits a backslash, an x, two hex digits and the terminating NUL; a line feed
      // becomes \x0a.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string not_a_file(loose_entry entry) {
  const char* const not_regular = "not a regular file";
  switch (entry) {
    case loose_entry::folder: return std::string("is a folder, ") + not_regular;
    case loose_entry::fifo: return std::string("is a FIFO, ") + not_regular;
    case loose_entry::socket: return std::string("is a socket, ") + not_regular;
    case loose_entry::device: return std::string("is a device, ") + not_regular;
    // These share the general wording after the switch, "is not a regular file".
    case loose_entry::nothing:
    case loose_entry::regular_file:
    case loose_entry::other: break;
  }
  return std::string("is ") + not_regular;
}

std::string file_too_large(const std::string& name, std::uint64_t size) {
  return "ERROR: " + name + " is too large to read (" + std::to_string(size) +
         " bytes; resources must be smaller than 2 GiB)";
}

std::string expansion_too_large(const std::string& name, std::uint64_t limit) {
  // The shift divides by 1048576 and drops any remainder, so 16777216 shows as 16 MiB, and a limit
  // under 1 MiB would show as 0.
  return "ERROR: " + name + " with its includes reaches " + std::to_string(limit) +
         " bytes; a text must stay smaller than " + std::to_string(limit >> 20) + " MiB";
}

std::string header_cut() { return "the file ends inside the header, before the entry count"; }

// The byte count is wider than the entry count because the product can pass 32 bits: at 200 bytes
// for the name field alone, 21474837 entries already need 4294967400 bytes.
std::string table_past_end(std::uint32_t count, std::uint64_t needed, std::uint64_t file_size) {
  return "a table of " + std::to_string(count) + " entries needs " + std::to_string(needed) +
         " bytes but the file holds only " + std::to_string(file_size);
}

std::string table_unreadable(std::uint32_t count) {
  return "the table of " + std::to_string(count) + " entries could not be read";
}

std::string archive_too_large(std::uint64_t total, std::uint64_t limit) {
  return "its entries inflate to " + std::to_string(total) + " bytes in all, more than the " +
         std::to_string(limit) + " an archive may hold";
}

std::string table_no_memory() { return "the entry table does not fit in memory"; }

std::string name_without_nul(std::size_t index) {
  return "the name field of entry " + std::to_string(index) + " has no NUL in its 200 bytes";
}

std::string data_past_end(const std::string& name, std::size_t index, std::uint64_t end,
                          std::uint64_t file_size) {
  return "the data of " + entry(name, index) + " ends at byte " + std::to_string(end) +
         ", past the end of the file (" + std::to_string(file_size) + " bytes)";
}

std::string impossible_size(const std::string& name, std::size_t index, std::uint32_t size,
                            std::uint32_t compressed) {
  return entry(name, index) + " claims " + std::to_string(size) + " bytes from " +
         std::to_string(compressed) + " compressed bytes, more than deflate can produce";
}

std::string no_memory(const std::string& name, std::size_t index, std::uint32_t size) {
  return entry(name, index) + " needs " + std::to_string(size) +
         " bytes of memory that could not be allocated";
}

std::string data_unreadable(const std::string& name, std::size_t index) {
  return "the data of " + entry(name, index) + " could not be read";
}

// zlib_error is appended as a C string, so it must not be null; zlib's own msg field can be.
std::string inflate_failed(const std::string& name, std::size_t index, const char* zlib_error) {
  return entry(name, index) + " does not inflate (zlib: " + zlib_error + ")";
}

std::string inflates_longer(const std::string& name, std::size_t index, std::uint32_t size) {
  return entry(name, index) + " inflates to more than its stored " + std::to_string(size) +
         " bytes";
}

std::string inflates_shorter(const std::string& name, std::size_t index, std::uint64_t produced,
                             std::uint32_t size) {
  return entry(name, index) + " inflates to " + std::to_string(produced) +
         " bytes, not its stored " + std::to_string(size);
}

}  // namespace resource_messages

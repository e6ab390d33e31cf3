/*
 * Lets libsndfile read a byte vector as if it were a file: the callbacks get a memory_io_source
 * back from the user data and share its position, which seek sets and read advances.
 */
#include "assets/sndfile_memory_io.h"

#include <cstdio>
#include <cstring>

namespace {

memory_io_source& source_of(void* user_data) {
  return *static_cast<memory_io_source*>(user_data);
}

sf_count_t size_of(const memory_io_source& src) {
  return static_cast<sf_count_t>(src.bytes->size());
}

sf_count_t get_filelen(void* user_data) { return size_of(source_of(user_data)); }

// Positions outside the data are refused and leave the position unchanged.
sf_count_t seek(sf_count_t offset, int whence, void* user_data) {
  memory_io_source& src = source_of(user_data);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = src.position;
  else if (whence == SEEK_END) base = size_of(src);
  else if (whence != SEEK_SET) return -1;
  // Compared without adding first, so a huge offset cannot overflow; with 100 bytes and position
  // 40, SEEK_CUR accepts -40 to 60, the end included.
  if (offset < -base || offset > size_of(src) - base) return -1;
  src.position = base + offset;
  return src.position;
}

sf_count_t read(void* ptr, sf_count_t count, void* user_data) {
  memory_io_source& src = source_of(user_data);
  sf_count_t available = size_of(src) - src.position;
  if (count > available) count = available;
  // Zero at the end of the data; a negative count must stop here, before the cast makes it a huge
  // size.
  if (count <= 0) return 0;
  std::memcpy(ptr, src.bytes->data() + src.position, static_cast<std::size_t>(count));
  src.position += count;
  return count;
}

// The bytes are const, so nothing is ever taken.
sf_count_t write(const void*, sf_count_t, void*) { return 0; }

sf_count_t tell(void* user_data) { return source_of(user_data).position; }

}  // namespace

SF_VIRTUAL_IO* memory_io_callbacks() {
  static SF_VIRTUAL_IO callbacks = {get_filelen, seek, read, write, tell};
  return &callbacks;
}

#pragma once
// libsndfile virtual I/O over bytes held in memory, so that music from the
// archive is decoded straight from the archive's copy of the file.

#include <cstdint>
#include <vector>

#include <sndfile.h>

// The bytes read and the read position. Both must stay in place while a
// decoder opened over them is open.
struct memory_io_source {
  const std::vector<std::uint8_t>* bytes = nullptr;
  sf_count_t position = 0;
};

// The callbacks for sf_open_virtual; its user data is a memory_io_source.
SF_VIRTUAL_IO* memory_io_callbacks();

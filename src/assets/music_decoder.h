#pragma once
// Opening the demo's music with libsndfile the way the player reads it:
// from the archive (always MP3) over the archive's bytes in memory,
// otherwise the loose file, which may be anything the decoder reads.

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

#include "assets/sndfile_memory_io.h"

class demo_filesystem;

// The decoder, or null. In archive mode `encoded_bytes` receives the file
// and `io` reads it: both must stay in place until the decoder is closed.
// Channel counts outside 1..255, rates outside 1..768000 and loose files
// that are not regular files are refused.
SNDFILE* open_music_decoder(demo_filesystem& fs, const std::string& path,
                            std::vector<std::uint8_t>& encoded_bytes, memory_io_source& io,
                            SF_INFO& info);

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

// Why the music device would not play music of this kind (its channel count
// or its rate); empty when it would. The player, the capture and the checker
// all take this one rule.
std::string music_device_refusal(const SF_INFO& info);

// The decoder, or null. In archive mode `encoded_bytes` receives the file
// and `io` reads it: both must stay in place until the decoder is closed.
// Music the device refuses (see above) and loose files that are not regular
// files are refused; `refusal`, when given, receives the device's reason.
SNDFILE* open_music_decoder(demo_filesystem& fs, const std::string& path,
                            std::vector<std::uint8_t>& encoded_bytes, memory_io_source& io,
                            SF_INFO& info, std::string* refusal = nullptr);

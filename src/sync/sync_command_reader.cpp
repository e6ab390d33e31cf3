/*
 * Buffers a byte stream and cuts it into a greeting and then commands, whose length follows from
 * their first byte. add() appends, and next() parses from a read position that moves only past a
 * whole greeting or command, so one cut short is parsed again from its first byte when more has
 * arrived. A violation goes through fail(), whose flag both methods test first, so nothing is read
 * after it.
 */
#include "sync/sync_command_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sync/sync_format.h"
#include "sync/sync_texts.h"
#include "sync/sync_track.h"

namespace {

// Each byte is widened before its shift, because a plain uint8_t would be promoted to a signed
// int, too small for a top byte of 0x80 or more.
std::uint32_t read_u32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

std::string formatted(const char* format, unsigned a, unsigned b = 0) { return sync_formatted(format, a, b); }

// The size of a whole command after its first byte; 0 for an unknown one.
std::size_t body_size(std::uint8_t code) {
  switch (code) {
    case sync_protocol::set_key: return 4 + 4 + 4 + 1;
    case sync_protocol::delete_key: return 4 + 4;
    case sync_protocol::set_row: return 4;
    case sync_protocol::pause: return 1;
    case sync_protocol::save_tracks: return 0;
    // 0 is the true size of save_tracks, so an unknown code gets the largest size_t instead.
    // next() must test for it before adding 1, which would wrap to 0.
    default: return static_cast<std::size_t>(-1);
  }
}

}  // namespace

sync_command_reader::sync_command_reader(std::size_t track_count) : tracks(track_count) {}

void sync_command_reader::add(const std::uint8_t* bytes, std::size_t size) {
  if (failed || size == 0) return;
  // What was read is dropped before it piles up.
  if (read_at > 0 && read_at == pending.size()) {
    pending.clear();
    read_at = 0;
  } else if (read_at > 4096) {
    // Moves the unread tail to the front; the threshold keeps this copy from running at every
    // call.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(read_at));
    read_at = 0;
  }
  pending.insert(pending.end(), bytes, bytes + size);
}

sync_command_reader::result sync_command_reader::fail(std::string text) {
  failed = true;
  problem_text = std::move(text);
  pending.clear();
  read_at = 0;
  return result::error;
}

sync_command_reader::result sync_command_reader::next(sync_command& command) {
  if (failed) return result::error;
  const std::size_t available = pending.size() - read_at;
  if (available == 0) return result::need_more;
  const std::uint8_t* at = pending.data() + read_at;
  if (!greeted) {
    const std::size_t length = std::strlen(sync_protocol::editor_greeting);
    // Compares only as much as has arrived: "hel" waits for the rest, while a wrong first byte
    // fails at once.
    const std::size_t compared = available < length ? available : length;
    if (std::memcmp(at, sync_protocol::editor_greeting, compared) != 0) {
      return fail(sync_texts::editor_bad_greeting);
    }
    if (available < length) return result::need_more;
    read_at += length;
    greeted = true;
    return result::greeted;
  }
  const std::uint8_t code = at[0];
  const std::size_t size = body_size(code);
  if (size == static_cast<std::size_t>(-1)) return fail(formatted(sync_texts::editor_unknown_command, code));
  if (available < 1 + size) return result::need_more;
  const std::uint8_t* body = at + 1;
  sync_command read;
  switch (code) {
    case sync_protocol::set_key: {
      read.what = sync_command::kind::set_key;
      read.track = read_u32(body);
      read.row = read_u32(body + 4);
      const std::uint32_t bits = read_u32(body + 8);
      // The value travels as the bits of a float: 0x3F800000 is 1.0.
      std::memcpy(&read.value, &bits, sizeof read.value);
      read.interpolation = body[12];
      if (read.interpolation >= sync_interpolation_count) {
        return fail(formatted(sync_texts::editor_bad_interpolation, read.interpolation));
      }
      // A key that could not be saved in a track file is refused here.
      if (!std::isfinite(read.value)) return fail(formatted(sync_texts::editor_bad_value, read.track, read.row));
      break;
    }
    case sync_protocol::delete_key:
      read.what = sync_command::kind::delete_key;
      read.track = read_u32(body);
      read.row = read_u32(body + 4);
      break;
    case sync_protocol::set_row:
      read.what = sync_command::kind::set_row;
      read.row = read_u32(body);
      break;
    case sync_protocol::pause:
      read.what = sync_command::kind::pause;
      read.paused = body[0] != 0;
      break;
    default:
      read.what = sync_command::kind::save_tracks;
      break;
  }
  const bool names_track = read.what == sync_command::kind::set_key || read.what == sync_command::kind::delete_key;
  // Checked before the position moves and `command` is written, so a refused command leaves the
  // caller's object unchanged.
  if (names_track && read.track >= tracks) {
    return fail(formatted(sync_texts::editor_bad_track, read.track, static_cast<unsigned>(tracks)));
  }
  read_at += 1 + size;
  command = read;
  return result::command;
}

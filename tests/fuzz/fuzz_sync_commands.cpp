// libFuzzer target: the sync editor's side of a connection. Input: the
// number of tracks asked for (first byte), a piece size (second byte), then
// the stream the editor sends, given to the reader in pieces.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sync/sync_command_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t tracks = data[0] % 16;
  const std::size_t piece = 1 + data[1] % 32;
  sync_command_reader reader(tracks);
  bool failed = false;
  for (std::size_t at = 2; at < size; at += piece) {
    reader.add(data + at, piece < size - at ? piece : size - at);
    sync_command command;
    for (;;) {
      const sync_command_reader::result result = reader.next(command);
      if (result == sync_command_reader::result::need_more) break;
      if (result == sync_command_reader::result::error) {
        if (reader.problem().empty()) std::abort();
        failed = true;
        break;
      }
      if (failed) std::abort();  // nothing comes after an error
      if (result != sync_command_reader::result::command) continue;
      const bool names_track =
          command.what == sync_command::kind::set_key || command.what == sync_command::kind::delete_key;
      if (names_track && command.track >= tracks) std::abort();
      if (command.interpolation > 3 || !std::isfinite(command.value)) std::abort();
    }
  }
  return 0;
}

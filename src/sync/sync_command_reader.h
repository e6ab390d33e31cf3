#pragma once
// The editor's side of a sync connection turned into commands: bytes go in
// as they arrive, in pieces of any size; whole commands come out. The
// greeting comes first; anything the protocol does not allow (a wrong
// greeting, an unknown command, a track index the connection did not ask
// for, an interpolation type above 3, a value that is not a finite number)
// is an error that ends the reading for good.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sync/sync_protocol.h"

class sync_command_reader {
public:
  // `track_count`: how many tracks this connection asked for.
  explicit sync_command_reader(std::size_t track_count);

  void add(const std::uint8_t* bytes, std::size_t size);

  enum class result { need_more, greeted, command, error };
  // The next event of what was added: the greeting once, then one command
  // per call; need_more until a whole one is there. After an error, error
  // again, with `problem()` saying what was wrong.
  result next(sync_command& command);
  const std::string& problem() const { return problem_text; }

private:
  result fail(std::string text);

  std::size_t tracks;
  std::vector<std::uint8_t> pending;
  std::size_t read_at = 0;
  bool greeted = false;
  bool failed = false;
  std::string problem_text;
};

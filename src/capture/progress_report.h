#pragma once
// How far a capture has come: on a terminal one line rewritten in place,
// elsewhere a line at every tenth of the frames.

#include <chrono>
#include <cstdint>
#include <ostream>

class progress_report {
public:
  progress_report(std::ostream& out, bool terminal, std::int64_t total_frames);
  void frame_done();
  // Ends the line rewritten in place, if any.
  void finish();
  double elapsed_seconds() const;

private:
  void write(const char* end);

  std::ostream& out_;
  bool terminal_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  std::int64_t next_tenth_ = 1;
  bool line_open_ = false;
  std::chrono::steady_clock::time_point begin_;
  std::chrono::steady_clock::time_point last_update_;
};

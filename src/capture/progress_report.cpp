/*
 * Counts finished frames and prints the count, percentage, average rate and estimated time left.
 * frame_done() decides when a line is due, by time on a terminal and by tenths of the total
 * elsewhere. write() derives the figures from the count and the start time, and finish() closes a
 * rewritten line. No lock guards the counters, so calls must not overlap.
 */
#include "capture/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "capture/capture_texts.h"

namespace {

// Rewriting the terminal line more often than this only costs time.
constexpr std::chrono::milliseconds update_period{250};

std::string minutes_and_seconds(double seconds) {
  const long whole = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

progress_report::progress_report(std::ostream& out, bool terminal, std::int64_t total_frames)
    : out_(out), terminal_(terminal), total_(total_frames),
      begin_(std::chrono::steady_clock::now()), last_update_(begin_) {}

double progress_report::elapsed_seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
}

void progress_report::frame_done() {
  ++done_;
  if (terminal_) {
    const auto now = std::chrono::steady_clock::now();
    // The last frame gets through whatever the time, so the line ends at 100%.
    if (now - last_update_ < update_period && done_ < total_) return;
    last_update_ = now;
    write("\r");
    line_open_ = true;
  } else if (total_ > 0 && done_ * 10 >= next_tenth_ * total_) {
    while (next_tenth_ <= 10 && done_ * 10 >= next_tenth_ * total_) ++next_tenth_;
    // One line can cover several tenths: with 4 frames in all, the first passes 10 >= 4 and 10 >=
    // 8, and next_tenth_ goes from 1 to 3.
    write("");
  }
}

void progress_report::finish() {
  if (line_open_) out_ << std::endl;
  line_open_ = false;
}

void progress_report::write(const char* start) {
  const double elapsed = elapsed_seconds();
  const double rate = elapsed > 0.0 ? static_cast<double>(done_) / elapsed : 0.0;
  const double left = rate > 0.0 ? static_cast<double>(total_ - done_) / rate : 0.0;
  const long percent = total_ > 0 ? static_cast<long>(done_ * 100 / total_) : 100;
  char figures[64];
  std::snprintf(figures, sizeof figures, " %3ld%% %.1f", percent, rate);
  out_ << start << capture_texts::prefix << done_ << '/' << total_ << capture_texts::frames_word
       << figures << capture_texts::fps_word << ' ' << minutes_and_seconds(left)
       << capture_texts::left_word;
  if (terminal_) {
    // The escape erases the rest of the line, so a shorter text leaves nothing of a longer one
    // behind.
    out_ << "\x1b[K" << std::flush;
  } else {
    out_ << std::endl;
  }
}

#pragma once
// The frame rate the overlay shows, counted over half a second of frames.

#include <cstdint>

class frame_rate_counter {
public:
  // One frame began at `now_ns` (the demo clock's nanoseconds).
  void count(std::int64_t now_ns);
  // Frames per second over the last whole span; 0 before the first.
  double rate() const { return shown; }
  // Milliseconds per frame at that rate; 0 before the first span.
  double frame_ms() const { return shown > 0.0 ? 1000.0 / shown : 0.0; }

private:
  int frames = 0;
  std::int64_t since_ns = 0;
  double shown = 0.0;
};

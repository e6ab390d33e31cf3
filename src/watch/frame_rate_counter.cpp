/*
 * Counts frames until a span has passed, then updates the rate and starts again.
 */
#include "watch/frame_rate_counter.h"

namespace {

constexpr std::int64_t span_ns = 500'000'000;

}  // namespace

void frame_rate_counter::count(std::int64_t now_ns) {
  ++frames;
  if (since_ns == 0) since_ns = now_ns;
  if (now_ns - since_ns < span_ns) return;
  // 30 frames in 500,000,000 ns give 60.
  shown = frames * 1e9 / static_cast<double>(now_ns - since_ns);
  frames = 0;
  since_ns = now_ns;
}

#pragma once
// Reading frames back from the window's framebuffer through two pixel
// buffer objects: the read of frame k is queued while frame k - 1, read
// the frame before, is copied out, so the GPU's transfer overlaps the
// drawing of the next frame. Needs the current GL context.

#include <cstdint>
#include <vector>

class frame_reader {
public:
  frame_reader() = default;
  ~frame_reader();
  frame_reader(const frame_reader&) = delete;
  frame_reader& operator=(const frame_reader&) = delete;

  bool open(std::int32_t width, std::int32_t height);
  // Queues the read of the back buffer of framebuffer 0 (BGRA, bottom row
  // first).
  void queue_read();
  // Reads are queued two deep; the older one must be taken before a third.
  bool full() const { return queued_ - taken_ >= buffer_count; }
  bool pending() const { return queued_ > taken_; }
  // Copies the oldest queued frame into `pixels`.
  bool take(std::vector<std::uint8_t>& pixels);
  std::size_t frame_bytes() const { return frame_bytes_; }

private:
  static constexpr unsigned buffer_count = 2;
  unsigned buffers_[buffer_count] = {0, 0};
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t frame_bytes_ = 0;
  std::uint64_t queued_ = 0;
  std::uint64_t taken_ = 0;
};

#pragma once
// The encoder on a thread of its own: frames read back are handed over
// through a short queue, so that drawing the next frames and encoding the
// last ones go on side by side. The queue is bounded: a slow encoder holds
// the drawing back instead of filling memory.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class media_writer;

class encoder_thread {
public:
  explicit encoder_thread(media_writer& writer);
  ~encoder_thread();
  encoder_thread(const encoder_thread&) = delete;
  encoder_thread& operator=(const encoder_thread&) = delete;

  void start();
  // Hands a frame over (the vector is emptied and may be reused); false once
  // the writer has failed.
  bool push(std::vector<std::uint8_t>& pixels);
  // Waits until every frame handed over is written, then stops the thread.
  // False if any frame failed.
  bool finish();
  bool failed();

private:
  void work();

  static constexpr std::size_t queue_limit = 4;
  media_writer& writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool closing_ = false;
  bool failed_ = false;
  std::thread thread_;
};

#include "capture/encoder_thread.h"

#include <utility>

#include "capture/media_writer.h"
#include "capture/thread_priority.h"

encoder_thread::encoder_thread(media_writer& writer)
    : writer_(writer), slots_(static_cast<std::size_t>(writer.lanes()) + queue_limit) {}

encoder_thread::~encoder_thread() { finish(); }

void encoder_thread::start() {
  for (int lane = 0; lane < writer_.lanes(); ++lane) threads_.emplace_back([this, lane] { work(lane); });
}

bool encoder_thread::push(std::vector<std::uint8_t>& pixels) {
  std::unique_lock<std::mutex> lock(mutex_);
  const int spare = writer_.spare_lane();
  while (pushed_ - written_ >= slots_.size() && !failed_) {
    if (spare >= 0 && taken_ < pushed_) {
      encode_next(lock, spare);
    } else {
      changed_.wait(lock);
    }
  }
  if (failed_) return false;
  // The slot's buffer, from a frame already written, goes back to the
  // caller: frames cost no allocation once the slots have gone round.
  slot& next = slot_of(pushed_++);
  next.pixels.swap(pixels);
  next.done = false;
  changed_.notify_all();
  return true;
}

bool encoder_thread::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
  return !failed();
}

bool encoder_thread::failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void encoder_thread::work(int lane) {
  // A video's one lane stays as it is: nothing could lend it a hand.
  if (writer_.spare_lane() >= 0) run_below_normal_priority();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return taken_ < pushed_ || closing_ || failed_; });
    if (failed_ || taken_ == pushed_) return;
    encode_next(lock, lane);
  }
}

void encoder_thread::encode_next(std::unique_lock<std::mutex>& lock, int lane) {
  slot& frame = slot_of(taken_++);
  lock.unlock();
  // The slot stays this lane's until it is written: a frame is reused
  // only after it has been written.
  frame.encoded_ok = writer_.encode_frame(lane, frame.pixels.data(), frame.encoded);
  lock.lock();
  frame.done = true;
  write_ready(lock);
}

void encoder_thread::write_ready(std::unique_lock<std::mutex>& lock) {
  while (!writing_ && !failed_ && written_ < pushed_ && slot_of(written_).done) {
    slot& frame = slot_of(written_);
    writing_ = true;
    lock.unlock();
    const bool ok = frame.encoded_ok && writer_.write_encoded(frame.encoded);
    lock.lock();
    writing_ = false;
    if (ok) {
      frame.done = false;
      ++written_;
    } else {
      failed_ = true;
    }
  }
  changed_.notify_all();
}

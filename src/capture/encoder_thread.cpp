#include "capture/encoder_thread.h"

#include <utility>

#include "capture/media_writer.h"

encoder_thread::encoder_thread(media_writer& writer) : writer_(writer) {}

encoder_thread::~encoder_thread() { finish(); }

void encoder_thread::start() { thread_ = std::thread([this] { work(); }); }

bool encoder_thread::push(std::vector<std::uint8_t>& pixels) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < queue_limit || failed_; });
  if (failed_) return false;
  queue_.push_back(std::move(pixels));
  // Buffers come back from the encoder, so frames cost no allocation.
  if (!spare_.empty()) {
    pixels = std::move(spare_.back());
    spare_.pop_back();
  } else {
    pixels.clear();
  }
  changed_.notify_all();
  return true;
}

bool encoder_thread::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return !failed();
}

bool encoder_thread::failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void encoder_thread::work() {
  for (;;) {
    std::vector<std::uint8_t> frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    const bool ok = writer_.write_frame(frame.data());
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(frame));
    if (!ok) {
      failed_ = true;
      queue_.clear();
    }
    changed_.notify_all();
    if (!ok) return;
  }
}

#pragma once
// The encoder on threads of its own: frames read back are handed over
// through a short queue, so that drawing the next frames and encoding the
// last ones go on side by side. The writer's lanes encode that many frames
// at once (one for a video, several for a PNG sequence); whatever lane
// finishes, frames are written in the order they came. The frames in
// flight, queued, being encoded or waiting for an earlier one to be
// written, are bounded: a slow encoder holds the drawing back instead of
// filling memory, however long the capture.
//
// A PNG sequence's lanes run below normal priority, so that they take only the cores
// the drawing leaves idle: a software rasteriser draws each frame on every
// core and waits for the slowest, and a lane that holds one of them stalls
// the whole frame. So that a machine busy with other work cannot starve
// them, the thread that hands frames over encodes the oldest waiting one
// itself, at its own priority, whenever it would wait for a free slot.

#include <condition_variable>
#include <cstdint>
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
  // Hands a frame over (the vector gets a buffer back, to be reused); false
  // once the writer has failed.
  bool push(std::vector<std::uint8_t>& pixels);
  // Waits until every frame handed over is written, then stops the threads.
  // False if any frame failed.
  bool finish();
  bool failed();

private:
  struct slot {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> encoded;
    bool encoded_ok = false;
    bool done = false;
  };
  void work(int lane);
  // Takes the oldest frame no lane has begun and encodes it on `lane`;
  // called, and returns, with the lock held.
  void encode_next(std::unique_lock<std::mutex>& lock, int lane);
  // Writes, in order, the frames whose turn has come; called with the lock
  // held, by the lane that finished a frame. One lane writes at a time.
  void write_ready(std::unique_lock<std::mutex>& lock);
  slot& slot_of(std::uint64_t frame) { return slots_[frame % slots_.size()]; }

  // Beyond one frame per lane: the drawing runs ahead by this many.
  static constexpr std::size_t queue_limit = 4;
  media_writer& writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<slot> slots_;
  std::uint64_t pushed_ = 0;   // frames handed over
  std::uint64_t taken_ = 0;    // frames a lane has begun
  std::uint64_t written_ = 0;  // frames written
  bool writing_ = false;
  bool closing_ = false;
  bool failed_ = false;
  std::vector<std::thread> threads_;
};

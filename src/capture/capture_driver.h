#pragma once
// The capture's driver of the demo engine: the clock is a fixed step
// (frame k at from + k / fps, however long a frame takes to draw), the
// window is a hidden one of the capture's size, and every error box
// becomes a line on standard error.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "capture/capture_options.h"

class demo_engine;
class encoder_thread;
class frame_reader;

enum class capture_status { done = 0, failed = 1, usage = 2 };

class capture_driver {
public:
  explicit capture_driver(capture_options options);
  // Writes the whole capture, or nothing: on any failure the reason is one
  // line on standard error and no output file is left.
  capture_status run();

  // Frames read back (BGRA, bottom row first) go to `sink` on the drawing
  // thread instead of the encoder, and no file is written: for measuring
  // the drawing apart from the encoding. The sink returns false to stop.
  using frame_sink = std::function<bool(std::vector<std::uint8_t>& pixels)>;
  void set_frame_sink(frame_sink sink) { sink_ = std::move(sink); }

private:
  bool draw_frames(demo_engine& engine, frame_reader& reader, encoder_thread& encoder,
                   std::int64_t total);

  capture_options options_;
  frame_sink sink_;
};

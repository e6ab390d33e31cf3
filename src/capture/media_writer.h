#pragma once
// The video file through FFmpeg's libraries: H.264 and AAC (.mp4, .mkv,
// .mov), VP9 and Opus (.webm), or a PNG sequence. Frames come in as the GPU
// reads them back (BGRA, bottom row first); the soundtrack is encoded
// alongside them so that the streams interleave.
//
// A frame goes through two steps: it is encoded, on any of lanes() threads
// at once, then written, one frame at a time in frame order. A video's
// encoder carries state from frame to frame, so it has one lane and does
// all its work in the first step; each PNG is a file of its own,
// compressed on one of several lanes and written as the next file of the
// sequence; its frames have one lane more, the spare lane, for the thread
// that hands them over while it would otherwise wait for a free slot.
//
// Settings fixed for repeatable output: a fixed encoder thread count (never
// the machine's core count), x264's default deterministic mode, the
// "medium" preset, bit-exact flags on the muxer and the encoders (no
// library version strings), and no option that reads the wall clock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_output.h"

class soundtrack;
struct media_state;

struct media_settings {
  output_kind kind = output_kind::h264_aac;
  std::string path;    // where to write (the temporary name)
  std::string format;  // the container, read from the final name
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t fps = 60;
  std::int32_t crf = 18;
  std::int32_t png_lanes = 1;  // PNG frames compressed at once
};

class media_writer {
public:
  media_writer();
  ~media_writer();
  media_writer(const media_writer&) = delete;
  media_writer& operator=(const media_writer&) = delete;

  // `music` may be null or empty: no audio stream then. It must outlive
  // the writer.
  bool open(const media_settings& settings, const soundtrack* music);
  // Both steps at once, on lane 0.
  bool write_frame(const std::uint8_t* bgra_bottom_up);
  int lanes() const;
  // The lane beyond lanes() that frames independent of each other have, or
  // -1 (a video).
  int spare_lane() const;
  // Never two frames on one lane at once; `encoded` is what write_encoded()
  // takes (left empty for a video, whose frame is already written).
  bool encode_frame(int lane, const std::uint8_t* bgra_bottom_up, std::vector<std::uint8_t>& encoded);
  bool write_encoded(const std::vector<std::uint8_t>& encoded);
  // Flushes the encoders and closes the file; false if anything failed.
  bool finish();
  const std::string& error() const;
  // "h264/aac" and the like.
  std::string codecs() const;

private:
  std::unique_ptr<media_state> st;
};

#include "capture/png_encoder.h"

#include <cstddef>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "capture/capture_texts.h"

namespace {

// Measured on rendered frames at 640x360 (a smooth gradient, a detailed
// noise field and the showcase's scenes), against stb_image_write's files
// of the same frames: every row filtered by the row above it and deflated
// at zlib's level 2 gives files 17 % to 37 % smaller than those, in a
// quarter to half the time of no filter at the default level (what the
// encoder does unless told). Choosing the filter row by row ("mixed")
// gave files within 1 % (smaller on the gradient, larger on the scenes)
// at up to four times the cost, and higher levels cost more than they
// saved.
constexpr const char* row_filter = "up";
constexpr int deflate_level = 2;

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct png_encoder_state {
  std::string error;
  AVCodecContext* codec = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::int64_t next_pts = 0;

  ~png_encoder_state() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&codec);
  }

  bool fail(const std::string& what, int code) {
    if (error.empty()) error = std::string(capture_texts::encoder_failed) + what + (code < 0 ? ": " + av_text(code) : "");
    return false;
  }
};

png_encoder::png_encoder() : st(new png_encoder_state) {}
png_encoder::~png_encoder() = default;

const std::string& png_encoder::error() const { return st->error; }

bool png_encoder::open(std::int32_t width, std::int32_t height) {
  const AVCodec* codec = avcodec_find_encoder_by_name("png");
  if (codec == nullptr) {
    st->error = std::string(capture_texts::encoder_missing) + "png";
    return false;
  }
  st->codec = avcodec_alloc_context3(codec);
  st->picture = av_frame_alloc();
  st->packet = av_packet_alloc();
  if (st->codec == nullptr || st->picture == nullptr || st->packet == nullptr) return st->fail("png", AVERROR(ENOMEM));
  AVCodecContext& c = *st->codec;
  c.width = width;
  c.height = height;
  c.pix_fmt = AV_PIX_FMT_RGB24;
  c.time_base = AVRational{1, 1};
  // One thread each: the frames, not the rows of one, are what run side
  // by side.
  c.thread_count = 1;
  c.compression_level = deflate_level;
  c.flags |= AV_CODEC_FLAG_BITEXACT;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "pred", row_filter, 0);
  const int result = avcodec_open2(&c, codec, &options);
  av_dict_free(&options);
  if (result < 0) return st->fail("png", result);
  st->picture->format = c.pix_fmt;
  st->picture->width = width;
  st->picture->height = height;
  if (av_frame_get_buffer(st->picture, 0) < 0) return st->fail("png", AVERROR(ENOMEM));
  st->scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, c.pix_fmt,
                              SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  if (st->scaler == nullptr) return st->fail("swscale", 0);
  return true;
}

bool png_encoder::encode(const std::uint8_t* bgra_bottom_up, std::vector<std::uint8_t>& png) {
  if (st->scaler == nullptr) return false;
  AVCodecContext& c = *st->codec;
  if (av_frame_make_writable(st->picture) < 0) return st->fail("png", AVERROR(ENOMEM));
  // GL reads rows bottom up: start at the last row and walk backwards.
  const int stride = c.width * 4;
  const std::uint8_t* source[1] = {bgra_bottom_up + static_cast<std::ptrdiff_t>(stride) * (c.height - 1)};
  const int source_stride[1] = {-stride};
  sws_scale(st->scaler, source, source_stride, 0, c.height, st->picture->data, st->picture->linesize);
  st->picture->pts = st->next_pts++;
  int result = avcodec_send_frame(&c, st->picture);
  if (result < 0) return st->fail("png", result);
  result = avcodec_receive_packet(&c, st->packet);
  if (result < 0) return st->fail("png", result);
  png.assign(st->packet->data, st->packet->data + st->packet->size);
  av_packet_unref(st->packet);
  return true;
}

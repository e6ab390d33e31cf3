/*
 * Decodes a media file with FFmpeg into a decoded_media. decode_media hands the result by
 * reference to a media_reader, whose read() opens the container, copies the stream parameters and
 * sends each packet through drain() to the decoder of its stream. From there keep_picture()
 * appends an RGB24 picture and its time, and keep_sound() appends the first channel's samples. The
 * decoded_media methods only do arithmetic on those stored vectors, so they can be called in any
 * order.
 */
#include "capture/media_probe.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace capture_test {

namespace {

// The free functions null the pointer they are given. Here that is the parameter's copy, which is
// enough because unique_ptr does not use the old pointer again.
struct format_closer {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct codec_closer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct frame_closer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct packet_closer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Returns null when the decoder cannot be opened, also when no decoder knows the codec id. The
// context is freed on that path by its unique_ptr.
std::unique_ptr<AVCodecContext, codec_closer> open_decoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, codec_closer> context(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(context.get(), stream->codecpar);
  // The unit of the packets' timestamps; audio decoders need it to move a frame's time when they
  // drop priming samples.
  context->pkt_timebase = stream->time_base;
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

class media_reader {
public:
  media_reader(decoded_media& out) : out_(out) {}

  bool read(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return false;
    // Ownership starts only after a successful open, since avformat_open_input frees the context
    // itself when it fails.
    format_.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return false;
    // A negative index means there is no such stream: fatal for video, allowed for audio.
    video_index_ = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audio_index_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video_index_ < 0) return false;
    video_stream_ = raw->streams[video_index_];
    video_ = open_decoder(video_stream_);
    if (!video_) return false;
    const AVCodecParameters& v = *video_stream_->codecpar;
    out_.video_codec = avcodec_get_name(v.codec_id);
    out_.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(v.format));
    out_.width = v.width;
    out_.height = v.height;
    out_.frame_rate = av_q2d(video_stream_->avg_frame_rate);
    out_.bt709 = v.color_primaries == AVCOL_PRI_BT709 && v.color_trc == AVCOL_TRC_BT709 &&
                 v.color_space == AVCOL_SPC_BT709;
    out_.studio_range = v.color_range == AVCOL_RANGE_MPEG;
    if (audio_index_ >= 0) {
      audio_stream_ = raw->streams[audio_index_];
      audio_ = open_decoder(audio_stream_);
      if (!audio_) return false;
      out_.audio_codec = avcodec_get_name(audio_stream_->codecpar->codec_id);
      out_.sample_rate = audio_stream_->codecpar->sample_rate;
      out_.channels = audio_stream_->codecpar->ch_layout.nb_channels;
    }
    std::unique_ptr<AVPacket, packet_closer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, frame_closer> frame(av_frame_alloc());
    frame_ = frame.get();
    while (av_read_frame(raw, packet.get()) >= 0) {
      if (packet->stream_index == video_index_) drain(video_.get(), packet.get());
      // Without audio the index is negative and matches no packet, so drain() is not given a null
      // context.
      if (packet->stream_index == audio_index_) drain(audio_.get(), packet.get());
      av_packet_unref(packet.get());
    }
    // A null packet flushes the decoder. Frames it held back for reordering come out only now, and
    // without this the last ones would be missing.
    drain(video_.get(), nullptr);
    if (audio_) drain(audio_.get(), nullptr);
    sws_freeContext(scaler_);
    return true;
  }

private:
  // One packet can give no frame, one or several, so frames are taken until the decoder wants more
  // input or reports its end. A packet it refuses is skipped.
  void drain(AVCodecContext* context, const AVPacket* packet) {
    if (avcodec_send_packet(context, packet) < 0) return;
    while (avcodec_receive_frame(context, frame_) >= 0) {
      if (context == video_.get()) {
        keep_picture();
      } else {
        keep_sound();
      }
      av_frame_unref(frame_);
    }
  }

  void keep_picture() {
    const int w = frame_->width;
    const int h = frame_->height;
    // The scaler is reused while size and format stay the same and rebuilt when a frame changes
    // them.
    scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h,
                                   AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    const int range = frame_->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (frame_->format != AV_PIX_FMT_RGB24 && frame_->format != AV_PIX_FMT_RGBA) {
      // YUV is read with the BT.709 matrix whatever the stream's tags say, and widened to full
      // range: limited luma 16 becomes 0 and 235 becomes 255. 1 << 16 is 1.0 in fixed point,
      // leaving contrast and saturation alone.
      sws_setColorspaceDetails(scaler_, bt709, range, bt709, 1, 0, 1 << 16, 1 << 16);
    }
    // Rows are packed without padding, which the offset in decoded_media::pixel() relies on.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    std::uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {w * 3};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, h, planes, strides);
    out_.frames.push_back(std::move(rgb));
    const std::int64_t pts = frame_->best_effort_timestamp;
    out_.frame_times.push_back(pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(video_stream_->time_base));
  }

  void keep_sound() {
    if (out_.audio.empty()) {
      const std::int64_t pts = frame_->best_effort_timestamp;
      out_.audio_start = pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(audio_stream_->time_base);
    }
    const auto format = static_cast<AVSampleFormat>(frame_->format);
    const int channels = frame_->ch_layout.nb_channels;
    // Planar formats hold the first channel alone in data[0], hence index i; interleaved ones step
    // over the other channels. A format not listed adds zeros, so the sample count still holds.
    for (int i = 0; i < frame_->nb_samples; ++i) {
      float value = 0.0f;
      if (format == AV_SAMPLE_FMT_FLTP) {
        value = reinterpret_cast<const float*>(frame_->data[0])[i];
      } else if (format == AV_SAMPLE_FMT_FLT) {
        value = reinterpret_cast<const float*>(frame_->data[0])[i * channels];
      } else if (format == AV_SAMPLE_FMT_S16) {
        value = reinterpret_cast<const std::int16_t*>(frame_->data[0])[i * channels] / 32768.0f;
      } else if (format == AV_SAMPLE_FMT_S16P) {
        value = reinterpret_cast<const std::int16_t*>(frame_->data[0])[i] / 32768.0f;
      }
      out_.audio.push_back(value);
    }
  }

  decoded_media& out_;
  // Declared before the decoders and so destroyed after them. It also owns the two streams pointed
  // to below.
  std::unique_ptr<AVFormatContext, format_closer> format_;
  std::unique_ptr<AVCodecContext, codec_closer> video_;
  std::unique_ptr<AVCodecContext, codec_closer> audio_;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  int video_index_ = -1;
  int audio_index_ = -1;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
};

}  // namespace

rgb_pixel decoded_media::pixel(std::size_t frame, int x, int y) const {
  // In a picture 64 wide, (32, 24) is byte (24 * 64 + 32) * 3 = 4704. A bad frame index throws; x
  // and y are not checked.
  const std::uint8_t* p = frames.at(frame).data() + (static_cast<std::size_t>(y) * width + x) * 3;
  return rgb_pixel{p[0], p[1], p[2]};
}

double decoded_media::video_seconds() const {
  return frame_rate > 0.0 ? static_cast<double>(frames.size()) / frame_rate : 0.0;
}

double decoded_media::audio_seconds() const {
  return sample_rate > 0 ? static_cast<double>(audio.size()) / sample_rate : 0.0;
}

double decoded_media::on_video_clock(double seconds) const {
  // With audio_start at -0.02 and the first frame at 0, second 1.0 of the audio is 0.98 on this
  // clock.
  return audio_start + seconds - (frame_times.empty() ? 0.0 : frame_times.front());
}

double decoded_media::audio_end() const { return on_video_clock(audio_seconds()); }

std::vector<std::uint64_t> decoded_media::frame_hashes() const {
  std::vector<std::uint64_t> hashes;
  for (const std::vector<std::uint8_t>& frame : frames) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (std::uint8_t byte : frame) hash = (hash ^ byte) * 1099511628211ull;
    hashes.push_back(hash);
  }
  return hashes;
}

decoded_media decode_media(const std::string& path) {
  decoded_media media;
  media_reader reader(media);
  media.ok = reader.read(path);
  return media;
}

std::vector<double> onsets(const std::vector<float>& samples, int rate, float threshold, double gap) {
  std::vector<double> times;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) <= threshold) continue;
    const double t = static_cast<double>(i) / rate;
    // The gap counts from the last onset kept, not the last loud sample, so a long tone is listed
    // again after each gap: ten loud samples at rate 10 with gap 0.5 give 0.0 and 0.5.
    if (times.empty() || t - times.back() >= gap) times.push_back(t);
  }
  return times;
}

}  // namespace capture_test

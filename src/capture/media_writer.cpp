/*
 * Turns bottom-up BGRA frames and an optional soundtrack into a video file through FFmpeg, or into
 * numbered PNG files. After open(), each frame passes through encode_frame() and then
 * write_encoded(), and finish() ends the output. For a video the first call does the whole work,
 * from colour conversion to muxing with the sound beside it, and the second has nothing left to
 * do. For a PNG sequence the first only compresses into memory, so several lanes can run at once,
 * while the second numbers and writes the files and must be called in frame order by one thread at
 * a time. The shared state keeps the text of the first failure.
 */
#include "capture/media_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "capture/capture_texts.h"
#include "capture/png_encoder.h"
#include "capture/soundtrack.h"
#include "capture/utf8_files.h"

namespace {

// Fixed, so that the same capture gives the same bits on any machine.
constexpr int video_threads = 2;
constexpr const char* x264_preset = "medium";
constexpr std::int64_t aac_bit_rate = 192000;
constexpr std::int64_t opus_bit_rate = 160000;
// Opus does not list 44100 Hz, for example, so music at that rate is resampled to this one.
constexpr int fallback_rate = 48000;

// av_strerror fills the buffer with a generic message even for a code it does not know, so the
// text is usable either way.
std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The FFmpeg free functions take the address of a pointer and null it; here and in the two
// deleters below, that is the parameter's own copy.
struct codec_context_deleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct frame_deleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct packet_deleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using codec_context_ptr = std::unique_ptr<AVCodecContext, codec_context_deleter>;
using frame_ptr = std::unique_ptr<AVFrame, frame_deleter>;
using packet_ptr = std::unique_ptr<AVPacket, packet_deleter>;

// The rate the codec takes nearest to the music's own: the music's when
// the codec lists it (or lists none), else 48 kHz.
int codec_rate(const AVCodec* codec, int music_rate) {
  if (codec->supported_samplerates == nullptr) return music_rate;
  for (const int* rate = codec->supported_samplerates; *rate != 0; ++rate) {
    if (*rate == music_rate) return music_rate;
  }
  return fallback_rate;
}

// Prefers float, planar or interleaved, whichever the codec lists first, because the music arrives
// as float and then needs no change of sample type. A codec without a list gets planar float; one
// that lists no float format gets its first entry, and the resampler converts.
AVSampleFormat codec_sample_format(const AVCodec* codec) {
  if (codec->sample_fmts == nullptr) return AV_SAMPLE_FMT_FLTP;
  for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
    if (*format == AV_SAMPLE_FMT_FLTP || *format == AV_SAMPLE_FMT_FLT) return *format;
  }
  return codec->sample_fmts[0];
}

}  // namespace

// What one output owns between open() and destruction. The two streams belong to the format
// context and are freed with it; the format context and the scaler are raw pointers that the
// destructor releases.
struct media_state {
  media_settings settings;
  std::string error;
  AVFormatContext* format = nullptr;
  bool file_open = false;
  bool header_written = false;
  codec_context_ptr video;
  AVStream* video_stream = nullptr;
  frame_ptr picture;
  SwsContext* scaler = nullptr;
  // Counts in frames, since the video time base is 1/fps.
  std::int64_t next_video_pts = 0;

  codec_context_ptr audio;
  AVStream* audio_stream = nullptr;
  frame_ptr sound;
  // The music within the span in the codec's format, rate and channel
  // layout, one buffer per plane; the span's samples past music_samples are
  // silence.
  std::vector<std::vector<std::uint8_t>> audio_planes;
  // These three count samples per channel at the codec's rate: how much converted music there is,
  // how long the whole track is, and where the next audio frame starts. music_samples never
  // exceeds audio_samples.
  std::int64_t music_samples = 0;
  std::int64_t audio_samples = 0;
  std::int64_t next_audio_pts = 0;
  packet_ptr packet;

  // A PNG sequence: one encoder per lane, and the number of the next file.
  std::vector<std::unique_ptr<png_encoder>> png_encoders;
  std::int64_t next_png_number = 1;
  // Set only once the encoders are open; from then on it selects the PNG path in the writer's
  // methods.
  bool png_open = false;
  // Lanes that fail together report one reason: the first.
  std::mutex error_mutex;

  // Also runs after a failed or abandoned capture. The file is closed first because
  // avformat_free_context does not close it, and no trailer is written here.
  ~media_state() {
    sws_freeContext(scaler);
    if (format != nullptr) {
      if (file_open) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Keeps the first reason, since later failures tend to follow from it, and returns false so that
  // callers can return its result directly. It takes no lock: code that lanes may run at the same
  // time must hold error_mutex.
  bool fail(const std::string& text) {
    if (error.empty()) error = text;
    return false;
  }
  bool fail(const std::string& what, int code) { return fail(what + ": " + av_text(code)); }

  bool open_video();
  bool open_png_encoders();
  bool open_audio(const soundtrack& music);
  bool convert_soundtrack(const soundtrack& music);
  bool write_video_frame(const std::uint8_t* bgra_bottom_up);
  bool send(AVCodecContext* context, AVStream* stream, const AVFrame* frame);
  bool write_audio_until(std::int64_t end_sample);
};

media_writer::media_writer() : st(new media_state) {}
media_writer::~media_writer() = default;

const std::string& media_writer::error() const { return st->error; }

// Names the codecs, not the encoders: libx264 with AAC gives "h264/aac", and a video without music
// just "h264".
std::string media_writer::codecs() const {
  if (st->settings.kind == output_kind::png_sequence) return "png";
  std::string names = st->video ? avcodec_get_name(st->video->codec_id) : "";
  if (st->audio) names += std::string("/") + avcodec_get_name(st->audio->codec_id);
  return names;
}

// Streams must exist before the header is written, so the encoders come first; the file is opened
// after them, so that a missing encoder leaves no file behind. What a failed step has already made
// stays in the state until the destructor frees it.
bool media_writer::open(const media_settings& settings, const soundtrack* music) {
  // The encoders' statistics would bury the capture's own lines; their
  // errors still reach standard error.
  av_log_set_level(AV_LOG_ERROR);
  st->settings = settings;
  if (settings.kind == output_kind::png_sequence) return st->open_png_encoders();
  int result = avformat_alloc_output_context2(&st->format, nullptr, nullptr, settings.format.c_str());
  if (result < 0 || st->format == nullptr) return st->fail(settings.format, result);
  // Keeps the library's version and similar varying data out of the container, so that equal
  // captures give equal files.
  st->format->flags |= AVFMT_FLAG_BITEXACT;
  if (!st->open_video()) return false;
  // Without music no audio stream is made, and audio stays null, which the later steps test.
  if (music != nullptr && !music->empty() && !st->open_audio(*music)) return false;
  // One packet serves both streams; send() refills it for each packet.
  st->packet.reset(av_packet_alloc());
  AVDictionary* options = nullptr;
  result = avio_open(&st->format->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return st->fail(capture_texts::cannot_write + settings.path, result);
  st->file_open = true;
  result = avformat_write_header(st->format, &options);
  av_dict_free(&options);
  if (result < 0) return st->fail(capture_texts::cannot_write + settings.path, result);
  st->header_written = true;
  return true;
}

bool media_state::open_png_encoders() {
  const int lanes = std::max(settings.png_lanes, 1);
  // The bound is inclusive on purpose: one encoder more than the lanes is opened, for the thread
  // that hands frames over. With png_lanes 4 there are five, 0 to 3 for the lanes and 4 the spare.
  for (int lane = 0; lane <= lanes; ++lane) {
    png_encoders.push_back(std::make_unique<png_encoder>());
    if (!png_encoders.back()->open(settings.width, settings.height)) return fail(png_encoders.back()->error());
  }
  png_open = true;
  return true;
}

bool media_state::open_video() {
  const char* encoder_name = settings.kind == output_kind::h264_aac ? "libx264" : "libvpx-vp9";
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder_name);
  if (codec == nullptr) return fail(std::string(capture_texts::encoder_missing) + encoder_name);
  video.reset(avcodec_alloc_context3(codec));
  video_stream = avformat_new_stream(format, nullptr);
  if (!video || video_stream == nullptr) return fail(capture_texts::encoder_failed, AVERROR(ENOMEM));
  AVCodecContext& v = *video;
  v.width = settings.width;
  v.height = settings.height;
  // One tick is one frame, so a picture's timestamp is simply its number.
  v.time_base = AVRational{1, settings.fps};
  v.framerate = AVRational{settings.fps, 1};
  v.thread_count = video_threads;
  v.flags |= AV_CODEC_FLAG_BITEXACT;
  // Containers such as MP4 keep the codec's parameters in their own header rather than in the
  // stream; the flag has to be set before the encoder is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // Studio-range BT.709, what players assume for HD video.
  v.pix_fmt = AV_PIX_FMT_YUV420P;
  v.color_range = AVCOL_RANGE_MPEG;
  v.color_primaries = AVCOL_PRI_BT709;
  v.color_trc = AVCOL_TRC_BT709;
  v.colorspace = AVCOL_SPC_BT709;
  av_dict_set_int(&options, "crf", settings.crf, 0);
  if (settings.kind == output_kind::h264_aac) {
    av_dict_set(&options, "preset", x264_preset, 0);
  } else {
    // Constant quality: VP9 reads crf only with no target bit rate.
    v.bit_rate = 0;
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "4", 0);
    av_dict_set(&options, "row-mt", "0", 0);
  }
  // The encoder removes the options it recognises and leaves the rest in the dictionary, which is
  // therefore freed before the result is checked.
  const int result = avcodec_open2(&v, codec, &options);
  av_dict_free(&options);
  if (result < 0) return fail(std::string(capture_texts::encoder_failed) + encoder_name, result);
  // Only after opening does the context hold the final parameters, including the global header the
  // muxer needs.
  avcodec_parameters_from_context(video_stream->codecpar, &v);
  video_stream->time_base = v.time_base;
  video_stream->avg_frame_rate = v.framerate;

  picture.reset(av_frame_alloc());
  picture->format = v.pix_fmt;
  picture->width = v.width;
  picture->height = v.height;
  if (av_frame_get_buffer(picture.get(), 0) < 0) return fail(capture_texts::encoder_failed, AVERROR(ENOMEM));
  // Input and output sizes are equal, so this only converts colours and reduces the chroma to
  // 4:2:0.
  scaler = sws_getContext(v.width, v.height, AV_PIX_FMT_BGRA, v.width, v.height, v.pix_fmt,
                          SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                          nullptr);
  if (scaler == nullptr) return fail(std::string(capture_texts::encoder_failed) + "swscale");
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Full-range input, studio-range output: black 0 becomes luma 16 and white 255 becomes 235.
  // Brightness 0 and contrast and saturation 1.0, in 16.16 fixed point, change nothing else.
  // Without this call swscale would use its default matrix, at odds with the BT.709 tags set
  // above.
  sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  return true;
}

bool media_state::open_audio(const soundtrack& music) {
  const bool opus = settings.kind == output_kind::vp9_opus;
  // Opus is asked for by name because FFmpeg also has an encoder of its own for it; for AAC the
  // library's default encoder is taken.
  const AVCodec* codec = opus ? avcodec_find_encoder_by_name("libopus") : avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return fail(std::string(capture_texts::encoder_missing) + (opus ? "libopus" : "aac"));
  audio.reset(avcodec_alloc_context3(codec));
  audio_stream = avformat_new_stream(format, nullptr);
  if (!audio || audio_stream == nullptr) return fail(capture_texts::encoder_failed, AVERROR(ENOMEM));
  AVCodecContext& a = *audio;
  a.sample_rate = codec_rate(codec, music.rate());
  a.sample_fmt = codec_sample_format(codec);
  // More than two channels are folded down to stereo, which every codec
  // and player takes.
  av_channel_layout_default(&a.ch_layout, std::min(music.channels(), 2));
  a.bit_rate = opus ? opus_bit_rate : aac_bit_rate;
  // One tick is one sample, so audio timestamps are sample positions.
  a.time_base = AVRational{1, a.sample_rate};
  a.thread_count = 1;
  a.flags |= AV_CODEC_FLAG_BITEXACT;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int result = avcodec_open2(&a, codec, nullptr);
  if (result < 0) return fail(std::string(capture_texts::encoder_failed) + codec->name, result);
  avcodec_parameters_from_context(audio_stream->codecpar, &a);
  audio_stream->time_base = a.time_base;
  return convert_soundtrack(music);
}

// The music is converted at once, in blocks, and the resampler drained at
// its end; the silence after it is produced frame by frame as the encoder
// takes it, so the buffers grow with the music, never with the span.
bool media_state::convert_soundtrack(const soundtrack& music) {
  AVCodecContext& a = *audio;
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, music.channels());
  SwrContext* resampler = nullptr;
  int result = swr_alloc_set_opts2(&resampler, &a.ch_layout, a.sample_fmt, a.sample_rate, &in_layout,
                                   AV_SAMPLE_FMT_FLT, music.rate(), 0, nullptr);
  av_channel_layout_uninit(&in_layout);
  if (result >= 0) result = swr_init(resampler);
  if (result < 0) {
    swr_free(&resampler);
    return fail(std::string(capture_texts::encoder_failed) + "swresample", result);
  }
  // The track's full length, silence included; the buffers below are sized by the music alone. For
  // example, 441000 frames at 44100 Hz become 480000 at 48 kHz.
  audio_samples = av_rescale(music.frames(), a.sample_rate, music.rate());
  // Planar formats have one buffer per channel, interleaved ones a single buffer. Stereo planar
  // float gives two planes of 4 bytes per sample, stereo interleaved float one plane of 8.
  const int planes = av_sample_fmt_is_planar(a.sample_fmt) ? a.ch_layout.nb_channels : 1;
  const int plane_bytes_per_sample = av_get_bytes_per_sample(a.sample_fmt) *
                                     (planes == 1 ? a.ch_layout.nb_channels : 1);
  // Room for the resampler's tail as well.
  const std::int64_t capacity = av_rescale(music.music_frames(), a.sample_rate, music.rate()) + 4096;
  audio_planes.assign(static_cast<std::size_t>(planes),
                      std::vector<std::uint8_t>(static_cast<std::size_t>(capacity * plane_bytes_per_sample)));
  std::int64_t converted = 0;
  std::int64_t consumed = 0;
  const auto input_channels = static_cast<std::int64_t>(music.channels());
  // One block past the music's end drains the resampler.
  for (bool draining = false; !draining && result >= 0;) {
    // At most 65536 frames a turn: music of 100000 frames goes in as 65536, 34464 and then 0, and
    // that empty block starts the drain.
    const int block = static_cast<int>(std::min<std::int64_t>(music.music_frames() - consumed, 1 << 16));
    draining = block == 0;
    std::vector<std::uint8_t*> out(audio_planes.size());
    for (std::size_t p = 0; p < out.size(); ++p) {
      out[p] = audio_planes[p].data() + converted * plane_bytes_per_sample;
    }
    const auto* in = reinterpret_cast<const std::uint8_t*>(music.samples().data() + consumed * input_channels);
    const int room = static_cast<int>(std::min<std::int64_t>(capacity - converted, 1 << 30));
    // A null input tells the resampler to give up what it still holds. The result is the number of
    // samples written per channel, or a negative error that ends the loop.
    result = swr_convert(resampler, out.data(), room, draining ? nullptr : &in, block);
    if (result >= 0) converted += result;
    consumed += block;
  }
  swr_free(&resampler);
  if (result < 0) return fail(std::string(capture_texts::encoder_failed) + "swresample", result);
  // What the resampler gave short of the exact length is silent, as is
  // everything past it.
  music_samples = std::min(converted, audio_samples);
  sound.reset(av_frame_alloc());
  return true;
}

// The spare encoder is not counted, so a caller starts one thread per lane and keeps the index
// lanes() for itself. A video has one lane and no spare, shown by -1.
int media_writer::lanes() const { return st->png_open ? static_cast<int>(st->png_encoders.size()) - 1 : 1; }

int media_writer::spare_lane() const { return st->png_open ? lanes() : -1; }

// The path for a caller without threads: lane 0 encodes and the result is written at once.
bool media_writer::write_frame(const std::uint8_t* bgra_bottom_up) {
  std::vector<std::uint8_t> encoded;
  return encode_frame(0, bgra_bottom_up, encoded) && write_encoded(encoded);
}

// Different lanes may run at the same time, as each has its own encoder, but one lane must not be
// used by two threads at once. Clearing the buffer keeps its capacity for the next frame. A video
// accepts lane 0 only and leaves the buffer empty.
bool media_writer::encode_frame(int lane, const std::uint8_t* bgra_bottom_up, std::vector<std::uint8_t>& encoded) {
  encoded.clear();
  if (!st->png_open) return lane == 0 && st->write_video_frame(bgra_bottom_up);
  png_encoder& encoder = *st->png_encoders.at(static_cast<std::size_t>(lane));
  if (encoder.encode(bgra_bottom_up, encoded)) return true;
  std::lock_guard<std::mutex> lock(st->error_mutex);
  return st->fail(encoder.error());
}

// The next file of the sequence, named as FFmpeg's image muxer names it.
bool media_writer::write_encoded(const std::vector<std::uint8_t>& encoded) {
  if (!st->png_open) return true;
  std::vector<char> name(st->settings.path.size() + 64);
  // Fills the frame number into the pattern: DIR/%05d.png with number 1 gives DIR/00001.png.
  if (av_get_frame_filename2(name.data(), static_cast<int>(name.size()), st->settings.path.c_str(),
                             static_cast<int>(st->next_png_number), AV_FRAME_FILENAME_FLAGS_MULTIPLE) < 0) {
    std::lock_guard<std::mutex> lock(st->error_mutex);
    return st->fail(capture_texts::cannot_write + st->settings.path);
  }
  ++st->next_png_number;
  // Cleared so that an error left by some earlier call is not reported as the reason for this one.
  errno = 0;
  std::FILE* file = create_binary_file(name.data());
  bool ok = file != nullptr && std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
  // Buffered data may fail to reach the disk only at closing, so fclose's result counts too. It
  // stands first in the condition so that the file is closed even after a short write.
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  if (ok) return true;
  // Saved at once, before the lock and the string building below can change it.
  const int reason = errno;
  std::lock_guard<std::mutex> lock(st->error_mutex);
  return st->fail(capture_texts::cannot_write + std::string(name.data()) +
                  (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()));
}

bool media_state::write_video_frame(const std::uint8_t* bgra_bottom_up) {
  if (!header_written) return false;
  AVCodecContext& v = *video;
  // The encoder may still hold a reference to the previous picture; this gives the frame a buffer
  // of its own before it is overwritten.
  if (av_frame_make_writable(picture.get()) < 0) return fail(capture_texts::encoder_failed, AVERROR(ENOMEM));
  // GL reads rows bottom up: start at the last row and walk backwards.
  const int stride = v.width * 4;
  // At 1920 by 1080 a row takes 7680 bytes, so reading starts at byte 8286720, the top row of the
  // image, and steps back 7680 at a time.
  const std::uint8_t* source[1] = {bgra_bottom_up + static_cast<std::ptrdiff_t>(stride) * (v.height - 1)};
  const int source_stride[1] = {-stride};
  sws_scale(scaler, source, source_stride, 0, v.height, picture->data, picture->linesize);
  picture->pts = next_video_pts++;
  if (!send(video.get(), video_stream, picture.get())) return false;
  // The soundtrack up to the end of this frame goes in beside it.
  if (audio) return write_audio_until(av_rescale(next_video_pts, audio->sample_rate, settings.fps));
  return true;
}

// Sends the sound in whole codec frames up to end_sample and leaves the remainder for a later
// call. At 48 kHz, 60 fps and 1024 samples a frame, the first picture allows 800 samples and
// nothing goes out; the second allows 1600 and one frame does. Reaching the end of the track also
// releases the short last frame.
bool media_state::write_audio_until(std::int64_t end_sample) {
  AVCodecContext& a = *audio;
  end_sample = std::min(end_sample, audio_samples);
  // A frame size of 0 means that the encoder takes any length.
  const int frame_size = a.frame_size > 0 ? a.frame_size : 1024;
  const int planes = static_cast<int>(audio_planes.size());
  const int bytes_per_sample = av_get_bytes_per_sample(a.sample_fmt) * (planes == 1 ? a.ch_layout.nb_channels : 1);
  while (next_audio_pts < end_sample) {
    // Whole codec frames only, but the last frame may be short.
    if (end_sample - next_audio_pts < frame_size && end_sample < audio_samples) break;
    const int count = static_cast<int>(std::min<std::int64_t>(frame_size, audio_samples - next_audio_pts));
    // The encoder may still be using the last buffer, so the reference is dropped and a new buffer
    // taken rather than the old one overwritten.
    av_frame_unref(sound.get());
    sound->format = a.sample_fmt;
    sound->nb_samples = count;
    sound->sample_rate = a.sample_rate;
    av_channel_layout_copy(&sound->ch_layout, &a.ch_layout);
    if (av_frame_get_buffer(sound.get(), 0) < 0) return fail(capture_texts::encoder_failed, AVERROR(ENOMEM));
    av_samples_set_silence(sound->data, 0, count, a.ch_layout.nb_channels, a.sample_fmt);
    // The frame is already silent; only the part that has music is copied over it. With 2500 music
    // samples, the frame starting at 2048 takes 452 and stays silent for 572, and the next one
    // takes none.
    const std::int64_t music = std::clamp<std::int64_t>(music_samples - next_audio_pts, 0, count);
    for (int p = 0; p < planes && music > 0; ++p) {
      std::copy_n(audio_planes[static_cast<std::size_t>(p)].data() + next_audio_pts * bytes_per_sample,
                  static_cast<std::size_t>(music) * static_cast<std::size_t>(bytes_per_sample),
                  sound->data[p]);
    }
    sound->pts = next_audio_pts;
    next_audio_pts += count;
    if (!send(audio.get(), audio_stream, sound.get())) return false;
  }
  return true;
}

// One frame in (or null to drain), every packet out to the muxer.
bool media_state::send(AVCodecContext* context, AVStream* stream, const AVFrame* frame) {
  // The loop below empties the encoder after each frame, so it has room for the next one.
  int result = avcodec_send_frame(context, frame);
  if (result < 0) return fail(std::string(capture_texts::encoder_failed) + context->codec->name, result);
  for (;;) {
    result = avcodec_receive_packet(context, packet.get());
    // EAGAIN means that the encoder wants more input, EOF that a drain is complete; both are
    // normal ends.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return fail(std::string(capture_texts::encoder_failed) + context->codec->name, result);
    // One tick of the video time base, one frame; it has to be set before the rescaling.
    if (packet->duration == 0 && context->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
    // Writing the header may have changed the stream's time base. If 1/60 became 1/15360,
    // timestamp 3 becomes 768.
    av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank for reuse, holding data
    // back as needed to order the two streams by time.
    result = av_interleaved_write_frame(format, packet.get());
    if (result < 0) return fail(capture_texts::cannot_write + settings.path, result);
  }
}

// The encoders may still hold frames, so the video is drained first, then the rest of the sound is
// sent and its encoder drained, and only then does the trailer follow. A second call on a video
// returns false.
bool media_writer::finish() {
  // Each PNG is whole once written.
  if (st->png_open) return st->error.empty();
  if (!st->header_written) return false;
  bool ok = st->send(st->video.get(), st->video_stream, nullptr);
  if (ok && st->audio) {
    ok = st->write_audio_until(st->audio_samples) && st->send(st->audio.get(), st->audio_stream, nullptr);
  }
  // Written even when draining failed, since it also ends what the header began; ok still carries
  // the earlier failure.
  const int result = av_write_trailer(st->format);
  st->header_written = false;
  if (result < 0) ok = st->fail(capture_texts::cannot_write + st->settings.path, result);
  if (st->file_open) {
    // Closing flushes the last buffered bytes, so an error here, such as a full disk, fails the
    // capture as well.
    const int closed = avio_closep(&st->format->pb);
    st->file_open = false;
    if (closed < 0) ok = st->fail(capture_texts::cannot_write + st->settings.path, closed);
  }
  return ok;
}

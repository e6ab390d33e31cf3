#include "capture/capture_driver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <SDL.h>

#include "capture/capture_output.h"
#include "capture/capture_texts.h"
#include "capture/encoder_thread.h"
#include "capture/frame_reader.h"
#include "capture/media_writer.h"
#include "capture/progress_report.h"
#include "capture/soundtrack.h"
#include "core/demo_engine.h"
#include "core/gl_window.h"
#include "core/stop_signals.h"

namespace {

constexpr std::int32_t fallback_width = 1920;
constexpr std::int32_t fallback_height = 1080;
constexpr unsigned most_png_lanes = 16;

// The windowing library and the hidden window, released last: after the
// engine, whose effects' GL objects live in the window's context.
class hidden_window {
public:
  ~hidden_window() {
    if (window != nullptr) glfwDestroyWindow(window);
    if (started) glfwTerminate();
  }
  bool start() { return started = glfwInit() == GLFW_TRUE; }
  // The effects draw their final pass into framebuffer 0, so the window's
  // own framebuffer is the capture's canvas: an unmapped window of exactly
  // the capture size. X lets a window be larger than its screen; the size
  // its framebuffer really got is checked by the caller.
  bool open(std::int32_t width, std::int32_t height) {
    window_settings settings;
    settings.title = "kestrune capture";
    settings.width = width;
    settings.height = height;
    settings.visible = false;
    settings.resizable = false;
    window = open_gl_window(settings).window;
    return window != nullptr;
  }
  GLFWwindow* window = nullptr;
  bool started = false;
};

void fail_line(const std::string& reason) {
  std::cerr << capture_texts::prefix << reason << std::endl;
}

// The engine's loading steps stop at the next step once a stop signal has
// come; the reason to give is then the signal, not the step.
void fail_or_interrupted(const std::string& reason) {
  fail_line(stop_signal_received() ? std::string(capture_texts::interrupted) : reason);
}

std::string size_text(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string seconds_text(double seconds) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(3) << seconds;
  return text.str();
}

// The frames that fit in [from, to): frame k at from + k / fps.
std::int64_t frame_count(double from, double to, std::int32_t fps) {
  const double frames = (to - from) * fps;
  // A span that is a whole number of frames up to rounding is that number.
  return static_cast<std::int64_t>(std::ceil(frames - 1e-6));
}

// PNG frames are compressed side by side on a third of the cores, rounded
// up (two of four, one of two). The lanes run at idle priority, so more of
// them would not hold the drawing back, but they would not go faster
// either (measured at 640x360 on 15 cores: 5 to 14 lanes took the same
// time, 3 were slower), and every lane is one more frame in flight. The
// lanes are capped for the memory of large frames. KESTRUNE_CAPTURE_THREADS
// (from 1 to 256) sets the number instead; the files are the same either
// way.
std::int32_t png_lanes() {
  if (const char* asked = std::getenv("KESTRUNE_CAPTURE_THREADS")) {
    char* end = nullptr;
    const long lanes = std::strtol(asked, &end, 10);
    if (end != asked && *end == '\0' && lanes >= 1 && lanes <= 256) return static_cast<std::int32_t>(lanes);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<std::int32_t>(std::clamp((cores + 2) / 3, 1u, most_png_lanes));
}

float frame_time(double from, std::int64_t k, std::int32_t fps) {
  return static_cast<float>(from + static_cast<double>(k) / static_cast<double>(fps));
}

}  // namespace

capture_driver::capture_driver(capture_options options) : options_(std::move(options)) {}

capture_status capture_driver::run() {
  const auto started = std::chrono::steady_clock::now();
  capture_output output;
  if (!output.choose(options_.output)) {
    fail_line(capture_texts::unsupported_output + options_.output);
    return capture_status::usage;
  }
  // Ctrl-C must not leave a half-written file: the signal only asks the
  // loop to stop, and the usual clean-up removes the temporary file.
  install_stop_signal_handlers();
  hidden_window canvas;
  if (!canvas.start()) {
    fail_line(capture_texts::no_display);
    return capture_status::failed;
  }

  // The music is decoded here from the demo's files; the engine's own
  // player opens SDL's silent driver, so no sound device is touched.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  demo_engine engine;
  engine.set_message_sink([](const std::string& message) { std::cerr << message << std::endl; });
  if (!engine.load_demo()) {
    fail_or_interrupted(capture_texts::demo_failed);
    return capture_status::failed;
  }

  std::int32_t width = options_.width;
  std::int32_t height = options_.height;
  if (width <= 0 || height <= 0) {
    const description_settings& asked = engine.screen_settings();
    const bool configured = (asked.windowed || !asked.native_screen) && asked.width > 0 && asked.height > 0;
    width = configured ? asked.width : fallback_width;
    height = configured ? asked.height : fallback_height;
  }
  if (output.kind() != output_kind::png_sequence && (width % 2 != 0 || height % 2 != 0)) {
    fail_line(capture_texts::odd_size + size_text(width, height));
    return capture_status::usage;
  }
  const double from = options_.from;
  const double to = options_.to >= 0.0 ? options_.to : engine.time_line_end();
  // Before any conversion to integers: NaN fails every comparison.
  const auto capturable = [](double t) { return t >= 0.0 && t <= latest_capture_time; };
  if (!capturable(from) || !capturable(to) || std::isnan(options_.to)) {
    fail_line(capture_texts::past_latest + seconds_text(latest_capture_time) + capture_texts::give_to +
              seconds_text(engine.time_line_end()) + " s)");
    return capture_status::usage;
  }
  const std::int64_t total = frame_count(from, to, options_.fps);
  if (from >= to || total <= 0) {
    fail_line(capture_texts::empty_range + seconds_text(engine.time_line_end()) + " s)");
    return capture_status::usage;
  }
  const double seconds = static_cast<double>(total) / options_.fps;

  if (!canvas.open(width, height)) {
    fail_line(capture_texts::no_window + size_text(width, height));
    return capture_status::failed;
  }
  int framebuffer_width = 0;
  int framebuffer_height = 0;
  glfwGetFramebufferSize(canvas.window, &framebuffer_width, &framebuffer_height);
  if (framebuffer_width != width || framebuffer_height != height) {
    fail_line(capture_texts::small_framebuffer + size_text(framebuffer_width, framebuffer_height) +
              ", not " + size_text(width, height));
    return capture_status::failed;
  }
  engine.adopt_window(canvas.window, width, height);
  glViewport(0, 0, width, height);

  soundtrack music;
  if (!music.load(engine.files(), engine.music_file(), from, seconds)) {
    fail_line(capture_texts::music_failed + engine.music_file());
    return capture_status::failed;
  }

  std::string problem;
  media_writer writer;
  if (!sink_) {
    if (!output.prepare(problem)) {
      fail_line(capture_texts::cannot_write + problem);
      return capture_status::failed;
    }
    if (output.kind() == output_kind::png_sequence && !music.write_wav(output.temporary_soundtrack())) {
      fail_or_interrupted(capture_texts::cannot_write + output.temporary_soundtrack());
      return capture_status::failed;
    }
    media_settings settings;
    settings.kind = output.kind();
    settings.path = output.temporary_path();
    settings.format = output.final_path();
    settings.width = width;
    settings.height = height;
    settings.fps = options_.fps;
    settings.crf = options_.crf;
    settings.png_lanes = png_lanes();
    if (!writer.open(settings, &music)) {
      fail_line(writer.error());
      return capture_status::failed;
    }
  }

  // The time line as a run starts it or, from a later time, as a seek there
  // leaves it (watch --at gives the same): only the item drawn then has
  // started, once. Then the demo's onStart, once.
  if (from > 0.0) {
    if (!engine.seek(static_cast<float>(from))) {
      fail_or_interrupted(capture_texts::item_failed + seconds_text(from));
      return capture_status::failed;
    }
  } else if (!engine.prepare_time_line()) {
    fail_or_interrupted(capture_texts::start_failed);
    return capture_status::failed;
  }
  if (!engine.start_demo()) {
    fail_or_interrupted(capture_texts::start_failed);
    return capture_status::failed;
  }

  frame_reader reader;
  if (!reader.open(width, height)) {
    fail_line(capture_texts::no_window + size_text(width, height));
    return capture_status::failed;
  }
  encoder_thread encoder(writer);
  if (!sink_) encoder.start();
  bool ok = draw_frames(engine, reader, encoder, total);
  ok = encoder.finish() && ok;
  if (stop_signal_received()) {
    fail_line(capture_texts::interrupted);
    return capture_status::failed;
  }
  if (sink_) {
    engine.shutdown();
    return ok ? capture_status::done : capture_status::failed;
  }
  // A display that went away mid-capture is noticed here, before anything
  // is kept: Xlib ends the process on the broken connection, and the exit
  // hook of the output removes the partial file.
  glfwPollEvents();
  if (!ok || !writer.finish()) {
    const std::string& reason = writer.error();
    if (!reason.empty()) fail_line(reason);
    return capture_status::failed;
  }
  if (!output.commit(problem)) {
    fail_line(capture_texts::cannot_write + problem);
    return capture_status::failed;
  }
  engine.shutdown();

  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Formatted apart: the engine's time line lines keep the stream's default
  // format.
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", wall > 0.0 ? static_cast<double>(total) / wall : 0.0);
  std::cout << capture_texts::prefix << capture_texts::written << output.final_path() << ": " << total
            << capture_texts::frames_word << ", " << seconds_text(seconds) << " s, "
            << size_text(width, height) << " at " << options_.fps << capture_texts::fps_word << ", "
            << writer.codecs() << ", " << output.bytes() << " bytes, " << seconds_text(wall) << " s ("
            << rate << capture_texts::fps_word << ")" << std::endl;
  return capture_status::done;
}

// Frame k at its exact time, through the engine's own frame steps. The
// read of frame k is queued before frame k - 1 is taken, so the transfer
// overlaps the drawing.
bool capture_driver::draw_frames(demo_engine& engine, frame_reader& reader, encoder_thread& encoder,
                                 std::int64_t total) {
  progress_report progress(std::cerr, ::isatty(STDERR_FILENO) != 0, total);
  std::vector<std::uint8_t> pixels;
  const auto hand_over_oldest = [&] {
    if (!reader.take(pixels)) {
      fail_line(capture_texts::read_back_failed);
      return false;
    }
    // A failing encoder says why when the writer is finished.
    if (sink_ ? !sink_(pixels) : !encoder.push(pixels)) return false;
    progress.frame_done();
    return true;
  };
  // Playing starts a drawn item again in every frame until its start
  // script succeeds; a capture would show it unstarted, so it ends there,
  // whether that start was tried in this frame or before (the first item's,
  // a seek's).
  const auto start_failed = [&engine](float demo_time) {
    if (!engine.start_failed_at(demo_time)) return false;
    fail_line(capture_texts::item_start_failed + seconds_text(demo_time));
    return true;
  };
  bool ok = true;
  demo_engine::frame_driver capturing;
  // An item is loaded before the frame that first draws it: the capture
  // shows what a run on an infinitely fast machine would show.
  capturing.load_before_draw = true;
  // The frames are read back, never shown.
  capturing.present = false;
  capturing.before_draw = [&](float demo_time) {
    if (start_failed(demo_time)) return false;
    // After a real run's buffer swap the back buffer is undefined; each
    // captured frame starts from black instead, so what an effect leaves
    // undrawn is the same in every capture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
  };
  capturing.drawn = [&](float demo_time) {
    if (start_failed(demo_time)) return false;
    if (reader.full()) ok = hand_over_oldest();
    reader.queue_read();
    return true;
  };
  for (std::int64_t k = 0; k < total && ok && !stop_signal_received(); ++k) {
    const float demo_time = frame_time(options_.from, k, options_.fps);
    const demo_engine::frame_result result = engine.frame(demo_time, capturing);
    if (result == demo_engine::frame_result::load_failed) {
      fail_line(capture_texts::item_failed + seconds_text(demo_time));
      return false;
    }
    // A start that failed is already reported.
    if (result == demo_engine::frame_result::driver_stopped) return false;
  }
  while (ok && !stop_signal_received() && reader.pending()) ok = hand_over_oldest();
  progress.finish();
  return ok;
}

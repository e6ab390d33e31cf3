// bench_capture: in one run, on the packed showcase at 1280x720, 60 fps,
// H.264 crf 18:
//   (a) the full capture (drawing, read-back and encoding overlapped);
//   (b) drawing and reading back the same frames without encoding;
//   (c) encoding the same frames, already in memory, with the same
//       settings (with the soundtrack, as in (a)).
// (b) and (c) come from one pass: frames are drawn into memory a second's
// worth at a time and each batch is then encoded, timed apart. Prints the
// frames per second of each, the ratio (a) / ((b) + (c)) of their times
// (goal: at most 1) and (a) against the demo's own duration.
// Then the PNG part (bench_capture_png.h): PNG sequences of a light and a
// heavy shader at 640x360 against drawing the same frames.
// Usage: bench_capture [SECONDS] (default: the whole showcase, its first
// second in the short form), or bench_capture png for the PNG part alone.
// Needs a
// display (make bench runs it under scripts/with-display).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_capture_png.h"
#include "bench_mode.h"
#include "capture/capture_driver.h"
#include "capture/media_writer.h"
#include "capture/soundtrack.h"
#include "resources/archive_writer.h"
#include "resources/demo_filesystem.h"

namespace fs = std::filesystem;

namespace {

constexpr int fps = 60;
constexpr int width = 1280;
constexpr int height = 720;
constexpr int crf = 18;
constexpr double showcase_seconds = 47.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool pack_showcase(const fs::path& into) {
  const fs::path data = fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase";
  std::vector<archive_source> entries;
  for (const auto& entry : fs::recursive_directory_iterator(data / "data")) {
    if (!entry.is_regular_file()) continue;
    entries.push_back({fs::relative(entry.path(), data).generic_string(), bytes_of(entry.path())});
  }
  std::string error;
  fs::create_directories(into);
  if (!write_archive((into / "demo.dat").string(), entries, error)) {
    std::cerr << "bench_capture: " << error << std::endl;
    return false;
  }
  return true;
}

capture_options options_for(const fs::path& demo, const fs::path& output, double seconds) {
  capture_options options;
  options.folder = demo.string();
  options.output = output.string();
  options.fps = fps;
  options.width = width;
  options.height = height;
  options.to = seconds;
  options.crf = crf;
  return options;
}

// (b) and (c): the driver hands each frame to a batch in memory; a full
// batch is encoded on this thread with its own clock.
bool measure_parts(const fs::path& demo, const fs::path& output, double seconds, double& draw_time,
                   double& encode_time) {
  fs::current_path(demo);
  demo_filesystem files;
  files.open();
  soundtrack music;
  if (!music.load(files, "data/music/theme.mp3", 0.0, seconds)) return false;
  media_settings settings;
  settings.kind = output_kind::h264_aac;
  settings.path = output.string();
  settings.format = output.string();
  settings.width = width;
  settings.height = height;
  settings.fps = fps;
  settings.crf = crf;
  media_writer writer;
  const auto open_start = std::chrono::steady_clock::now();
  if (!writer.open(settings, &music)) {
    std::cerr << "bench_capture: " << writer.error() << std::endl;
    return false;
  }
  encode_time = seconds_since(open_start);

  std::vector<std::vector<std::uint8_t>> batch(fps);
  std::size_t filled = 0;
  bool ok = true;
  double batch_time = 0.0;  // encoding done inside the driver's run
  const auto encode_batch = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < filled && ok; ++i) ok = writer.write_frame(batch[i].data());
    filled = 0;
    batch_time += seconds_since(start);
    return ok;
  };
  capture_driver driver(options_for(demo, output.string() + ".unused.mp4", seconds));
  driver.set_frame_sink([&](std::vector<std::uint8_t>& pixels) {
    batch[filled++].swap(pixels);
    return filled < batch.size() || encode_batch();
  });
  const auto start = std::chrono::steady_clock::now();
  const bool drawn = driver.run() == capture_status::done;
  draw_time = seconds_since(start) - batch_time;
  ok = drawn && encode_batch();
  const auto finish_start = std::chrono::steady_clock::now();
  ok = writer.finish() && ok;
  encode_time += batch_time + seconds_since(finish_start);
  return ok;
}

}  // namespace

// The PNG part alone, under `root`.
int png_only(const fs::path& root) {
  const bool png = bench_png_captures(root / "png");
  fs::current_path(fs::temp_directory_path());
  std::error_code ignored;
  fs::remove_all(root, ignored);
  if (png) return 0;
  std::cerr << "bench_capture: a PNG capture failed" << std::endl;
  return 1;
}

int main(int argc, char** argv) {
  const fs::path root = fs::temp_directory_path() / ("kestrune-bench-capture-" + std::to_string(::getpid()));
  if (argc > 1 && std::string(argv[1]) == "png") return png_only(root);
  const double seconds = argc > 1 ? std::atof(argv[1]) : bench::full_or_smoke(showcase_seconds, 1.0);
  if (!(seconds > 0.0)) {
    std::cerr << "usage: bench_capture [SECONDS | png]" << std::endl;
    return 2;
  }
  const fs::path demo = root / "showcase";
  if (!pack_showcase(demo)) return 1;
  const long frames = static_cast<long>(seconds * fps + 0.5);

  // The driver plays the demo of the working folder, as the command leaves
  // it once it has entered DIR.
  std::error_code entered;
  fs::current_path(demo, entered);
  const auto full_start = std::chrono::steady_clock::now();
  const capture_status full =
      entered ? capture_status::failed : capture_driver(options_for(demo, root / "full.mp4", seconds)).run();
  const double full_time = seconds_since(full_start);
  std::error_code unsized;
  const auto full_bytes = fs::file_size(root / "full.mp4", unsized);

  double draw_time = 0.0;
  double encode_time = 0.0;
  const bool parts = full == capture_status::done &&
                     measure_parts(demo, root / "parts.mp4", seconds, draw_time, encode_time);
  if (full != capture_status::done || unsized || !parts) {
    std::cerr << "bench_capture: " << (full != capture_status::done || unsized ? "the full" : "the parts'")
              << " capture failed" << std::endl;
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 1;
  }
  std::printf("bench_capture: packed showcase, %ld frames (%.1f s of demo), %dx%d, %d fps, H.264 crf %d, %ld bytes\n",
              frames, seconds, width, height, fps, crf, static_cast<long>(full_bytes));
  std::printf("  (a) full capture:                 %7.2f fps  (%.1f s)\n", frames / full_time, full_time);
  std::printf("  (b) draw + read back, no encoder: %7.2f fps  (%.1f s)\n", frames / draw_time, draw_time);
  std::printf("  (c) encode frames from memory:    %7.2f fps  (%.1f s)\n", frames / encode_time, encode_time);
  std::printf("  ratio (a) / ((b) + (c)) = %.3f  (goal: at most 1.0)\n", full_time / (draw_time + encode_time));
  std::printf("  (a) against the demo's duration: %.2fx real time (%s)\n", seconds / full_time,
              full_time <= seconds ? "faster than real time" : "slower than real time");
  std::fflush(stdout);
  return png_only(root);
}

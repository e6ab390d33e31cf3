/*
 * Measures PNG sequence capture by writing a small one-effect demo per shader and timing three
 * runs of it in turn: drawing with the frames kept in memory, a full capture, and a full capture
 * with the thread variable set to 1. The drawing run also hands back a sample of its frames, which
 * are later compressed by both the project's encoder and stb_image_write for a cost comparison.
 * Each timed run first makes the demo folder the working folder of the process and leaves it
 * there, so callers must change away before removing the root. A failed step returns false up
 * through the call chain and ends the benchmark.
 */
#include "bench_capture_png.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "bench_mode.h"
#include "capture/capture_driver.h"
#include "capture/png_encoder.h"

namespace fs = std::filesystem;

namespace {

constexpr int fps = 60;
constexpr int width = 640;
constexpr int height = 360;
constexpr double seconds = 2.0;
// 2.0 s at 60 fps gives 120; the cast drops any fraction, so seconds times fps should stay whole.
// The printed frame rates and bytes per frame divide by this number.
constexpr int frames = static_cast<int>(seconds * fps);
// The same frames kept for the size baseline.
constexpr int baseline_every = 10;

const char* const light_shader = R"(#version 420 core
uniform float iTime;
uniform vec2 iRes;
out vec4 outColor;
void main() {
  vec2 st = gl_FragCoord.xy / iRes;
  outColor = vec4(st.x, st.y, abs(sin(iTime)), 1.0);
}
)";

// Warped fractal noise: three levels of five-octave noise per pixel.
const char* const heavy_shader = R"(#version 420 core
uniform float iTime;
uniform vec2 iRes;
out vec4 outColor;
float hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
             mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float fbm(vec2 p) {
  float sum = 0.0;
  float amplitude = 0.5;
  for (int i = 0; i < 6; ++i) {
    sum += amplitude * noise(p);
    p = p * 2.03 + vec2(1.7, 9.2);
    amplitude *= 0.5;
  }
  return sum;
}
void main() {
  vec2 p = (gl_FragCoord.xy - 0.5 * iRes) / iRes.y * 3.0;
  vec2 q = vec2(fbm(p + 0.1 * iTime), fbm(p + vec2(5.2, 1.3)));
  vec2 r = vec2(fbm(p + 4.0 * q + vec2(1.7, 9.2) + 0.15 * iTime),
                fbm(p + 4.0 * q + vec2(8.3, 2.8) + 0.126 * iTime));
  float f = fbm(p + 4.0 * r);
  vec3 colour = mix(vec3(0.1, 0.3, 0.4), vec3(0.9, 0.7, 0.3), clamp(f * f * 2.0, 0.0, 1.0));
  colour = mix(colour, vec3(0.0, 0.1, 0.3), clamp(length(q), 0.0, 1.0));
  colour = mix(colour, vec3(0.8, 0.9, 1.0), clamp(r.x * r.x, 0.0, 1.0));
  outColor = vec4(colour * (f * f * f + 0.6 * f * f + 0.5 * f) * 1.6, 1.0);
}
)";

const char* const vertex_shader = R"(#version 420 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
layout(location = 2) in vec2 uv;
out vec3 v_colour;
out vec2 v_uv;
void main() { gl_Position = vec4(position, 1.0); v_colour = colour; v_uv = uv; }
)";

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// a capture can open it.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One shader over the whole span, with the showcase's music (a PNG
// sequence writes its soundtrack too).
bool write_demo(const fs::path& demo, const char* shader) {
  write_text(demo / "data/base3.vs", vertex_shader);
  write_text(demo / "data/shader.fs", shader);
  // The 640 and 360 here repeat the width and height constants, so change them together. The
  // effect runs to 10 s, which must stay beyond the seconds constant for the shader to cover every
  // captured frame.
  write_text(demo / "data/demo.json", R"({
  "configuration": { "nativeScreen": false, "windowed": true, "width": 640, "height": 360,
                     "defaultMusic": "theme" },
  "assets": { "music": [ { "ref": "theme", "path": "data/theme.mp3" } ] },
  "flow": [ { "start": 0, "end": 10, "effect": "single_shader", "effectName": "shader",
              "src": "data/shader.fs" } ]
})");
  // With an error code, a missing or unreadable music file becomes a false return instead of an
  // exception.
  std::error_code code;
  fs::copy_file(fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase/data/music/theme.mp3",
                demo / "data/theme.mp3", fs::copy_options::overwrite_existing, code);
  return !code;
}

capture_options options_for(const fs::path& demo, const fs::path& output) {
  capture_options options;
  options.folder = demo.string();
  options.output = output.string();
  options.fps = fps;
  options.width = width;
  options.height = height;
  options.to = seconds;
  return options;
}

// The whole PNG capture, as the command runs it; its frames' bytes.
bool time_capture(const fs::path& demo, const fs::path& folder, double& time, std::uintmax_t& frame_bytes) {
  std::error_code code;
  // Clearing the folder before the clock starts keeps the deletion out of the timing, and keeps
  // frames of an earlier run out of the byte count below.
  fs::remove_all(folder, code);
  fs::current_path(demo);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = capture_driver(options_for(demo, folder / "%05d.png")).run() == capture_status::done;
  time = seconds_since(start);
  frame_bytes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
    // The extension test leaves the soundtrack out of the sum. If the folder cannot be opened, the
    // loop does not run and the total stays 0.
    if (entry.path().extension() == ".png") frame_bytes += entry.file_size(code);
  }
  return ok;
}

// Every tenth frame as drawn (BGRA, bottom row first), and as RGB rows top
// first for stb_image_write.
struct kept_frames {
  std::vector<std::vector<std::uint8_t>> drawn;
  std::vector<std::vector<std::uint8_t>> rgb;
};

// Drawing and reading back the same frames, thrown away as they come but
// for every tenth, kept for the compression baseline.
bool time_drawing(const fs::path& demo, double& time, kept_frames& kept) {
  fs::current_path(demo);
  capture_driver driver(options_for(demo, demo / "unused/%05d.png"));
  int frame = 0;
  // Each call starts afresh, so after several rounds the caller holds the frames of the last one
  // and memory does not grow with the round count.
  kept = kept_frames{};
  driver.set_frame_sink([&](std::vector<std::uint8_t>& pixels) {
    // The frame is copied, not swapped out, so the driver keeps its buffer. This copy falls inside
    // the timed run; the conversion to RGB comes after the clock is read.
    if (frame++ % baseline_every == 0) kept.drawn.push_back(pixels);
    return true;
  });
  const auto start = std::chrono::steady_clock::now();
  const bool ok = driver.run() == capture_status::done;
  time = seconds_since(start);
  for (const std::vector<std::uint8_t>& bgra : kept.drawn) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    // Going from row 359 down to row 0 turns the picture the right way up. Row 359 starts at byte
    // 359 * 640 * 4 = 919040, and p[2], p[1], p[0] pick red, green and blue while alpha is
    // dropped.
    for (int row = height - 1; row >= 0; --row) {
      const std::uint8_t* p = bgra.data() + static_cast<std::size_t>(row) * width * 4;
      for (int x = 0; x < width; ++x, p += 4) rgb.insert(rgb.end(), {p[2], p[1], p[0]});
    }
    kept.rgb.push_back(std::move(rgb));
  }
  return ok;
}

// One frame's compression on one thread: its time and size, ours and
// stb_image_write's (which peers save their PNGs with).
struct compression_cost {
  double ours_ms = 0.0;
  double stb_ms = 0.0;
  std::uintmax_t stb_bytes = 0;
};

compression_cost compression_costs(const kept_frames& kept) {
  compression_cost cost;
  // Without kept frames the averages below would divide by zero, so all costs stay 0.
  if (kept.rgb.empty()) return cost;
  const double count = static_cast<double>(kept.rgb.size());
  auto start = std::chrono::steady_clock::now();
  for (const std::vector<std::uint8_t>& rgb : kept.rgb) {
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length);
    cost.stb_bytes += static_cast<std::uintmax_t>(length);
    // stb_image_write allocates the PNG it returns, and the caller has to free it with the
    // matching macro.
    STBIW_FREE(png);
  }
  cost.stb_ms = seconds_since(start) * 1000.0 / count;
  cost.stb_bytes /= kept.rgb.size();
  png_encoder encoder;
  if (!encoder.open(width, height)) return cost;
  std::vector<std::uint8_t> png;
  start = std::chrono::steady_clock::now();
  // Our encoder takes the frames as drawn, so any reordering it needs is part of its time, whereas
  // the stb loop gets rows already converted. One output vector serves all frames.
  for (const std::vector<std::uint8_t>& bgra : kept.drawn) encoder.encode(bgra.data(), png);
  cost.ours_ms = seconds_since(start) * 1000.0 / count;
  return cost;
}

// Takes a copy, so the caller's order survives the sort. Five values give index 2, the middle one;
// an even count gives the upper of the two middle values. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A short run measures each figure once.
int round_count() { return bench::full_or_smoke(5, 1); }

bool bench_shader(const fs::path& root, const char* label, const char* shader) {
  const fs::path demo = root / label;
  if (!write_demo(demo, shader)) return false;
  // Alternating rounds, so that the load of a shared machine falls on
  // both alike; the medians are compared.
  std::vector<double> capture_times;
  std::vector<double> one_lane_times;
  std::vector<double> draw_times;
  std::uintmax_t frame_bytes = 0;
  kept_frames kept;
  for (int round = 0; round < round_count(); ++round) {
    double time = 0.0;
    if (!time_drawing(demo, time, kept)) return false;
    draw_times.push_back(time);
    if (!time_capture(demo, root / "frames", time, frame_bytes)) return false;
    capture_times.push_back(time);
    setenv("KESTRUNE_CAPTURE_THREADS", "1", 1);
    const bool one = time_capture(demo, root / "frames", time, frame_bytes);
    // Unset before the result is checked, so that neither a failed capture nor the next round's
    // runs inherit the one-thread setting.
    unsetenv("KESTRUNE_CAPTURE_THREADS");
    if (!one) return false;
    one_lane_times.push_back(time);
  }
  const double captured = median(capture_times);
  const double drawn = median(draw_times);
  const double one_lane = median(one_lane_times);
  std::printf("  %-5s (a) PNG capture %6.1f fps (%.2f s), (b) draw + read back %6.1f fps (%.2f s): "
              "(a) / (b) = %.2f (goal: at most 1.3); on one lane %.2f\n",
              label, frames / captured, captured, frames / drawn, drawn, captured / drawn, one_lane / drawn);
  const compression_cost cost = compression_costs(kept);
  std::printf("        %ju bytes per frame; stb_image_write %ju for the same frames (%.2fx ours)\n",
              frame_bytes / frames, cost.stb_bytes,
              static_cast<double>(cost.stb_bytes) / static_cast<double>(frame_bytes / frames));
  std::printf("        one frame compressed on one thread: ours %.2f ms, stb_image_write %.2f ms (%.2fx ours)\n",
              cost.ours_ms, cost.stb_ms, cost.stb_ms / cost.ours_ms);
  return true;
}

}  // namespace

bool bench_png_captures(const fs::path& root) {
  std::printf("bench_capture: PNG sequences, %d frames at %d fps, %dx%d, median of %d alternating rounds\n",
              frames, fps, width, height, round_count());
  // Flushed so that the heading shows before the long captures begin.
  std::fflush(stdout);
  // The heavy shader is not run if the light one fails.
  return bench_shader(root, "light", light_shader) && bench_shader(root, "heavy", heavy_shader);
}

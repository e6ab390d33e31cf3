// bench_watch: watch mode's figures, in one run.
//
// (1) The reload latency. A single-shader demo plays
// in a watch session; its shader file is saved 20 times with a new colour,
// and each time the clock runs from the end of the write to the first
// swapped frame that shows the new colour (the new program). The baseline,
// measured in the same run and the same GL context, is compiling and
// linking that shader alone and drawing once with it (software drivers
// finish building a shader at its first draw). Prints both medians and their difference
// (watching, re-reading and one frame); the goal is at most 50 ms.
//
// (2) The overlay's cost: the frame time at 640x360 with the overlay shown
// against hidden, in alternating blocks, on two single-shader scenes. The
// goal, a ratio of at most 1.15, is for the showcase's tunnel, the scene the
// player's own frame benchmark draws at that size; the same goal holds for
// that scene with the track panel shown too (with the bar, and alone beside
// the picture, where it covers none of the scene), on a demo of three tracks. The flat colour of (1) is
// the overlay's worst case and is printed beside it: its frame is almost
// nothing but the swap, so the overlay's fixed cost shows whole.
//
// (3) Drift: the demo time against the position of the music handed to the
// audio device (SDL's disk driver, written to /dev/null) after 60 s of play
// with 20 seeks and pauses; the goal is less than one audio buffer. The
// first argument, if given, replaces the 60 s.
//
// Needs a display: run it under scripts/with-display.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <unistd.h>

#include "bench_demo_files.h"
#include "bench_mode.h"
#include "watch/watch_session.h"

namespace fs = std::filesystem;

namespace {

const int saves = bench::full_or_smoke(20, 3);
constexpr double patience_seconds = 10.0;

using steady = std::chrono::steady_clock;

double ms_since(steady::time_point start) {
  return std::chrono::duration<double, std::milli>(steady::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char* const vertex_text = R"(#version 420 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
layout(location = 2) in vec2 uv;
void main() { gl_Position = vec4(position, 1.0); }
)";

// Each save has its own text, so that no shader cache serves it.
std::string fragment_text(int red) {
  return "#version 420 core\nout vec4 outColor;\nuniform float iTime;\n"
         "void main() { outColor = vec4(" +
         std::to_string(red) + ".0 / 255.0, 0.5, 0.25, 1.0); }\n";
}

// With `tracks`, three sync tracks (no files: no keys) for the track panel.
void write_description(const std::string& source, bool tracks = false) {
  const std::string sync = tracks ? R"("sync": { "bpm": 120, "rowsPerBeat": 8, "path": "data/sync/bench",
            "tracks": ["camera:x", "camera:y", "flash"] },)"
                                  : "";
  write_file("data/demo.json", R"({ "configuration": { "nativeScreen": false, "windowed": true,
    "width": 320, "height": 180, "defaultMusic": "silence" },
  "assets": { "music": [ { "ref": "silence", "path": "data/silence.wav" } ] },)" + sync + R"(
  "flow": [ { "start": 0, "end": 100000, "effect": "single_shader", "effectName": "scene",
              "src": ")" + source + R"(" } ] })");
}

const char* const flat_source = "data/scene.fs";
const char* const tunnel_source = "data/shaders/tunnel.fs";

bool write_demo(int music_seconds) {
  fs::create_directories("data/shaders");
  write_file("data/base3.vs", vertex_text);
  write_file(flat_source, fragment_text(0));
  write_silence("data/silence.wav", music_seconds);
  write_description(flat_source);
  const fs::path showcase = fs::path(KESTRUNE_SOURCE_DIR) / "examples/showcase/data/shaders";
  std::error_code failed;
  fs::copy_file(showcase / "tunnel.fs", tunnel_source, failed);
  if (!failed) fs::copy_file(showcase / "common.glsl", "data/shaders/common.glsl", failed);
  return !failed;
}

// Compiling and linking, and the first draw with the program: drivers such
// as Mesa's software rasteriser build the machine code of a shader only
// when it is first drawn with, so a program is ready only after that draw.
bool compile_link_and_draw(const std::string& fragment) {
  const GLuint vertex_shader = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragment_shader = glCreateShader(GL_FRAGMENT_SHADER);
  const char* texts[] = {vertex_text, fragment.c_str()};
  glShaderSource(vertex_shader, 1, &texts[0], nullptr);
  glShaderSource(fragment_shader, 1, &texts[1], nullptr);
  glCompileShader(vertex_shader);
  glCompileShader(fragment_shader);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex_shader);
  glAttachShader(program, fragment_shader);
  glBindFragDataLocation(program, 0, "outColor");
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);

  const float triangle[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
  GLuint vertex_array = 0;
  GLuint buffer = 0;
  glGenVertexArrays(1, &vertex_array);
  glBindVertexArray(vertex_array);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  GLint previous_program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous_program);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glFinish();
  glUseProgram(static_cast<GLuint>(previous_program));
  glBindVertexArray(0);
  glDeleteBuffers(1, &buffer);
  glDeleteVertexArrays(1, &vertex_array);
  glDeleteProgram(program);
  glDeleteShader(vertex_shader);
  glDeleteShader(fragment_shader);
  return linked != 0;
}

struct frame_figures {
  double shown_ms;
  double hidden_ms;
};

double block_frame_ms(watch_session& session, int frames) {
  const steady::time_point began = steady::now();
  for (int frame = 0; frame < frames; ++frame) session.step();
  return ms_since(began) / frames;
}

// Steady frames: showing the overlay draws its panel afresh over the next
// few frames (ImGui settles a new window), a one-off cost of the key press,
// so each block starts after some unmeasured frames, shown or hidden alike.
// What a block shows: the overlay's bar, the track panel beside the demo,
// or both.
enum class shown_parts { bar, panel, bar_and_panel };

frame_figures overlay_cost(watch_session& session, int blocks, int frames, shown_parts parts = shown_parts::bar) {
  constexpr int settling = 30;
  std::vector<double> shown;
  std::vector<double> hidden;
  for (int block = 0; block < blocks; ++block) {
    session.show_overlay(parts != shown_parts::panel);
    session.show_track_panel(parts != shown_parts::bar);
    block_frame_ms(session, settling);
    shown.push_back(block_frame_ms(session, frames));
    session.show_overlay(false);
    session.show_track_panel(false);
    block_frame_ms(session, settling);
    hidden.push_back(block_frame_ms(session, frames));
  }
  return {median(shown), median(hidden)};
}

struct drift_figures {
  double largest_ms;
  double final_ms;
  double buffer_ms;
};

// Plays for `seconds`, with a seek or a pause (each pause resumed a moment
// later) at 20 moments spread over the run; the drift is sampled in every
// frame while playing.
drift_figures drift(watch_session& session, double seconds) {
  constexpr int events = 20;
  const double spacing = seconds / (events + 1);
  const steady::time_point began = steady::now();
  int done = 0;
  double largest = 0.0;
  double last = 0.0;
  while (ms_since(began) < seconds * 1000.0) {
    session.step();
    if (session.paused()) {
      if (ms_since(began) > (done * spacing + 0.25) * 1000.0) session.toggle_pause();
      continue;
    }
    last = std::fabs(session.demo_time() - session.music_position()) * 1000.0;
    largest = std::max(largest, last);
    if (done < events && ms_since(began) > (done + 1) * spacing * 1000.0) {
      ++done;
      if (done % 2 == 0) {
        session.toggle_pause();
      } else {
        session.seek(std::fmod(done * 7.3, seconds));
      }
    }
  }
  return {largest, last, session.music_buffer() * 1000.0};
}

}  // namespace

int main(int argc, char** argv) {
  const double drift_seconds = argc > 1 ? std::atof(argv[1]) : bench::full_or_smoke(60.0, 3.0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  const fs::path folder = fs::temp_directory_path() / ("kestrune-bench-watch-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  if (!write_demo(static_cast<int>(drift_seconds) + 10)) {
    std::cerr << "bench_watch: the showcase's tunnel shader cannot be copied" << std::endl;
    return 1;
  }
  watch_options frame_options;
  frame_options.folder_label = folder.string();
  frame_options.width = 640;
  frame_options.height = 360;

  // The status lines of the session would drown the figures.
  std::streambuf* const status = std::cout.rdbuf();
  std::ofstream quiet("/dev/null");
  std::cout.rdbuf(quiet.rdbuf());

  std::vector<double> reloads;
  std::vector<double> compiles;
  frame_figures frames{};
  bool ok = true;
  {
    watch_session session;
    if (!session.open(frame_options)) {
      std::cout.rdbuf(status);
      std::cerr << "bench_watch: no watch session (is there a display?)" << std::endl;
      return 1;
    }
    int shown_red = -1;
    session.frame_drawn = [&shown_red] {
      unsigned char pixel[4] = {};
      glReadPixels(320, 180, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
      shown_red = pixel[0];
    };
    for (int frame = 0; frame < 30; ++frame) session.step();

    for (int save = 1; save <= saves && ok; ++save) {
      const int red = save * 10;
      write_file(flat_source, fragment_text(red));
      const steady::time_point written = steady::now();
      ok = false;
      while (ms_since(written) < patience_seconds * 1000.0) {
        session.step();
        if (std::abs(shown_red - red) <= 1) {
          ok = true;
          break;
        }
      }
      reloads.push_back(ms_since(written));
      // The same kind of shader compiled and linked alone, in the same context.
      const steady::time_point compile_start = steady::now();
      compile_link_and_draw(fragment_text(red + 1));
      compiles.push_back(ms_since(compile_start));
    }
    session.frame_drawn = nullptr;
    // The flat frame is short and noisy: many long blocks.
    if (ok) frames = overlay_cost(session, bench::full_or_smoke(15, 2), bench::full_or_smoke(300, 30));
    session.close();
  }
  frame_figures tunnel_frames{};
  if (ok) {
    write_description(tunnel_source);
    watch_session session;
    ok = session.open(frame_options);
    if (ok) tunnel_frames = overlay_cost(session, bench::full_or_smoke(7, 2), bench::full_or_smoke(100, 20));
    session.close();
    write_description(flat_source);
  }
  // The same scene with three sync tracks, the track panel shown beside
  // the bar while it plays (its cursor row moves 16 times a second). Each
  // row draws the panel again, a cost many times a frame's: a block spans
  // several rows, so that every block holds about the same share of them.
  frame_figures panel_frames{};
  frame_figures panel_alone_frames{};
  if (ok) {
    write_description(tunnel_source, true);
    watch_session session;
    ok = session.open(frame_options);
    const int panel_block = bench::full_or_smoke(400, 100);
    if (ok) panel_frames = overlay_cost(session, 7, panel_block, shown_parts::bar_and_panel);
    if (ok) panel_alone_frames = overlay_cost(session, 7, panel_block, shown_parts::panel);
    session.close();
    write_description(flat_source);
  }

  drift_figures drifted{};
  if (ok) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    watch_session session;
    watch_options options;
    options.folder_label = folder.string();
    ok = session.open(options);
    if (ok) drifted = drift(session, drift_seconds);
    session.close();
  }
  std::cout.rdbuf(status);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);
  if (!ok) {
    std::cerr << "bench_watch: a save was not seen within " << patience_seconds << " s" << std::endl;
    return 1;
  }
  const double reload = median(reloads);
  const double compile = median(compiles);
  std::printf("watch reload, write to first new frame: median %.2f ms over %d saves\n", reload, saves);
  std::printf("compile, link and first draw alone (baseline): median %.2f ms\n", compile);
  std::printf("difference (watching, re-reading, one frame): %.2f ms (goal <= 50 ms)\n",
              reload - compile);
  std::printf("frame at 640x360, tunnel scene, overlay shown: %.3f ms, hidden: %.3f ms, "
              "ratio %.3f (goal <= 1.15)\n",
              tunnel_frames.shown_ms, tunnel_frames.hidden_ms,
              tunnel_frames.shown_ms / tunnel_frames.hidden_ms);
  std::printf("frame at 640x360, tunnel scene, track panel and bar shown: %.3f ms, hidden: %.3f ms, "
              "ratio %.3f (goal <= 1.15)\n",
              panel_frames.shown_ms, panel_frames.hidden_ms, panel_frames.shown_ms / panel_frames.hidden_ms);
  // The bar covers whole tiles of the scene, which a software renderer then
  // does not shade; the panel alone covers none of it.
  std::printf("frame at 640x360, tunnel scene, track panel alone (beside it): %.3f ms, hidden: %.3f ms, "
              "ratio %.3f (goal <= 1.15)\n",
              panel_alone_frames.shown_ms, panel_alone_frames.hidden_ms,
              panel_alone_frames.shown_ms / panel_alone_frames.hidden_ms);
  std::printf("frame at 640x360, flat colour (worst case), overlay shown: %.3f ms, hidden: %.3f ms, "
              "ratio %.3f, added %.3f ms\n",
              frames.shown_ms, frames.hidden_ms, frames.shown_ms / frames.hidden_ms,
              frames.shown_ms - frames.hidden_ms);
  std::printf("drift after %.0f s with 20 seeks and pauses: final %.2f ms, largest %.2f ms, "
              "one audio buffer %.2f ms (goal: under one buffer)\n",
              drift_seconds, drifted.final_ms, drifted.largest_ms, drifted.buffer_ms);
  return 0;
}

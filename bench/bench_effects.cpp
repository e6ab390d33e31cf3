// Frame-time ratios of the effects against minimal GL loops drawing the
// same things, all measured in one run on the same context:
//  1. a single-shader effect against a loop that draws the same quad with
//     the same shader program (goal: at most 1.05);
//  2. a multi-layer effect of 4 layers of 1,000 triangles each against a
//     loop issuing the same draws into the same kind of targets (goal: at
//     most 1.25);
//  3. a geometry effect of 10,000 vertices whose before-render script calls
//     getGeometry and setGeometry every frame against the same effect
//     without the script (printed only);
//  4. the single-shader scene (a full-screen quad with the same shader)
//     with 256 sync tracks of 1,000 keys each, evaluated and set every
//     frame into uniforms its program uses, against the same scene without
//     tracks (goal: at most 1.02). The cost is near the noise of a shared
//     machine, so this ratio is the median of rounds of frames timed one
//     by one (see steady_ratio);
//  5. the single-shader scene whose shader samples iSpectrum, with the
//     spectrum of a music file computed and uploaded every frame, against
//     the same scene with the texture computed once (goal: at most 1.05:
//     the cost of the computation and the upload); then against the scene
//     without the sampler, and with smoothing (printed only: on a software
//     rasteriser the shader's own texture read per pixel is most of it).
// Each frame ends with glFinish so that the rasteriser's work is counted.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "core/flow_item.h"
#include "core/gl_window.h"
#include "effects/geometry_gl_state.h"
#include "effects/time_line_item_geometry.h"
#include "effects/time_line_item_layers.h"
#include "effects/time_line_item_single_shader.h"
#include "resources/demo_filesystem.h"
#include "resources/error_box.h"
#include "scripting/script_engine.h"
#include "scripting/script_exchange.h"
#include "sync/sync_tracks.h"
#include "sync/track_file.h"

#include <json/reader.h>
#include <sndfile.h>

#include "spectrum/music_spectrum.h"

namespace {

constexpr int window_width = 640;
constexpr int window_height = 360;
constexpr int layer_count = 4;
constexpr int triangles_per_layer = 1000;

const char* const vertex_shader = R"(#version 420 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour_in;
layout(location = 2) in vec2 uv_in;
out vec2 uv;
out vec3 colour;
void main() { uv = uv_in; colour = colour_in; gl_Position = vec4(position, 1.0); }
)";

const char* const plasma_shader = R"(#version 420 core
in vec2 uv;
out vec4 outColor;
uniform float iTime;
uniform vec2 iRes;
void main() {
  vec2 p = uv * iRes / iRes.y;
  float v = sin(p.x * 10.0 + iTime) + sin(p.y * 7.0 - iTime) + sin((p.x + p.y) * 5.0);
  outColor = vec4(0.5 + 0.5 * sin(v), 0.5 + 0.5 * cos(v), 0.5, 1.0);
}
)";

const char* const colour_shader = R"(#version 420 core
in vec2 uv;
in vec3 colour;
out vec4 outColor;
void main() { outColor = vec4(colour, 1.0); }
)";

const char* const compose_shader = R"(#version 420 core
in vec2 uv;
out vec4 outColor;
layout(binding = 0) uniform sampler2D l0;
layout(binding = 1) uniform sampler2D l1;
layout(binding = 2) uniform sampler2D l2;
layout(binding = 3) uniform sampler2D l3;
void main() {
  outColor = vec4((texture(l0, uv).rgb + texture(l1, uv).rgb + texture(l2, uv).rgb + texture(l3, uv).rgb) * 0.25, 1.0);
}
)";

const char* const round_trip_script = "var g = getGeometry(); g.vertices[0].x = -1; setGeometry(g);";

void write_file(const std::string& name, const std::string& text) {
  std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

Json::Value parse_json(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  return value;
}

// ---- minimal GL loop parts ------------------------------------------------

GLuint compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

GLuint build_program(const char* fragment) {
  GLuint program = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_shader);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindFragDataLocation(program, 0, "outColor");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

struct mesh {
  GLuint vertex_array = 0;
  GLuint buffers[2] = {};
  GLsizei count = 0;
};

mesh make_mesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& elements) {
  mesh m;
  glGenVertexArrays(1, &m.vertex_array);
  glBindVertexArray(m.vertex_array);
  glGenBuffers(2, m.buffers);
  glBindBuffer(GL_ARRAY_BUFFER, m.buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(elements.size() * 4), elements.data(), GL_STATIC_DRAW);
  for (GLuint a = 0; a < 3; ++a) {
    const GLint sizes[] = {3, 3, 2};
    const std::size_t offsets[] = {0, 12, 24};
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(offsets[a]));
    glEnableVertexAttribArray(a);
  }
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(elements.size());
  return m;
}

void draw(const mesh& m) {
  glBindVertexArray(m.vertex_array);
  glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void free_mesh(mesh& m) {
  glDeleteBuffers(2, m.buffers);
  glDeleteVertexArrays(1, &m.vertex_array);
}

const std::vector<float> quad_vertices = {-1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0,
                                          1, -1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 1, 1, 1, 0, 1};
const std::vector<std::uint32_t> quad_elements = {0, 1, 2, 2, 3, 0};

// ---- scenes ----------------------------------------------------------------

struct layer_geometry {
  std::vector<float> vertices;
  std::vector<std::uint32_t> elements;
  std::string json;
};

// Small triangles scattered over the screen, one colour per layer.
layer_geometry make_layer(int index, int triangles) {
  std::mt19937 random(static_cast<unsigned>(index + 1));
  std::uniform_real_distribution<float> where(-1.0f, 0.9f);
  layer_geometry g;
  std::ostringstream vertices;
  std::ostringstream elements;
  for (int t = 0; t < triangles; ++t) {
    const float x = where(random);
    const float y = where(random);
    const float corners[3][2] = {{x, y}, {x + 0.1f, y}, {x, y + 0.1f}};
    for (int c = 0; c < 3; ++c) {
      const float v[8] = {corners[c][0], corners[c][1], 0.0f, index == 0 ? 1.0f : 0.2f,
                          index == 1 ? 1.0f : 0.2f, index >= 2 ? 1.0f : 0.2f, 0.0f, 0.0f};
      g.vertices.insert(g.vertices.end(), v, v + 8);
      const std::uint32_t n = static_cast<std::uint32_t>(t * 3 + c);
      g.elements.push_back(n);
      vertices << (n ? "," : "") << R"({"xyz":[)" << v[0] << "," << v[1] << ",0],\"rgb\":[" << v[3] << ","
               << v[4] << "," << v[5] << R"(],"uv":[0,0]})";
      elements << (n ? "," : "") << n;
    }
  }
  g.json = R"({"vs_src":"data/base3.vs","fs_src":"data/colour.fs","vertices":[)" + vertices.str() +
           R"(],"elements":[)" + elements.str() + "]}";
  return g;
}

double seconds_of(const std::function<void()>& frame, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    frame();
    glFinish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One loop of a comparison: `prepare` runs before each block of frames
// (binding what the loop draws with, as at the start of an entry), `frame`
// draws one frame.
struct frame_loop {
  std::function<void()> prepare;
  std::function<void()> frame;
};

// Alternates short blocks of the two loops many times and keeps the best
// block of each: on a shared machine the other load only ever adds time.
double best_ratio(const frame_loop& measured, const frame_loop& baseline, int frames_per_block,
                  double& measured_ms, double& baseline_ms) {
  double best_measured = 1e30;
  double best_baseline = 1e30;
  const int rounds = bench::full_or_smoke(25, 1);
  for (int round = 0; round < rounds; ++round) {
    baseline.prepare();
    best_baseline = std::min(best_baseline, seconds_of(baseline.frame, frames_per_block));
    measured.prepare();
    best_measured = std::min(best_measured, seconds_of(measured.frame, frames_per_block));
  }
  measured_ms = best_measured * 1000.0 / frames_per_block;
  baseline_ms = best_baseline * 1000.0 / frames_per_block;
  return best_measured / best_baseline;
}

// The frame that one in ten frames beats.
double tenth_percentile(std::vector<double> seconds) {
  const auto tenth = seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 10);
  std::nth_element(seconds.begin(), tenth, seconds.end());
  return *tenth;
}

// Adds the time of each of `frames` frames of the loop to `seconds`.
void time_each_frame(const frame_loop& loop, int frames, std::vector<double>& seconds) {
  loop.prepare();
  glFinish();
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    loop.frame();
    glFinish();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// For a cost of about one per cent. Other load only adds time, but on a
// busy machine hardly a block of 20 frames escapes it, so the best block
// moves by more than that from run to run; a tenth of single frames does
// escape it. Each round takes short blocks of the two loops in turn and
// compares their tenth percentiles; the ratio is the median round's, and
// `lowest` and `highest` give the spread of the rounds.
double steady_ratio(const frame_loop& measured, const frame_loop& baseline, double& measured_ms,
                    double& baseline_ms, double& lowest, double& highest) {
  const int rounds = bench::full_or_smoke(9, 1);
  const int blocks_per_round = bench::full_or_smoke(40, 2);
  constexpr int frames_per_block = 5;
  struct round_result {
    double ratio;
    double measured;
    double baseline;
  };
  std::vector<round_result> results;
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> measured_seconds;
    std::vector<double> baseline_seconds;
    for (int block = 0; block < blocks_per_round; ++block) {
      time_each_frame(baseline, frames_per_block, baseline_seconds);
      time_each_frame(measured, frames_per_block, measured_seconds);
    }
    const double m = tenth_percentile(measured_seconds);
    const double b = tenth_percentile(baseline_seconds);
    results.push_back({m / b, m, b});
  }
  std::sort(results.begin(), results.end(),
            [](const round_result& x, const round_result& y) { return x.ratio < y.ratio; });
  const round_result& median = results[results.size() / 2];
  measured_ms = median.measured * 1000.0;
  baseline_ms = median.baseline * 1000.0;
  lowest = results.front().ratio;
  highest = results.back().ratio;
  return median.ratio;
}

void report(const char* what, double ratio, double measured_ms, double baseline_ms, const char* goal) {
  std::printf("%-58s ratio %.3f  (%.3f ms against %.3f ms per frame)%s\n", what, ratio, measured_ms,
              baseline_ms, goal);
}

bool single_shader_bench(demo_filesystem& fs, bool& ready) {
  flow_item owner;
  time_line_item_single_shader effect;
  effect.parse(parse_json(R"({"src": "data/plasma.fs"})"));
  if (!effect.load(&owner.textures, fs, &ready, false)) return false;
  float time = 0.0f;
  const frame_loop measured{[&] { effect.start(window_width, window_height, &ready); },
                            [&] { effect.render(time += 0.01f, &ready); }};

  GLuint program = build_program(plasma_shader);
  mesh quad = make_mesh(quad_vertices, quad_elements);
  const GLint time_location = glGetUniformLocation(program, "iTime");
  const frame_loop baseline{
      [&] {
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "iRes"), window_width, window_height);
      },
      [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUniform1f(time_location, time += 0.01f);
        draw(quad);
      }};
  double m = 0, b = 0;
  const double ratio = best_ratio(measured, baseline, 20, m, b);
  report("single-shader effect / minimal quad loop", ratio, m, b, "  (goal <= 1.05)");
  effect.stop();
  free_mesh(quad);
  glDeleteProgram(program);
  return true;
}

bool layers_bench(demo_filesystem& fs, bool& ready) {
  std::vector<layer_geometry> geometry;
  std::string layer_list;
  for (int i = 0; i < layer_count; ++i) {
    geometry.push_back(make_layer(i, triangles_per_layer));
    layer_list += (i ? "," : "") + geometry.back().json;
  }
  flow_item owner;
  time_line_item_layers effect;
  const std::string entry = R"({"final_vs":"data/base3.vs","final_fs":"data/compose.fs","layers":[)" + layer_list + "]}";
  if (!effect.parse(parse_json(entry), window_width, window_height)) return false;
  if (!effect.load(&owner.textures, fs, &ready)) return false;
  float time = 0.0f;
  const frame_loop measured{[&] { effect.start(window_width, window_height, &ready); },
                            [&] { effect.render(time += 0.01f, &ready); }};

  // The same draws: each layer into its own target with its own program,
  // then the composition into the window.
  std::vector<GLuint> programs;
  std::vector<mesh> meshes;
  std::vector<GLuint> framebuffers(layer_count);
  std::vector<GLuint> targets(layer_count);
  glGenFramebuffers(layer_count, framebuffers.data());
  glGenTextures(layer_count, targets.data());
  for (int i = 0; i < layer_count; ++i) {
    programs.push_back(build_program(colour_shader));
    meshes.push_back(make_mesh(geometry[i].vertices, geometry[i].elements));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
    glBindTexture(GL_TEXTURE_2D, targets[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, window_width, window_height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[i], 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLuint compose = build_program(compose_shader);
  mesh quad = make_mesh(quad_vertices, quad_elements);
  const frame_loop baseline{[] {}, [&] {
    for (int i = 0; i < layer_count; ++i) {
      glUseProgram(programs[i]);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
      glUniform1f(glGetUniformLocation(programs[i], "iTime"), time);
      draw(meshes[i]);
    }
    glUseProgram(compose);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int i = 0; i < layer_count; ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, targets[i]);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUniform1f(glGetUniformLocation(compose, "iTime"), time += 0.01f);
    draw(quad);
  }};
  double m = 0, b = 0;
  const double ratio = best_ratio(measured, baseline, 10, m, b);
  report("multi-layer effect, 4 x 1,000 triangles / minimal loop", ratio, m, b, "  (goal <= 1.25)");
  effect.stop();
  for (int i = 0; i < layer_count; ++i) {
    free_mesh(meshes[i]);
    glDeleteProgram(programs[i]);
  }
  glDeleteFramebuffers(layer_count, framebuffers.data());
  glDeleteTextures(layer_count, targets.data());
  free_mesh(quad);
  glDeleteProgram(compose);
  return true;
}

bool geometry_script_bench(demo_filesystem& fs, bool& ready) {
  const layer_geometry g = make_layer(0, 3334);  // 10,002 vertices
  std::string scripted_entry = g.json;
  scripted_entry.insert(scripted_entry.size() - 1,
                        std::string(R"(,"triggers":{"beforeRender":")") + round_trip_script + "\\n\"}");
  flow_item owner;
  time_line_item_geometry scripted;
  time_line_item_geometry plain;
  if (!scripted.parse(parse_json(scripted_entry), 0, 0) || !plain.parse(parse_json(g.json), 0, 0)) return false;
  if (!scripted.load(&owner.textures, fs, &ready, false) || !plain.load(&owner.textures, fs, &ready, false)) return false;
  float time = 0.0f;
  auto frame_of = [&](time_line_item_geometry& effect) {
    return [&] {
      glClear(GL_COLOR_BUFFER_BIT);
      effect.render(time += 0.01f, &ready);
    };
  };
  // Start binds the effect's program and seeds the script geometry.
  const frame_loop measured{[&] { scripted.start(window_width, window_height, &ready); }, frame_of(scripted)};
  const frame_loop baseline{[&] { plain.start(window_width, window_height, &ready); }, frame_of(plain)};
  double m = 0, b = 0;
  const double ratio = best_ratio(measured, baseline, 4, m, b);
  report("geometry, 10,000 vertices, getGeometry+setGeometry / none", ratio, m, b, "");
  scripted.stop();
  plain.stop();
  return true;
}

// The default vertex shader moved by every track by next to nothing: each
// uniform is used (a product with 0 would be folded away, and with it the
// uniforms) at the cost of four vertices, so the frame costs what the
// plasma's costs.
std::string tracked_vertex_shader(const std::vector<std::string>& uniforms) {
  std::string declarations;
  std::string sum = "0.0";
  for (const std::string& name : uniforms) {
    declarations += "uniform float " + name + ";\n";
    sum += " + " + name;
  }
  std::string shader = vertex_shader;
  shader.insert(shader.find("void main()"), declarations);
  shader.insert(shader.rfind('}'), " gl_Position.z += 1e-30 * (" + sum + "); ");
  return shader;
}

bool sync_tracks_bench(demo_filesystem& fs, bool& ready) {
  constexpr int track_count = 256;
  constexpr std::uint32_t key_count = 1000;
  sync_settings settings{64.0, "data/sync/bench", {}};
  std::vector<std::string> uniforms;
  for (int t = 0; t < track_count; ++t) {
    settings.tracks.push_back("track:" + std::to_string(t));
    uniforms.push_back(glsl_track_name(settings.tracks.back()));
    std::vector<sync_key> keys;
    for (std::uint32_t k = 0; k < key_count; ++k) {
      keys.push_back({k * 8, static_cast<float>((k + t) % 7) / 7.0f, static_cast<std::uint8_t>(k % 4)});
    }
    const std::vector<std::uint8_t> bytes = encode_track_file(keys);
    write_file(track_file_name(settings.path, settings.tracks.back()), std::string(bytes.begin(), bytes.end()));
  }
  write_file("data/tracked.vs", tracked_vertex_shader(uniforms));
  sync_tracks tracks;
  const auto print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  if (!tracks.load(settings, fs, print, print)) return false;

  flow_item owner;
  // A full-screen quad drawn with the plasma: the single-shader scene.
  const std::string quad = R"({"vs_src": "data/tracked.vs", "fs_src": "data/plasma.fs",
    "vertices": [ {"xyz": [-1, 1, 0], "rgb": [1, 1, 1], "uv": [0, 1]}, {"xyz": [1, 1, 0], "rgb": [1, 1, 1], "uv": [1, 1]},
                  {"xyz": [1, -1, 0], "rgb": [1, 1, 1], "uv": [1, 0]}, {"xyz": [-1, -1, 0], "rgb": [1, 1, 1], "uv": [0, 0]} ],
    "elements": [0, 1, 2, 2, 3, 0]})";
  time_line_item_geometry tracked;
  time_line_item_geometry plain;
  if (!tracked.parse(parse_json(quad), 0, 0) || !plain.parse(parse_json(quad), 0, 0)) return false;
  if (!tracked.load(&owner.textures, fs, &ready, false) || !plain.load(&owner.textures, fs, &ready, false)) return false;
  float time = 0.0f;
  // Starting an effect looks its track uniforms up, as an item's start does.
  const frame_loop measured{[&] {
                              sync_uniform_names = uniforms;
                              tracked.start(window_width, window_height, &ready);
                            },
                            [&] {
                              time += 0.01f;
                              tracks.values_at(time, sync_track_values);
                              glClear(GL_COLOR_BUFFER_BIT);
                              tracked.render(time, &ready);
                            }};
  const frame_loop baseline{[&] {
                              sync_uniform_names.clear();
                              sync_track_values.clear();
                              plain.start(window_width, window_height, &ready);
                            },
                            [&] {
                              glClear(GL_COLOR_BUFFER_BIT);
                              plain.render(time += 0.01f, &ready);
                            }};
  // Every track must reach the program, or the frame would set nothing.
  measured.prepare();
  const std::vector<GLint>& locations = tracked.gl_state().track_locations;
  if (locations.size() != uniforms.size() || std::count(locations.begin(), locations.end(), -1) != 0) {
    std::printf("bench_effects: the tracked shader does not use all %d track uniforms\n", track_count);
    return false;
  }
  double m = 0, b = 0, lowest = 0, highest = 0;
  const double ratio = steady_ratio(measured, baseline, m, b, lowest, highest);
  char spread[64];
  std::snprintf(spread, sizeof spread, "  (goal <= 1.02; rounds %.3f to %.3f)", lowest, highest);
  report("single shader, 256 sync tracks of 1,000 keys / no tracks", ratio, m, b, spread);
  sync_uniform_names.clear();
  sync_track_values.clear();
  tracked.stop();
  plain.stop();
  return true;
}

// Ten seconds of a chord at 44.1 kHz, stereo: the music the spectrum reads.
bool write_music(const char* path) {
  constexpr int rate = 44100;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path, SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<float> frames(static_cast<std::size_t>(rate) * 2 * 10);
  for (std::size_t i = 0; i < frames.size() / 2; ++i) {
    const double t = static_cast<double>(i) / rate;
    const float v = static_cast<float>(0.2 * std::sin(2 * 3.14159265 * 220 * t) + 0.1 * std::sin(2 * 3.14159265 * 1375 * t));
    frames[2 * i] = frames[2 * i + 1] = v;
  }
  const bool written = sf_writef_float(file, frames.data(), rate * 10) == rate * 10;
  return sf_close(file) == 0 && written;
}

bool spectrum_bench(demo_filesystem& fs, bool& ready) {
  std::string listening = plasma_shader;
  listening.insert(listening.find("void main()"), "uniform sampler2D iSpectrum;\n");
  listening.insert(listening.rfind('}'), "  outColor.rgb += 0.01 * texture(iSpectrum, vec2(uv.x, 0.25)).r;\n");
  write_file("data/listening.fs", listening);
  if (!write_music("data/music.wav")) return false;
  flow_item owner;
  time_line_item_single_shader with_sampler;
  time_line_item_single_shader plain;
  with_sampler.parse(parse_json(R"({"src": "data/listening.fs"})"));
  plain.parse(parse_json(R"({"src": "data/plasma.fs"})"));
  if (!with_sampler.load(&owner.textures, fs, &ready, false) || !plain.load(&owner.textures, fs, &ready, false)) return false;
  music_spectrum spectrum;
  float time = 0.0f;
  // The engine's frame inputs: the spectrum at the frame's time, then the draw.
  const frame_loop measured{[&] { with_sampler.start(window_width, window_height, &ready); },
                            [&] {
                              time = time < 9.0f ? time + 0.01f : 0.0f;
                              spectrum.update(fs, "data/music.wav", time, 0.0f);
                              glClear(GL_COLOR_BUFFER_BIT);
                              with_sampler.render(time, &ready);
                            }};
  const frame_loop computed_once{measured.prepare, [&] {
                                   time = time < 9.0f ? time + 0.01f : 0.0f;
                                   glClear(GL_COLOR_BUFFER_BIT);
                                   with_sampler.render(time, &ready);
                                 }};
  const frame_loop baseline{[&] { plain.start(window_width, window_height, &ready); },
                            [&] {
                              glClear(GL_COLOR_BUFFER_BIT);
                              plain.render(time += 0.01f, &ready);
                            }};
  double m = 0, b = 0;
  spectrum.update(fs, "data/music.wav", 0.5f, 0.0f);
  const double ratio = best_ratio(measured, computed_once, 20, m, b);
  report("single shader, iSpectrum computed per frame / once", ratio, m, b, "  (goal <= 1.05)");
  const double whole_ratio = best_ratio(measured, baseline, 20, m, b);
  report("single shader with iSpectrum / without the sampler", whole_ratio, m, b, "");
  // The same with smoothing over its windows, printed only.
  const frame_loop smoothed{measured.prepare, [&] {
                              time = time < 9.0f ? time + 0.01f : 0.0f;
                              spectrum.update(fs, "data/music.wav", time, 0.8f);
                              glClear(GL_COLOR_BUFFER_BIT);
                              with_sampler.render(time, &ready);
                            }};
  const double smoothed_ratio = best_ratio(smoothed, baseline, 20, m, b);
  report("single shader with iSpectrum smoothed / without", smoothed_ratio, m, b, "");
  spectrum.release();
  with_sampler.stop();
  plain.stop();
  return true;
}

}  // namespace

int main() {
  if (glfwInit() != GLFW_TRUE) {
    std::printf("bench_effects: no display\n");
    return 1;
  }
  window_settings settings;
  settings.title = "bench_effects";
  settings.width = window_width;
  settings.height = window_height;
  settings.visible = false;
  settings.forward_compatible = true;
  settings.swap_interval = 0;
  glewExperimental = GL_TRUE;
  GLFWwindow* window = open_gl_window(settings).window;
  if (window == nullptr) {
    std::printf("bench_effects: no GL 4.2 core context\n");
    glfwTerminate();
    return 1;
  }

  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("kestrune-bench-effects-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  write_file("data/base3.vs", vertex_shader);
  write_file("data/plasma.fs", plasma_shader);
  write_file("data/colour.fs", colour_shader);
  write_file("data/compose.fs", compose_shader);
  set_error_box_handler([](const std::string& message) { std::printf("error box: %s\n", message.c_str()); });

  bool ready = false;
  std::fflush(stdout);
  script_engine_init(ready);
  demo_filesystem fs;
  fs.open();
  std::printf("bench_effects (%dx%d window, Mesa: %s)\n", window_width, window_height,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  bool ok = single_shader_bench(fs, ready);
  ok = layers_bench(fs, ready) && ok;
  ok = geometry_script_bench(fs, ready) && ok;
  ok = sync_tracks_bench(fs, ready) && ok;
  ok = spectrum_bench(fs, ready) && ok;

  script_engine_cleanup(ready);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  glfwDestroyWindow(window);
  glfwTerminate();
  return ok ? 0 : 1;
}

#include "watch/watch_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "core/demo_clock.h"
#include "core/flow_item.h"

namespace {

constexpr float strip_height = 36.0f;
constexpr int lanes = 3;
constexpr std::size_t shown_problems = 4;
constexpr const char* glsl_version = "#version 150";
// How often the running time and the frame rate are brought up to date.
constexpr std::int64_t running_redraw_ns = 50'000'000;
// The frame rate shown is counted over half a second.
constexpr std::int64_t frame_rate_span_ns = 500'000'000;

const ImVec4 strip_colour(40.0f / 255.0f, 40.0f / 255.0f, 48.0f / 255.0f, 1.0f);
const ImU32 item_colour = IM_COL32(70, 110, 160, 255);
const ImU32 drawn_colour = IM_COL32(240, 170, 40, 255);
const ImU32 loop_colour = IM_COL32(80, 200, 120, 70);
const ImU32 playhead_colour = IM_COL32(255, 60, 60, 255);
const ImU32 label_colour = IM_COL32(255, 255, 255, 255);
const ImVec4 problem_colour(1.0f, 0.45f, 0.4f, 1.0f);

const ImVec2 bar_padding(8.0f, 4.0f);
// Software rasterisers such as Mesa's work in tiles of 64 by 64 pixels from
// the top left of the window: a bar across the top whose height is a whole
// number of tiles is copied onto the frame as plain memory and takes the
// place of the demo's pixels there, where a part of a tile is shaded pixel
// by pixel. (This is also why the watch window has no depth buffer.)
constexpr float tile_pixels = 64.0f;
// The spectrum strip's height, in text lines.
constexpr std::size_t spectrum_lines = 2;

// The sync editor's link, then "name value" for each sync track, on one
// line; empty without either.
std::string track_line(const overlay_view& view) {
  std::string line = view.editor_link != nullptr ? *view.editor_link : std::string();
  if (view.track_names == nullptr || view.track_values == nullptr) return line;
  const std::size_t count = std::min(view.track_names->size(), view.track_values->size());
  for (std::size_t i = 0; i < count; ++i) {
    char value[32];
    std::snprintf(value, sizeof value, " %.3f", static_cast<double>((*view.track_values)[i]));
    line += (line.empty() ? "" : "   ") + (*view.track_names)[i] + value;
  }
  return line;
}

// The bar's height for a number of text lines besides the time, in ImGui's units: what
// it holds, rounded up to whole tiles of the framebuffer.
float bar_height(std::size_t problem_lines) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float content = bar_padding.y * 2.0f + ImGui::GetTextLineHeight() + style.ItemSpacing.y +
                        strip_height +
                        static_cast<float>(problem_lines) * ImGui::GetTextLineHeightWithSpacing();
  const float scale = io.DisplayFramebufferScale.y > 0.0f ? io.DisplayFramebufferScale.y : 1.0f;
  const float pixels = std::ceil(content * scale / tile_pixels) * tile_pixels;
  return std::min(pixels / scale, io.DisplaySize.y);
}

void draw_strip(ImDrawList& list, ImVec2 origin, float width, const overlay_view& view,
                double total) {
  const auto x_of = [&](double t) {
    return origin.x + static_cast<float>(std::clamp(t / total, 0.0, 1.0)) * width;
  };
  if (view.looping) {
    list.AddRectFilled(ImVec2(x_of(view.loop_start), origin.y),
                       ImVec2(x_of(view.loop_end), origin.y + strip_height), loop_colour);
  }
  const float lane_height = strip_height / lanes;
  for (std::size_t i = 0; i < view.flow->size(); ++i) {
    const flow_item& item = (*view.flow)[i];
    const bool drawn = view.drawn != nullptr && view.drawn->flow_position == item.flow_position;
    const float top = origin.y + lane_height * static_cast<float>(i % lanes);
    const ImVec2 from(x_of(item.start_time), top + 1.0f);
    const ImVec2 to(std::max(x_of(item.end_time), from.x + 2.0f), top + lane_height - 1.0f);
    list.AddRectFilled(from, to, drawn ? drawn_colour : item_colour, 2.0f);
    list.PushClipRect(from, to, true);
    list.AddText(ImVec2(from.x + 2.0f, top), label_colour, item.name.c_str());
    list.PopClipRect();
  }
  const float head = x_of(view.time);
  list.AddLine(ImVec2(head, origin.y - 2.0f), ImVec2(head, origin.y + strip_height + 2.0f),
               playhead_colour, 2.0f);
}

// ImGui's area from `min` to `max` (origin at the top left) in the pixels
// of a framebuffer of the given size.
pixel_rect to_pixels(ImVec2 min, ImVec2 max, ImVec2 scale, int framebuffer_width,
                     int framebuffer_height) {
  const int left = std::max(0, static_cast<int>(std::floor(min.x * scale.x)));
  const int right = std::min(framebuffer_width, static_cast<int>(std::ceil(max.x * scale.x)));
  const int top = std::max(0, static_cast<int>(std::floor(min.y * scale.y)));
  const int bottom = std::min(framebuffer_height, static_cast<int>(std::ceil(max.y * scale.y)));
  pixel_rect rect;
  rect.x = left;
  rect.y = framebuffer_height - bottom;
  rect.width = std::max(0, right - left);
  rect.height = std::max(0, bottom - top);
  return rect;
}

void clear_rect(const pixel_rect& rect, const ImVec4& colour) {
  if (rect.width <= 0 || rect.height <= 0) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glClearColor(colour.x, colour.y, colour.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The mouse reaches ImGui by polling, which is not done while the panel is
// cached; these callbacks only note that something happened. ImGui keeps a
// single context, so one overlay is open at a time.
bool input_pending = false;
GLFWcursorposfun previous_cursor_callback = nullptr;
GLFWmousebuttonfun previous_button_callback = nullptr;
GLFWscrollfun previous_scroll_callback = nullptr;

void on_cursor(GLFWwindow* window, double x, double y) {
  input_pending = true;
  if (previous_cursor_callback != nullptr) previous_cursor_callback(window, x, y);
}

void on_button(GLFWwindow* window, int button, int action, int mods) {
  input_pending = true;
  if (previous_button_callback != nullptr) previous_button_callback(window, button, action, mods);
}

void on_scroll(GLFWwindow* window, double x, double y) {
  input_pending = true;
  if (previous_scroll_callback != nullptr) previous_scroll_callback(window, x, y);
}

bool any_button_down(GLFWwindow* window) {
  for (int button = GLFW_MOUSE_BUTTON_1; button <= GLFW_MOUSE_BUTTON_LAST; ++button) {
    if (glfwGetMouseButton(window, button) == GLFW_PRESS) return true;
  }
  return false;
}

// GL state the panel's drawing and copying change and must give back.
class framebuffer_state {
public:
  framebuffer_state() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, scissor_box);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
  }
  ~framebuffer_state() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    if (scissor) glEnable(GL_SCISSOR_TEST); else glDisable(GL_SCISSOR_TEST);
    glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
  }
  framebuffer_state(const framebuffer_state&) = delete;
  framebuffer_state& operator=(const framebuffer_state&) = delete;

private:
  GLint draw = 0;
  GLint read = 0;
  GLboolean scissor = GL_FALSE;
  GLint scissor_box[4] = {};
  GLfloat clear_colour[4] = {};
};

// The state the panel's copy onto the frame changes and must give back,
// besides the framebuffer's. The copy samples a texture unit of its own, the
// last one, which nothing else binds: that binding is not given back, and
// binding the same texture there again in the next frame changes nothing.
class copy_state {
public:
  copy_state() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask);
    blend = glIsEnabled(GL_BLEND);
    cull = glIsEnabled(GL_CULL_FACE);
  }
  ~copy_state() {
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vertex_array));
    glActiveTexture(static_cast<GLenum>(active_texture));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glColorMask(colour_mask[0], colour_mask[1], colour_mask[2], colour_mask[3]);
    if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    if (cull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
  }
  copy_state(const copy_state&) = delete;
  copy_state& operator=(const copy_state&) = delete;

private:
  framebuffer_state framebuffer;
  GLint program = 0;
  GLint vertex_array = 0;
  GLint active_texture = GL_TEXTURE0;
  GLint viewport[4] = {};
  GLboolean colour_mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean blend = GL_FALSE;
  GLboolean cull = GL_FALSE;
};

// The panel copied as two triangles of one rectangle, texel for pixel:
// software rasterisers turn exactly this into a plain copy of memory.
const char* const copy_vertex_text = R"(#version 150
uniform vec4 rect;
out vec2 uv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
  uv = mix(rect.xy, rect.zw, corners[gl_VertexID]);
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const copy_fragment_text = R"(#version 150
uniform sampler2D panel;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(panel, uv); }
)";

GLuint compile_copy_program(int unit) {
  const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(vertex, 1, &copy_vertex_text, nullptr);
  glShaderSource(fragment, 1, &copy_fragment_text, nullptr);
  glCompileShader(vertex);
  glCompileShader(fragment);
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glBindFragDataLocation(program, 0, "colour");
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    glDeleteProgram(program);
    return 0;
  }
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "panel"), unit);
  glUseProgram(static_cast<GLuint>(previous));
  return program;
}

}  // namespace

double flow_total(const std::vector<flow_item>& flow) {
  double total = 0.0;
  for (const flow_item& item : flow) {
    if (std::isfinite(item.end_time)) total = std::max(total, static_cast<double>(item.end_time));
  }
  return total;
}

watch_overlay::~watch_overlay() { close(); }

bool watch_overlay::open(GLFWwindow* window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written into the demo's folder
  // The overlay keeps the window's cursor; asking the window system to set
  // it again in every frame costs a round trip.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  // Installed first, so that ImGui's own callbacks pass the events on.
  this->window = window;
  input_pending = false;
  previous_cursor_callback = glfwSetCursorPosCallback(window, on_cursor);
  previous_button_callback = glfwSetMouseButtonCallback(window, on_button);
  previous_scroll_callback = glfwSetScrollCallback(window, on_scroll);
  if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
    restore_callbacks();
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init(glsl_version)) {
    ImGui_ImplGlfw_Shutdown();
    restore_callbacks();
    ImGui::DestroyContext();
    return false;
  }
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  copy_unit = std::max(units - 1, 0);
  copy_program = compile_copy_program(copy_unit);
  copy_rect_location = copy_program != 0 ? glGetUniformLocation(copy_program, "rect") : -1;
  glGenVertexArrays(1, &copy_vertex_array);
  opened = true;
  return true;
}

void watch_overlay::restore_callbacks() {
  glfwSetCursorPosCallback(window, previous_cursor_callback);
  glfwSetMouseButtonCallback(window, previous_button_callback);
  glfwSetScrollCallback(window, previous_scroll_callback);
  previous_cursor_callback = nullptr;
  previous_button_callback = nullptr;
  previous_scroll_callback = nullptr;
}

void watch_overlay::close() {
  if (!opened) return;
  release_cache();
  if (copy_program != 0) glDeleteProgram(copy_program);
  if (copy_vertex_array != 0) glDeleteVertexArrays(1, &copy_vertex_array);
  copy_program = 0;
  copy_vertex_array = 0;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  restore_callbacks();
  ImGui::DestroyContext();
  opened = false;
}

void watch_overlay::toggle() {
  visible = !visible;
  cache_valid = false;
}

watch_overlay::panel_state watch_overlay::state_of(const overlay_view& view) {
  panel_state state;
  state.flow = view.flow;
  state.flow_size = view.flow != nullptr ? view.flow->size() : 0;
  state.drawn = view.drawn != nullptr ? static_cast<int>(view.drawn->flow_position) : -1;
  state.paused = view.paused;
  state.looping = view.looping;
  state.loop_start = view.loop_start;
  state.loop_end = view.loop_end;
  state.problem_count = view.problem_count;
  return state;
}

bool watch_overlay::same(const panel_state& a, const panel_state& b) {
  const auto key = [](const panel_state& s) {
    return std::tie(s.flow, s.flow_size, s.drawn, s.paused, s.looping, s.loop_start, s.loop_end,
                    s.problem_count);
  };
  return key(a) == key(b);
}

bool watch_overlay::redraw_due(const overlay_view& view, std::int64_t now) const {
  if (!cache_valid || input_pending || any_button_down(window)) return true;
  if (view.framebuffer_width != cache_width || view.framebuffer_height != cache_height) return true;
  if (!same(state_of(view), drawn_state)) return true;
  if (view.time == drawn_time) return false;
  // A paused time that moved was a seek: shown at once.
  return view.paused || now - drawn_at_ns >= running_redraw_ns;
}

bool watch_overlay::make_cache(int width, int height) {
  if (cache_framebuffer != 0 && width == cache_width && height == cache_height) return true;
  release_cache();
  if (width <= 0 || height <= 0) return false;
  GLint previous_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  // ImGui draws into the first; the panel is copied from there into the
  // second, which is only ever sampled. Mesa's software renderer keeps a
  // texture once drawn into as a target of its idle batches, and then
  // waits for the frame in progress whenever it is sampled.
  for (unsigned* texture : {&cache_texture, &panel_texture}) {
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    // Unsized, so that Mesa takes the layout of the data named (BGRA, the
    // window's own) and the copy onto the frame is a copy of memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  glGenFramebuffers(1, &cache_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, cache_framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cache_texture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    release_cache();
    return false;
  }
  cache_width = width;
  cache_height = height;
  return true;
}

void watch_overlay::release_cache() {
  if (cache_framebuffer != 0) glDeleteFramebuffers(1, &cache_framebuffer);
  if (cache_texture != 0) glDeleteTextures(1, &cache_texture);
  if (panel_texture != 0) glDeleteTextures(1, &panel_texture);
  cache_framebuffer = 0;
  cache_texture = 0;
  panel_texture = 0;
  cache_width = 0;
  cache_height = 0;
  cache_valid = false;
}

void watch_overlay::copy_panel() {
  const pixel_rect& panel = panel_rect;
  if (panel.width <= 0 || panel.height <= 0) return;
  if (copy_program == 0) {
    framebuffer_state saved;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cache_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(panel.x, panel.y, panel.x + panel.width, panel.y + panel.height, panel.x,
                      panel.y, panel.x + panel.width, panel.y + panel.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    return;
  }
  // Drawn, not blitted: a blit makes a software renderer finish the frame
  // first, where this draw joins the frame's own work.
  copy_state saved;
  glViewport(0, 0, cache_width, cache_height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(copy_program);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + copy_unit));
  glBindTexture(GL_TEXTURE_2D, panel_texture);
  glBindSampler(static_cast<GLuint>(copy_unit), 0);
  if (copy_rect_stale) {
    const float width = static_cast<float>(cache_width);
    const float height = static_cast<float>(cache_height);
    glUniform4f(copy_rect_location, static_cast<float>(panel.x) / width,
                static_cast<float>(panel.y) / height, static_cast<float>(panel.x + panel.width) / width,
                static_cast<float>(panel.y + panel.height) / height);
    copy_rect_stale = false;
  }
  glBindVertexArray(copy_vertex_array);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

bool watch_overlay::prepare(const overlay_view& view, double& seek_to) {
  if (!opened) return false;
  ImGuiIO& io = ImGui::GetIO();
  if (!visible) {
    // Hidden, the overlay costs the frame nothing. This ImGui reads the
    // keys and the mouse afresh at each new frame; only typed characters
    // queue up, and nothing here wants them.
    io.InputQueueCharacters.resize(0);
    input_pending = false;
    return false;
  }
  const std::int64_t now = demo_clock_now();
  ++frames_counted;
  if (counted_since == 0) counted_since = now;
  if (now - counted_since >= frame_rate_span_ns) {
    shown_fps = frames_counted * 1e9 / static_cast<double>(now - counted_since);
    frames_counted = 0;
    counted_since = now;
  }
  if (!redraw_due(view, now)) return false;
  const bool asked = draw_panel(view, seek_to);
  drawn_at_ns = now;
  drawn_time = view.time;
  drawn_state = state_of(view);
  // A press and its release may come in one batch of events: the panel is
  // drawn again until ImGui has seen the button go up. ImGui also sizes a
  // new window over its first frames: drawn until it settles.
  input_pending = ImGui::IsAnyItemActive() || !panel_settled;
  return asked;
}

void watch_overlay::draw() {
  if (!opened || !visible) return;
  if (drawn_directly) {
    framebuffer_state saved;
    render_panel();
  } else if (cache_valid) {
    copy_panel();
  }
}

bool watch_overlay::draw_panel(const overlay_view& view, double& seek_to) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  const double total = view.flow != nullptr ? std::max(flow_total(*view.flow), 1.0) : 1.0;
  const std::size_t problem_lines =
      view.problems != nullptr ? std::min(view.problems->size(), shown_problems) : 0;
  const std::string tracks = track_line(view);
  const std::size_t track_lines = tracks.empty() ? 0 : 1;
  const bool spectrum = view.spectrum != nullptr && view.spectrum_bins > 0;
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, bar_height(problem_lines + track_lines + (spectrum ? spectrum_lines : 0))), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, bar_padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("watch", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::Text("%.2f / %.2f  %s", view.time, total, view.paused ? "paused" : "playing");
  if (view.looping) {
    ImGui::SameLine();
    ImGui::Text(" loop %.2f - %.2f", view.loop_start, view.loop_end);
  }
  ImGui::SameLine();
  ImGui::Text("  %.0f fps  %.2f ms", shown_fps, shown_fps > 0.0 ? 1000.0 / shown_fps : 0.0);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  bool asked = false;
  ImGui::InvisibleButton("time line", ImVec2(width, strip_height));
  if (ImGui::IsItemActive() && view.flow != nullptr) {
    const double at = std::clamp((io.MousePos.x - origin.x) / width, 0.0f, 1.0f) * total;
    // A drag seeks when the playhead has moved, not in every frame.
    if (std::fabs(at - last_asked) > 1e-3) {
      seek_to = at;
      last_asked = at;
      asked = true;
    }
  } else {
    last_asked = -1.0;
  }
  if (view.flow != nullptr) draw_strip(*ImGui::GetWindowDrawList(), origin, width, view, total);

  if (!tracks.empty()) ImGui::TextUnformatted(tracks.c_str());
  if (spectrum) {
    const float lines = static_cast<float>(spectrum_lines);
    const float height = lines * ImGui::GetTextLineHeightWithSpacing() - ImGui::GetStyle().ItemSpacing.y;
    ImGui::PlotHistogram("##spectrum", view.spectrum, view.spectrum_bins, 0, nullptr, 0.0f, 1.0f,
                         ImVec2(width, height));
  }
  if (view.problems != nullptr) {
    const std::size_t count = view.problems->size();
    for (std::size_t i = count - problem_lines; i < count; ++i) {
      ImGui::TextColored(problem_colour, "%s", (*view.problems)[i].c_str());
    }
  }
  const ImVec2 position = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::Render();

  ImDrawData* const data = ImGui::GetDrawData();
  const int width_px = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  const int height_px = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  const pixel_rect panel = to_pixels(position, ImVec2(position.x + size.x, position.y + size.y),
                                     data->FramebufferScale, width_px, height_px);
  strip_rect = view.flow != nullptr ? to_pixels(origin, ImVec2(origin.x + width, origin.y + strip_height),
                                                data->FramebufferScale, width_px, height_px)
                                    : pixel_rect{};
  panel_settled = cache_valid && panel.x == panel_rect.x && panel.y == panel_rect.y &&
                  panel.width == panel_rect.width && panel.height == panel_rect.height;
  copy_rect_stale = copy_rect_stale || !panel_settled;
  panel_rect = panel;
  framebuffer_state saved;
  // Without a texture to keep it in, the panel is drawn straight onto the
  // frame, after the demo's, in every frame.
  drawn_directly = !make_cache(width_px, height_px);
  if (drawn_directly) return asked;
  glBindFramebuffer(GL_FRAMEBUFFER, cache_framebuffer);
  render_panel();
  if (panel.width > 0 && panel.height > 0) {
    GLint previous_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
    glBindTexture(GL_TEXTURE_2D, panel_texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, panel.x, panel.y, panel.x, panel.y, panel.width,
                        panel.height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  }
  cache_valid = true;
  return asked;
}

void watch_overlay::render_panel() const {
  // The solid backgrounds are clears, which a software renderer fills far
  // faster than blended triangles of the same size; ImGui draws the rest.
  clear_rect(panel_rect, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
  clear_rect(strip_rect, strip_colour);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

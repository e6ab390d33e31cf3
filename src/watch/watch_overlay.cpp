#include "watch/watch_overlay.h"

#include <tuple>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "core/demo_clock.h"
#include "core/flow_item.h"
#include "watch/framebuffer_state.h"
#include "watch/overlay_input.h"
#include "watch/track_panel.h"

namespace {

constexpr const char* glsl_version = "#version 150";
// How often the running time and the frame rate are brought up to date.
constexpr std::int64_t running_redraw_ns = 50'000'000;
constexpr int input_frames = 3;

void clear_rect(const pixel_rect& rect, const ImVec4& colour) {
  if (rect.empty()) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glClearColor(colour.x, colour.y, colour.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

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
  overlay_input::install(window);
  if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
    overlay_input::restore(window);
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init(glsl_version)) {
    ImGui_ImplGlfw_Shutdown();
    overlay_input::restore(window);
    ImGui::DestroyContext();
    return false;
  }
  cache.open();
  opened = true;
  return true;
}

void watch_overlay::close() {
  if (!opened) return;
  cache.close();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  overlay_input::restore(window);
  ImGui::DestroyContext();
  opened = false;
}

void watch_overlay::toggle() {
  visible = !visible;
  cache.invalidate();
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
  state.tracks_shown = view.tracks_panel != nullptr && view.tracks_panel->shown();
  state.tracks_revision = view.tracks_panel != nullptr ? view.tracks_panel->revision() : 0;
  return state;
}

bool watch_overlay::same(const panel_state& a, const panel_state& b) {
  const auto key = [](const panel_state& s) {
    return std::tie(s.flow, s.flow_size, s.drawn, s.paused, s.looping, s.loop_start, s.loop_end,
                    s.problem_count, s.tracks_shown, s.tracks_revision);
  };
  return key(a) == key(b);
}

bool watch_overlay::redraw_due(const overlay_view& view, std::int64_t now) const {
  if (!cache.valid() || overlay_input::pending() || overlay_input::any_button_down(window)) return true;
  if (frames_after_input > 0) return true;
  if (view.framebuffer_width != cache.width() || view.framebuffer_height != cache.height()) return true;
  if (!same(state_of(view), drawn_state)) return true;
  if (visible && view.track_values != nullptr && *view.track_values != drawn_values) return true;
  // The track panel alone shows no running time: its rows move it.
  if (!visible || view.time == drawn_time) return false;
  // A paused time that moved was a seek: shown at once.
  return view.paused || now - drawn_at_ns >= running_redraw_ns;
}

bool watch_overlay::prepare(const overlay_view& view, double& seek_to) {
  if (!opened) return false;
  ImGuiIO& io = ImGui::GetIO();
  tracks_shown = view.tracks_panel != nullptr && view.tracks_panel->shown();
  if (!showing()) {
    // Hidden, the overlay costs the frame nothing. This ImGui reads the
    // keys and the mouse afresh at each new frame; only typed characters
    // queue up, and nothing here wants them.
    io.InputQueueCharacters.resize(0);
    overlay_input::forget();
    return false;
  }
  const std::int64_t now = demo_clock_now();
  frame_rate.count(now);
  if (overlay_input::pending()) {
    frames_after_input = input_frames;
  } else if (frames_after_input > 0) {
    --frames_after_input;
  }
  if (!redraw_due(view, now)) return false;
  const bool asked = draw_panel(view, seek_to);
  drawn_at_ns = now;
  drawn_time = view.time;
  drawn_state = state_of(view);
  if (view.track_values != nullptr) drawn_values = *view.track_values;
  // A press and its release may come in one batch of events: the panel is
  // drawn again until ImGui has seen the button go up. ImGui also sizes a
  // new window over its first frames: drawn until it settles.
  if (ImGui::IsAnyItemActive() || !panel_settled) {
    overlay_input::note();
  } else {
    overlay_input::forget();
  }
  return asked;
}

void watch_overlay::draw() {
  if (!opened || !showing()) return;
  if (drawn_directly) {
    framebuffer_state saved;
    render_panel();
  } else {
    cache.copy_onto_frame();
  }
}

bool watch_overlay::draw_panel(const overlay_view& view, double& seek_to) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  const bool asked = visible && bar.lay_out(view, frame_rate, seek_to);
  if (tracks_shown) {
    track_panel_request ignored;
    tracks_layout.lay_out(*view.tracks_panel, visible ? bar.bar_max.y : 0.0f,
                          view.track_request != nullptr ? *view.track_request : ignored);
  }
  ImGui::Render();

  ImDrawData* const data = ImGui::GetDrawData();
  const int width_px = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  const int height_px = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  const pixel_rect panel =
      visible ? to_pixels(bar.bar_min, bar.bar_max, data->FramebufferScale, width_px, height_px) : pixel_rect{};
  strip_rect = visible && bar.has_strip
                   ? to_pixels(bar.strip_min, bar.strip_max, data->FramebufferScale, width_px, height_px)
                   : pixel_rect{};
  const pixel_rect tracks = tracks_shown ? to_pixels(tracks_layout.area_min, tracks_layout.area_max,
                                                     data->FramebufferScale, width_px, height_px)
                                         : pixel_rect{};
  panel_settled = cache.valid() && panel == panel_rect && tracks == tracks_rect;
  panel_rect = panel;
  tracks_rect = tracks;
  framebuffer_state saved;
  // Without a texture to keep it in, the panel is drawn straight onto the
  // frame, after the demo's, in every frame.
  drawn_directly = !cache.make(width_px, height_px);
  if (drawn_directly) return asked;
  cache.bind_for_drawing();
  render_panel();
  cache.keep({panel_rect, tracks_rect});
  return asked;
}

void watch_overlay::render_panel() const {
  // The solid backgrounds are clears, which a software renderer fills far
  // faster than blended triangles of the same size; ImGui draws the rest.
  clear_rect(panel_rect, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
  clear_rect(strip_rect, overlay_bar::strip_colour());
  clear_rect(tracks_rect, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

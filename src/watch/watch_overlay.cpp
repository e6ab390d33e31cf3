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
// With the track panel shown, its moving rows take the bar along; the bar's
// own redraws wait longer then, so that the two do not take turns (each
// drawing costs a software renderer more than a frame of the demo).
constexpr std::int64_t running_beside_rows_ns = 100'000'000;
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

// Input, a new size or a state both panels show draws both; the track
// panel's own changes (its rows among them) draw it alone, and the bar's
// running time the bar alone.
watch_overlay::panel_parts watch_overlay::parts_due(const overlay_view& view, std::int64_t now) const {
  if (!cache.valid() || overlay_input::pending() || overlay_input::any_button_down(window)) return all_parts();
  if (frames_after_input > 0) return all_parts();
  if (view.framebuffer_width != cache.width() || view.framebuffer_height != cache.height()) return all_parts();
  panel_state state = state_of(view);
  const bool tracks_moved = state.tracks_revision != drawn_state.tracks_revision;
  state.tracks_revision = drawn_state.tracks_revision;
  if (!same(state, drawn_state)) return all_parts();
  panel_parts due;
  due.tracks = tracks_shown && tracks_moved;
  // A bar whose running time moved goes with the panel's rows: one drawing
  // for both, not two a few frames apart.
  due.bar = visible && (bar_due(view, now) || (due.tracks && view.time != drawn_time));
  return due;
}

bool watch_overlay::bar_due(const overlay_view& view, std::int64_t now) const {
  if (view.track_values != nullptr && *view.track_values != drawn_values) return true;
  if (view.editor_link != nullptr ? *view.editor_link != drawn_link : !drawn_link.empty()) return true;
  if (view.time == drawn_time) return false;
  // A paused time that moved was a seek: shown at once.
  return view.paused || now - drawn_at_ns >= (tracks_shown ? running_beside_rows_ns : running_redraw_ns);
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
    // Shown again, the panels are drawn afresh.
    cache.invalidate();
    return false;
  }
  cache.take_drawn();
  const std::int64_t now = demo_clock_now();
  frame_rate.count(now);
  if (overlay_input::pending()) {
    frames_after_input = input_frames;
  } else if (frames_after_input > 0) {
    --frames_after_input;
  }
  panel_parts parts = parts_due(view, now);
  if (!parts.bar && !parts.tracks) return false;
  const bool asked = draw_panel(view, parts, seek_to);
  drawn_state = state_of(view);
  if (parts.bar) {
    drawn_at_ns = now;
    drawn_time = view.time;
    if (view.track_values != nullptr) drawn_values = *view.track_values;
    if (view.editor_link != nullptr) {
      drawn_link = *view.editor_link;
    } else {
      drawn_link.clear();
    }
  }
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

void watch_overlay::draw(const pixel_rect* within) {
  if (!opened || !showing()) return;
  if (drawn_directly) {
    framebuffer_state saved;
    render_panel(all_parts());
  } else {
    cache.copy_onto_frame(within);
  }
}

bool watch_overlay::changed_outside(const pixel_rect& within) const {
  if (!opened || !showing()) return false;
  return drawn_directly || cache.drawn_outside(within);
}

bool watch_overlay::draw_panel(const overlay_view& view, panel_parts& parts, double& seek_to) {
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
  // Moved, or a texture made anew: every panel shown is drawn again.
  if (!panel_settled || !cache.valid()) parts = all_parts();
  cache.bind_for_drawing();
  render_panel(parts);
  shown_areas.clear();
  shown_areas.push_back(panel_rect);
  shown_areas.push_back(tracks_rect);
  drawn_areas.clear();
  if (parts.bar) drawn_areas.push_back(panel_rect);
  if (parts.tracks) drawn_areas.push_back(tracks_rect);
  cache.keep(shown_areas, drawn_areas);
  return asked;
}

void watch_overlay::render_panel(const panel_parts& parts) {
  // The solid backgrounds are clears, which a software renderer fills far
  // faster than blended triangles of the same size; ImGui draws the rest.
  if (parts.bar) {
    clear_rect(panel_rect, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
    clear_rect(strip_rect, overlay_bar::strip_colour());
  }
  if (parts.tracks) clear_rect(tracks_rect, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
  ImDrawData* const data = ImGui::GetDrawData();
  if (parts.bar == visible && parts.tracks == tracks_shown) {
    ImGui_ImplOpenGL3_RenderDrawData(data);
    return;
  }
  // One panel of two: the track panel's list, or every other one (the
  // bar's, and whatever ImGui draws beside it).
  ImDrawData part = *data;
  part.TotalVtxCount = 0;
  part.TotalIdxCount = 0;
  part_lists.clear();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    ImDrawList* const list = data->CmdLists[i];
    if ((list == tracks_layout.draw_list) != parts.tracks) continue;
    part_lists.push_back(list);
    part.TotalVtxCount += list->VtxBuffer.Size;
    part.TotalIdxCount += list->IdxBuffer.Size;
  }
  part.CmdLists = part_lists.data();
  part.CmdListsCount = static_cast<int>(part_lists.size());
  ImGui_ImplOpenGL3_RenderDrawData(&part);
}

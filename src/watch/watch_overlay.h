#pragma once
// The overlay of watch mode, drawn with Dear ImGui over the demo's frame.
// Hidden, it draws nothing, so the frames are the player's own.
//
// Split by job as ImGui's own back ends are: overlay_input chains the
// window's input callbacks, panel_cache keeps the drawn panels as pixels and
// copies them onto each frame, frame_rate_counter counts, and each panel's
// layout has a file of its own (overlay_bar). This class ties them: the
// panels are drawn again only when what they show changes: input, a state
// shown in them, or the running time (a few times a second). The bar and
// the track panel are drawn apart: the bar's running time does not draw
// the track panel again; the panel's rows take the bar along only when its
// running time has moved too.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "watch/frame_rate_counter.h"
#include "watch/overlay_bar.h"
#include "watch/overlay_view.h"
#include "watch/panel_cache.h"
#include "watch/pixel_rect.h"
#include "watch/track_panel_layout.h"

struct GLFWwindow;

class watch_overlay {
public:
  watch_overlay() = default;
  ~watch_overlay();
  watch_overlay(const watch_overlay&) = delete;
  watch_overlay& operator=(const watch_overlay&) = delete;

  // Installs ImGui on `window` (its input callbacks chain to the ones
  // already installed); false when the back ends could not start.
  bool open(GLFWwindow* window);
  void close();
  void toggle();
  bool shown() const { return visible; }

  // Before the demo's frame: takes what was drawn in the frame before into
  // the copies (panel_cache), and draws the panel afresh when what it shows
  // has changed. Drawn then, a software renderer finishes it while the demo's
  // frame is being recorded, and the frame is not cut in two. True when the
  // author clicked or dragged the playhead: `seek_to` is then the time
  // asked for.
  bool prepare(const overlay_view& view, double& seek_to);
  // After the demo's frame: the panels over it, when shown; with `within`,
  // only those over that area (see panel_cache).
  void draw(const pixel_rect* within = nullptr);
  // Something shown outside `within` was drawn again since the panels were
  // last all drawn onto a frame, or they are drawn anew in every frame.
  bool changed_outside(const pixel_rect& within) const;

private:
  // What the panel shows apart from the running time (its size follows the
  // framebuffer's, compared apart).
  struct panel_state {
    const std::vector<flow_item>* flow = nullptr;
    std::size_t flow_size = 0;
    int drawn = -1;
    bool paused = false;
    bool looping = false;
    double loop_start = 0.0;
    double loop_end = 0.0;
    std::size_t problem_count = 0;
    bool tracks_shown = false;
    std::uint64_t tracks_revision = 0;
  };
  // The panels to draw again.
  struct panel_parts {
    bool bar = false;
    bool tracks = false;
  };
  static bool same(const panel_state& a, const panel_state& b);
  static panel_state state_of(const overlay_view& view);
  panel_parts parts_due(const overlay_view& view, std::int64_t now_ns) const;
  bool bar_due(const overlay_view& view, std::int64_t now_ns) const;
  panel_parts all_parts() const { return {visible, tracks_shown}; }
  bool draw_panel(const overlay_view& view, panel_parts& parts, double& seek_to);
  bool showing() const { return visible || tracks_shown; }
  void render_panel(const panel_parts& parts);

  GLFWwindow* window = nullptr;
  bool opened = false;
  bool visible = false;
  overlay_bar bar;
  track_panel_layout tracks_layout;
  // The track panel was shown in the last frame prepared.
  bool tracks_shown = false;
  pixel_rect tracks_rect;
  panel_cache cache;
  frame_rate_counter frame_rate;
  // The last panel laid out, and its strip.
  pixel_rect panel_rect;
  pixel_rect strip_rect;
  // No texture could be made: ImGui's last panel is drawn onto each frame.
  bool drawn_directly = false;
  bool panel_settled = false;
  // Frames still drawn after input: ImGui takes a batch of mouse events
  // (a move, a press and a release) over several frames.
  int frames_after_input = 0;
  panel_state drawn_state;
  double drawn_time = 0.0;
  // The track values the bar shows: an edit while paused changes them.
  std::vector<float> drawn_values;
  std::string drawn_link;
  std::int64_t drawn_at_ns = 0;
  // Kept between frames, so that drawing allocates nothing.
  std::vector<ImDrawList*> part_lists;
  std::vector<pixel_rect> shown_areas;
  std::vector<pixel_rect> drawn_areas;
};

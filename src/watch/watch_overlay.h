#pragma once
// The overlay of watch mode, drawn with Dear ImGui over the demo's frame:
// the time and the total, a strip with one bar per flow item (the drawn one
// highlighted) and a playhead to click or drag, the pause and loop state,
// the frame rate, the sync tracks' values, the music's spectrum (for demos
// that sample it) and the last problems. Hidden, it draws nothing, so the
// frames are the player's own.
//
// A software rasteriser spends more on ImGui's blended, textured triangles
// than on a simple scene, so the panel, a bar across the top of the window,
// is drawn opaque into a texture of its own and copied onto each frame; it
// is drawn again only when what it shows changes: input, a state shown in
// it, or the running time (a few times a second).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct GLFWwindow;
class flow_item;

struct overlay_view {
  double time = 0.0;
  const std::vector<flow_item>* flow = nullptr;
  const flow_item* drawn = nullptr;
  bool paused = false;
  bool looping = false;
  double loop_start = 0.0;
  double loop_end = 0.0;
  const std::deque<std::string>* problems = nullptr;
  // The sync tracks and their values at this frame; null or empty when the
  // demo declares none.
  const std::vector<std::string>* track_names = nullptr;
  const std::vector<float>* track_values = nullptr;
  // The music's spectrum at this frame (row 0 of iSpectrum), `spectrum_bins`
  // values from 0 to 1; null unless the demo declares the sampler.
  const float* spectrum = nullptr;
  int spectrum_bins = 0;
  // The sync editor link's state; null without one.
  const std::string* editor_link = nullptr;
  // Problems reported so far: a new one redraws the panel.
  std::size_t problem_count = 0;
  int framebuffer_width = 0;
  int framebuffer_height = 0;
};

// An area of a framebuffer in pixels, origin at the bottom left.
struct pixel_rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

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

  // Before the demo's frame: draws the panel afresh when what it shows has
  // changed. Drawn then, a software renderer finishes it while the demo's
  // frame is being recorded, and the frame is not cut in two. True when the
  // author clicked or dragged the playhead: `seek_to` is then the time
  // asked for.
  bool prepare(const overlay_view& view, double& seek_to);
  // After the demo's frame: the panel over it, when shown.
  void draw();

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
  };
  static bool same(const panel_state& a, const panel_state& b);
  static panel_state state_of(const overlay_view& view);
  bool redraw_due(const overlay_view& view, std::int64_t now_ns) const;
  bool draw_panel(const overlay_view& view, double& seek_to);
  bool make_cache(int width, int height);
  void release_cache();
  void copy_panel();
  void render_panel() const;
  void restore_callbacks();

  GLFWwindow* window = nullptr;
  bool opened = false;
  bool visible = false;
  double last_asked = -1.0;

  unsigned copy_program = 0;
  unsigned copy_vertex_array = 0;
  int copy_rect_location = -1;
  int copy_unit = 0;
  bool copy_rect_stale = true;
  unsigned cache_framebuffer = 0;
  unsigned cache_texture = 0;
  unsigned panel_texture = 0;
  int cache_width = 0;
  int cache_height = 0;
  bool cache_valid = false;
  // The last panel laid out, and its strip.
  pixel_rect panel_rect;
  pixel_rect strip_rect;
  // No texture could be made: ImGui's last panel is drawn onto each frame.
  bool drawn_directly = false;
  bool panel_settled = false;
  panel_state drawn_state;
  double drawn_time = 0.0;
  std::int64_t drawn_at_ns = 0;
  int frames_counted = 0;
  std::int64_t counted_since = 0;
  double shown_fps = 0.0;
};

// The end of the last item: the length the strip shows.
double flow_total(const std::vector<flow_item>& flow);

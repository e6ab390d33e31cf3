#pragma once
// The overlay of watch mode, drawn with Dear ImGui over the demo's frame:
// the time and the total, a strip with one bar per flow item (the drawn one
// highlighted) and a playhead to click or drag, the pause and loop state,
// the frame rate, and the last problems. Hidden, it draws nothing, so the
// frames are the player's own.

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
  void toggle() { visible = !visible; }
  bool shown() const { return visible; }

  // One frame of the overlay after the demo's frame. True when the author
  // clicked or dragged the playhead: `seek_to` is then the time asked for.
  bool draw(const overlay_view& view, double& seek_to);

private:
  bool opened = false;
  bool visible = false;
  double last_asked = -1.0;
};

// The end of the last item: the length the strip shows.
double flow_total(const std::vector<flow_item>& flow);

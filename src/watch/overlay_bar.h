#pragma once
// The overlay's bar across the top of the window, laid out with Dear
// ImGui: the time and the total, a strip with one bar per flow item (the
// drawn one highlighted) and a playhead to click or drag, the pause and
// loop state, the frame rate, the sync tracks' values, the music's spectrum
// (for demos that sample it) and the last problems.

#include <imgui.h>

#include "watch/overlay_view.h"

class frame_rate_counter;

class overlay_bar {
public:
  // Lays the bar out in the ImGui frame being built. True when the author
  // clicked or dragged the playhead: `seek_to` is then the time asked for.
  bool lay_out(const overlay_view& view, const frame_rate_counter& rate, double& seek_to);

  // Where the last bar and its strip were, in ImGui's units (origin at the
  // top left); the strip is empty without a time line.
  ImVec2 bar_min, bar_max;
  ImVec2 strip_min, strip_max;
  bool has_strip = false;
  // Its solid backgrounds, which are clears rather than triangles.
  static ImVec4 strip_colour();

private:
  double last_asked = -1.0;
};

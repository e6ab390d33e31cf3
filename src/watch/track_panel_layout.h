#pragma once
// The track panel laid out with Dear ImGui, on the right of the window
// below the bar: one column per track (its name, a mark for unsaved edits,
// its value at the cursor row), one line per row (bars and beats marked),
// each key's value and interpolation, the interpolation running down the
// column between keys, the cursor row and the selection, the music's
// waveform beside the row numbers; under the grid, a curve lane with the
// cursor track's curve over the rows shown (from the same interpolation the
// frame uses) and its keys as points to drag to a new value; a status line
// at the bottom. A click puts the cursor on a cell, the wheel moves it.

#include <cstddef>

#include <imgui.h>

class track_panel;
struct track_panel_request;

class track_panel_layout {
public:
  // Lays the panel out in the ImGui frame being built, below `top` (ImGui
  // units). Clicks and the wheel go to `panel`, and what they ask to `request`.
  void lay_out(track_panel& panel, float top, track_panel_request& request);
  // The panel's width for `tracks` tracks, in ImGui's units at a scale of
  // one: whole 64-pixel tiles. The window widens by this much to show the
  // panel beside the demo.
  static int width_for(std::size_t tracks);

  // Where the panel was, in ImGui's units (origin at the top left), and
  // its window's draw list, to be drawn apart from the bar's.
  ImVec2 area_min, area_max;
  const ImDrawList* draw_list = nullptr;

private:
  struct lane {
    ImVec2 min, max;
    float low = 0.0f, high = 1.0f;  // the values at its bottom and top
    long long first_row = 0;
    int rows = 1;
  };
  void lay_out_lane(track_panel& panel, const lane& area, track_panel_request& request);

  // A key of the lane being dragged: its row, and the lane's range while
  // the drag lasts.
  bool dragging = false;
  unsigned dragged_row = 0;
  float drag_low = 0.0f, drag_high = 1.0f;
};

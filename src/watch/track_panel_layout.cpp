/*
 * Draws the track panel at the display's right edge with Dear ImGui and passes mouse input back to
 * it. lay_out() runs once per frame from top to bottom: header, grid of rows, curve lane, status
 * line. Nothing is edited here: clicks, the wheel and a finished drag go to track_panel, which
 * fills in the request. Between frames a drag lives in dragging, dragged_row and the value range
 * held in drag_low and drag_high.
 */
#include "watch/track_panel_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sync/sync_tracks.h"
#include "watch/track_panel.h"
#include "watch/track_panel_texts.h"

namespace {

constexpr float waveform_width = 20.0f;
constexpr float row_number_width = 52.0f;
// The curve lane's height (at most a share of the panel's), the fewest
// rows it spans, and how near a key the mouse must be to take it.
constexpr float lane_height_most = 84.0f;
constexpr float lane_share = 0.25f;
constexpr int lane_rows_least = 64;
constexpr float grab_distance = 6.0f;
constexpr float column_width = 80.0f;
constexpr float padding = 4.0f;
// As the bar: whole tiles of a software rasteriser (see overlay_bar.cpp).
constexpr float tile_pixels = 64.0f;
constexpr float widest_share = 0.6f;
// The status line may wrap onto a second.
constexpr float status_lines = 2.0f;

const ImU32 text_colour = IM_COL32(220, 220, 220, 255);
const ImU32 dim_colour = IM_COL32(120, 120, 130, 255);
const ImU32 bar_row_colour = IM_COL32(60, 60, 72, 255);
const ImU32 beat_row_colour = IM_COL32(42, 42, 50, 255);
const ImU32 cursor_row_colour = IM_COL32(90, 40, 40, 255);
const ImU32 cursor_cell_colour = IM_COL32(170, 60, 50, 255);
const ImU32 selection_colour = IM_COL32(50, 80, 140, 255);
const ImU32 unsaved_colour = IM_COL32(255, 190, 60, 255);
const ImU32 status_colour = IM_COL32(255, 140, 120, 255);
// Step, linear, smooth, ramp: the colour of the line running down from a key.
const ImU32 interpolation_colours[4] = {IM_COL32(0, 0, 0, 0), IM_COL32(90, 200, 120, 255),
                                        IM_COL32(90, 160, 240, 255), IM_COL32(230, 110, 200, 255)};
// Indexed by interpolation & 3 like the colours above, so both tables need four entries in the
// same order.
const char interpolation_letters[4] = {'S', 'L', 'M', 'R'};
const ImU32 waveform_colour = IM_COL32(80, 150, 200, 255);
const ImU32 lane_colour = IM_COL32(24, 24, 30, 255);
const ImU32 curve_colour = IM_COL32(240, 200, 90, 255);
const ImU32 point_colour = IM_COL32(255, 255, 255, 255);
const ImU32 lane_cursor_colour = IM_COL32(200, 70, 60, 255);

// Rounds up in framebuffer pixels and converts back to units: 300 units at scale 1 become 320, and
// at scale 1.5 the 450 pixels become 512, about 341.3 units.
float whole_tiles(float units, float scale) { return std::ceil(units * scale / tile_pixels) * tile_pixels / scale; }

// The key on `row`, or null; `shaping` the key before or on it.
const sync_key* key_on(const std::vector<sync_key>& keys, std::uint32_t row, const sync_key*& shaping) {
  // Needs keys in row order. The first key past the row is found, and the one before it shapes the
  // row. With keys on 0 and 16, row 10 is shaped by the key on 0 and gives null, while row 16
  // gives its own key. Before the first key both are null.
  auto after = std::upper_bound(keys.begin(), keys.end(), row, [](std::uint32_t r, const sync_key& k) { return r < k.row; });
  shaping = after == keys.begin() ? nullptr : &*std::prev(after);
  return shaping != nullptr && shaping->row == row ? shaping : nullptr;
}

}  // namespace

int track_panel_layout::width_for(std::size_t tracks) {
  // Never narrower than three tracks: 20 + 52 + 240 + 8 is 320, exactly five tiles. Four tracks
  // need 400 and get 448.
  const float wanted = waveform_width + row_number_width + column_width * static_cast<float>(std::max<std::size_t>(tracks, 3)) +
                       padding * 2.0f;
  return static_cast<int>(whole_tiles(wanted, 1.0f));
}

void track_panel_layout::lay_out(track_panel& panel, float top, track_panel_request& request) {
  const ImGuiIO& io = ImGui::GetIO();
  const sync_tracks* tracks = panel.tracks();
  const std::size_t count = tracks != nullptr ? tracks->size() : 0;
  const float scale = io.DisplayFramebufferScale.x > 0.0f ? io.DisplayFramebufferScale.x : 1.0f;
  const float wanted = static_cast<float>(width_for(count));
  // The limit is rounded down where the wish is rounded up, so the width stays on whole tiles and
  // within the share. Ten tracks want 896 units at scale 1; a display 1280 wide allows 768.
  const float width = std::min(whole_tiles(wanted, scale), std::floor(io.DisplaySize.x * widest_share * scale / tile_pixels) * tile_pixels / scale);
  const float left = io.DisplaySize.x - width;
  area_min = ImVec2(left, top);
  area_max = ImVec2(io.DisplaySize.x, io.DisplaySize.y);
  ImGui::SetNextWindowPos(area_min, ImGuiCond_Always);
  // Kept at one unit or more when top lies at or below the display's lower edge.
  ImGui::SetNextWindowSize(ImVec2(width, std::max(io.DisplaySize.y - top, 1.0f)), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("tracks", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  draw_list = &list;
  const float line = ImGui::GetTextLineHeight();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  char text[64];

  if (count == 0) {
    list.AddText(origin, status_colour, track_panel_texts::no_tracks);
  } else {
    // The header: names, unsaved marks, the values at the cursor row.
    for (std::size_t t = 0; t < count; ++t) {
      const float x = origin.x + row_number_width + column_width * static_cast<float>(t);
      const bool unsaved = panel.edits().unsaved(t);
      const std::string name = (unsaved ? std::string(track_panel_texts::unsaved_mark) : std::string()) + tracks->at(t).name();
      // A long name is cut at its column instead of running into the next.
      list.PushClipRect(ImVec2(x, origin.y), ImVec2(x + column_width - 2.0f, origin.y + line * 2.0f), true);
      list.AddText(ImVec2(x, origin.y), unsaved ? unsaved_colour : text_colour, name.c_str());
      std::snprintf(text, sizeof text, "%.3f", static_cast<double>(tracks->at(t).value_at(panel.cursor_row())));
      list.AddText(ImVec2(x, origin.y + line), t == panel.cursor_track() ? cursor_cell_colour : dim_colour, text);
      list.PopClipRect();
    }
    const float grid_top = origin.y + line * 2.0f + padding;
    const float lane_height = std::min(lane_height_most, (area_max.y - grid_top) * lane_share);
    // Leaves room below the grid for the lane, the status lines and the gaps. With the grid's top
    // at 100, the panel's end at 700 and lines of 13, the lane takes 84, the grid ends at 578 and
    // shows 36 rows.
    const float grid_bottom = area_max.y - line * status_lines - lane_height - padding * 3.0f;
    const int visible_rows = std::max(1, static_cast<int>((grid_bottom - grid_top) / line));
    // The cursor's row stays in the middle and the rows move past it. Signed, because it is
    // negative near the start: with 36 rows and the cursor on row 5 it is -13, and the first 13
    // lines stay blank.
    const std::int64_t first = static_cast<std::int64_t>(panel.cursor_row()) - visible_rows / 2;
    const std::uint32_t beat = panel.rows_per_beat() > 0 ? panel.rows_per_beat() : 4;
    const track_block selected = panel.selection();
    for (int i = 0; i < visible_rows; ++i) {
      const std::int64_t r = first + i;
      if (r < 0 || r > static_cast<std::int64_t>(panel.last_row())) continue;
      const std::uint32_t row = static_cast<std::uint32_t>(r);
      const float y = grid_top + line * static_cast<float>(i);
      const ImVec2 row_min(origin.x, y);
      const ImVec2 row_max(area_max.x - padding, y + line);
      // The first match wins: cursor, then bar, then beat. With a beat of 4, row 32 is coloured as
      // a bar and row 36 as a beat.
      if (row == panel.cursor_row()) {
        list.AddRectFilled(row_min, row_max, cursor_row_colour);
      } else if (row % (beat * 4) == 0) {
        list.AddRectFilled(row_min, row_max, bar_row_colour);
      } else if (row % beat == 0) {
        list.AddRectFilled(row_min, row_max, beat_row_colour);
      }
      // The peaks may end before the rows do. A silent row still gets a bar one unit wide, which
      // tells it from a row without a peak.
      if (row < panel.waveform().size()) {
        const float peak = std::clamp(panel.waveform()[row], 0.0f, 1.0f);
        list.AddRectFilled(ImVec2(origin.x, y + 1.0f), ImVec2(origin.x + std::max(peak * waveform_width, 1.0f), y + line - 1.0f),
                           waveform_colour);
      }
      std::snprintf(text, sizeof text, "%4u", row);
      list.AddText(ImVec2(origin.x + waveform_width, y), row % beat == 0 ? text_colour : dim_colour, text);
      for (std::size_t t = 0; t < count; ++t) {
        const float x = origin.x + row_number_width + column_width * static_cast<float>(t);
        const ImVec2 cell_min(x - 2.0f, y);
        const ImVec2 cell_max(x + column_width - 4.0f, y + line);
        // selecting() is asked as well, since selection() gives the cursor's own cell when nothing
        // is selected. The cursor's cell is filled afterwards and so stays visible inside a block.
        if (panel.selecting() && selected.holds(t, row)) list.AddRectFilled(cell_min, cell_max, selection_colour);
        if (t == panel.cursor_track() && row == panel.cursor_row()) list.AddRectFilled(cell_min, cell_max, cursor_cell_colour);
        const auto& keys = tracks->at(t).keys();
        const sync_key* shaping = nullptr;
        const sync_key* key = key_on(keys, row, shaping);
        // The number being typed hides whatever the cell holds until it is entered or cancelled.
        if (t == panel.cursor_track() && row == panel.cursor_row() && !panel.typed().empty()) {
          list.AddText(ImVec2(x, y), text_colour, (panel.typed() + "_").c_str());
        } else if (key != nullptr) {
          std::snprintf(text, sizeof text, "%8.3f %c", static_cast<double>(key->value),
                        interpolation_letters[key->interpolation & 3u]);
          list.AddText(ImVec2(x, y), text_colour, text);
        } else if (shaping != nullptr && shaping != &keys.back()) {
          const ImU32 colour = interpolation_colours[shaping->interpolation & 3u];
          if (shaping->interpolation != 0) {
            list.AddLine(ImVec2(x + column_width * 0.5f, y), ImVec2(x + column_width * 0.5f, y + line), colour, 2.0f);
          }
        } else {
          list.AddText(ImVec2(x + column_width * 0.5f - 8.0f, y), dim_colour, "---");
        }
      }
    }
    // Clicks put the cursor on a cell, the wheel moves it.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, grid_top));
    const ImVec2 grid_size(std::max(area_max.x - origin.x - padding, 1.0f), std::max(grid_bottom - grid_top, 1.0f));
    ImGui::InvisibleButton("grid", grid_size);
    if (ImGui::IsItemClicked()) {
      const float cx = io.MousePos.x - origin.x - row_number_width;
      // Uses the same first as the drawing above, so the row found is the row seen under the
      // mouse.
      const std::int64_t r = first + static_cast<std::int64_t>(std::floor((io.MousePos.y - grid_top) / line));
      if (cx >= 0.0f && r >= 0) {
        // 200 units into the columns is 2.5 columns, so track 2. Space to the right of the last
        // column counts as the last track.
        const std::size_t t = std::min(count - 1, static_cast<std::size_t>(cx / column_width));
        panel.click(t, static_cast<std::uint32_t>(std::min<std::int64_t>(r, panel.last_row())), request);
      }
    }
    // Wheel up goes to earlier rows, one row for each frame with wheel movement, however far it
    // turned.
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) panel.scroll(io.MouseWheel > 0.0f ? -1 : 1, request);

    lane curve;
    curve.min = ImVec2(origin.x, grid_bottom + padding);
    curve.max = ImVec2(area_max.x - padding, grid_bottom + padding + lane_height);
    // With 36 rows in the grid the lane still spans 64, from 32 rows before the cursor.
    curve.rows = std::max(visible_rows, lane_rows_least);
    curve.first_row = static_cast<std::int64_t>(panel.cursor_row()) - curve.rows / 2;
    lay_out_lane(panel, curve, request);
  }
  // The status line: what was refused or done last.
  if (!panel.message().empty()) {
    list.AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(origin.x, area_max.y - line * status_lines - padding),
                 status_colour, panel.message().c_str(), nullptr, area_max.x - origin.x - padding);
  }
  ImGui::End();
  // Takes back the three style variables pushed before Begin; the two counts must stay equal.
  ImGui::PopStyleVar(3);
}

// The cursor track's curve across the lane, rows from left to right, and
// its keys as points; a point dragged up or down is one edit, made when the
// button goes up.
void track_panel_layout::lay_out_lane(track_panel& panel, const lane& area, track_panel_request& request) {
  const ImGuiIO& io = ImGui::GetIO();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const sync_track& track = panel.tracks()->at(panel.cursor_track());
  const auto& keys = track.keys();
  const float width = std::max(area.max.x - area.min.x, 1.0f);
  const float height = std::max(area.max.y - area.min.y, 1.0f);
  // x_of and row_of are each other's inverse. With 64 rows over 320 units a row is 5 units wide,
  // and the cursor's row falls at 160.
  const auto x_of = [&](double row) {
    return area.min.x + static_cast<float>((row - static_cast<double>(area.first_row)) / area.rows) * width;
  };
  const auto row_of = [&](float x) { return static_cast<double>(area.first_row) + (x - area.min.x) / width * area.rows; };
  // The range: the values over the rows shown, held while a key is dragged.
  float low = 0.0f;
  float high = 0.0f;
  bool any = false;
  // One sample every two units: a width of 320 gives 160 steps and 161 points.
  const int samples = static_cast<int>(width / 2.0f);
  std::vector<ImVec2> points;
  points.reserve(static_cast<std::size_t>(samples) + 1);
  std::vector<float> values;
  for (int i = 0; i <= samples; ++i) {
    const float value = track.value_at(row_of(area.min.x + width * static_cast<float>(i) / static_cast<float>(samples)));
    values.push_back(value);
    low = any ? std::min(low, value) : value;
    high = any ? std::max(high, value) : value;
    any = true;
  }
  // Keys outside the rows shown widen the range too.
  for (const sync_key& key : keys) {
    low = std::min(low, key.value);
    high = std::max(high, key.value);
  }
  // A flat curve would make the range zero and y_of divide by it. A constant 2.0 becomes 1.5 to
  // 2.5, and 1.4 to 2.6 with the margin.
  if (high - low < 1e-3f) {
    low -= 0.5f;
    high += 0.5f;
  }
  const float margin = (high - low) * 0.1f;
  low -= margin;
  high += margin;
  // The samples move with the cursor while the demo plays. A range that followed them would change
  // the dragged value under a mouse held still.
  if (dragging) {
    low = drag_low;
    high = drag_high;
  }
  // Screen y grows downwards, so the lowest value is at area.max.y.
  const auto y_of = [&](float value) { return area.max.y - (value - low) / (high - low) * height; };
  list.AddRectFilled(area.min, area.max, lane_colour);
  list.PushClipRect(area.min, area.max, true);
  for (int i = 0; i <= samples; ++i) {
    points.push_back(ImVec2(area.min.x + width * static_cast<float>(i) / static_cast<float>(samples), y_of(values[static_cast<std::size_t>(i)])));
  }
  list.AddPolyline(points.data(), static_cast<int>(points.size()), curve_colour, ImDrawFlags_None, 1.5f);
  const float cursor_x = x_of(panel.cursor_row());
  list.AddLine(ImVec2(cursor_x, area.min.y), ImVec2(cursor_x, area.max.y), lane_cursor_colour, 1.0f);

  ImGui::SetCursorScreenPos(area.min);
  ImGui::InvisibleButton("curve", ImVec2(width, height));
  // True only in the frame of the press, so one key is chosen for the whole drag.
  if (ImGui::IsItemActivated()) {
    // The key nearest the mouse, if it is near enough.
    float nearest = grab_distance;
    for (const sync_key& key : keys) {
      const float dx = x_of(key.row) - io.MousePos.x;
      const float dy = y_of(key.value) - io.MousePos.y;
      const float distance = std::sqrt(dx * dx + dy * dy);
      // nearest shrinks with each hit, so the closest key is left at the end; of two equally near,
      // the later one is taken.
      if (distance <= nearest) {
        nearest = distance;
        dragging = true;
        dragged_row = key.row;
      }
    }
    drag_low = low;
    drag_high = high;
  }
  // The inverse of y_of: with a range of 1.4 to 2.6 and a height of 84, a mouse 21 units above the
  // bottom gives 1.7. It is not clamped, so dragging past the lane's edge reaches values outside
  // the range.
  const float dragged_value = low + (area.max.y - io.MousePos.y) / height * (high - low);
  for (const sync_key& key : keys) {
    // The held point is drawn at the mouse's height, while the key and the curve keep their old
    // value until the release.
    const bool held = dragging && key.row == dragged_row;
    const ImVec2 at(x_of(key.row), held ? io.MousePos.y : y_of(key.value));
    list.AddCircleFilled(at, held ? 4.0f : 3.0f, held ? curve_colour : point_colour);
  }
  list.PopClipRect();
  if (dragging && ImGui::IsItemDeactivated()) {
    dragging = false;
    // Rows identify the key, not pointers, because the edit may change the list of keys.
    panel.drag_key(panel.cursor_track(), dragged_row, dragged_value, request);
  } else if (dragging && !ImGui::IsItemActive()) {
    dragging = false;
  }
}

#include "watch/track_panel_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "sync/sync_tracks.h"
#include "watch/track_panel.h"
#include "watch/track_panel_texts.h"

namespace {

constexpr float row_number_width = 52.0f;
constexpr float column_width = 84.0f;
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
const char interpolation_letters[4] = {'S', 'L', 'M', 'R'};

float whole_tiles(float units, float scale) { return std::ceil(units * scale / tile_pixels) * tile_pixels / scale; }

// The key on `row`, or null; `shaping` the key before or on it.
const sync_key* key_on(const std::vector<sync_key>& keys, std::uint32_t row, const sync_key*& shaping) {
  auto after = std::upper_bound(keys.begin(), keys.end(), row, [](std::uint32_t r, const sync_key& k) { return r < k.row; });
  shaping = after == keys.begin() ? nullptr : &*std::prev(after);
  return shaping != nullptr && shaping->row == row ? shaping : nullptr;
}

}  // namespace

void track_panel_layout::lay_out(track_panel& panel, float top, track_panel_request& request) {
  const ImGuiIO& io = ImGui::GetIO();
  const sync_tracks* tracks = panel.tracks();
  const std::size_t count = tracks != nullptr ? tracks->size() : 0;
  const float scale = io.DisplayFramebufferScale.x > 0.0f ? io.DisplayFramebufferScale.x : 1.0f;
  const float wanted = row_number_width + column_width * static_cast<float>(std::max<std::size_t>(count, 3)) + padding * 2.0f;
  const float width = std::min(whole_tiles(wanted, scale), std::floor(io.DisplaySize.x * widest_share * scale / tile_pixels) * tile_pixels / scale);
  const float left = io.DisplaySize.x - width;
  area_min = ImVec2(left, top);
  area_max = ImVec2(io.DisplaySize.x, io.DisplaySize.y);
  ImGui::SetNextWindowPos(area_min, ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, std::max(io.DisplaySize.y - top, 1.0f)), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("tracks", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList& list = *ImGui::GetWindowDrawList();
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
      list.PushClipRect(ImVec2(x, origin.y), ImVec2(x + column_width - 2.0f, origin.y + line * 2.0f), true);
      list.AddText(ImVec2(x, origin.y), unsaved ? unsaved_colour : text_colour, name.c_str());
      std::snprintf(text, sizeof text, "%.3f", static_cast<double>(tracks->at(t).value_at(panel.cursor_row())));
      list.AddText(ImVec2(x, origin.y + line), t == panel.cursor_track() ? cursor_cell_colour : dim_colour, text);
      list.PopClipRect();
    }
    const float grid_top = origin.y + line * 2.0f + padding;
    const float grid_bottom = area_max.y - line * status_lines - padding * 2.0f;
    const int visible_rows = std::max(1, static_cast<int>((grid_bottom - grid_top) / line));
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
      if (row == panel.cursor_row()) {
        list.AddRectFilled(row_min, row_max, cursor_row_colour);
      } else if (row % (beat * 4) == 0) {
        list.AddRectFilled(row_min, row_max, bar_row_colour);
      } else if (row % beat == 0) {
        list.AddRectFilled(row_min, row_max, beat_row_colour);
      }
      std::snprintf(text, sizeof text, "%5u", row);
      list.AddText(ImVec2(origin.x, y), row % beat == 0 ? text_colour : dim_colour, text);
      for (std::size_t t = 0; t < count; ++t) {
        const float x = origin.x + row_number_width + column_width * static_cast<float>(t);
        const ImVec2 cell_min(x - 2.0f, y);
        const ImVec2 cell_max(x + column_width - 4.0f, y + line);
        if (panel.selecting() && selected.holds(t, row)) list.AddRectFilled(cell_min, cell_max, selection_colour);
        if (t == panel.cursor_track() && row == panel.cursor_row()) list.AddRectFilled(cell_min, cell_max, cursor_cell_colour);
        const auto& keys = tracks->at(t).keys();
        const sync_key* shaping = nullptr;
        const sync_key* key = key_on(keys, row, shaping);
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
      const std::int64_t r = first + static_cast<std::int64_t>(std::floor((io.MousePos.y - grid_top) / line));
      if (cx >= 0.0f && r >= 0) {
        const std::size_t t = std::min(count - 1, static_cast<std::size_t>(cx / column_width));
        panel.click(t, static_cast<std::uint32_t>(std::min<std::int64_t>(r, panel.last_row())), request);
      }
    }
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) panel.scroll(io.MouseWheel > 0.0f ? -1 : 1, request);
  }
  // The status line: what was refused or done last.
  if (!panel.message().empty()) {
    list.AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(origin.x, area_max.y - line * status_lines - padding),
                 status_colour, panel.message().c_str(), nullptr, area_max.x - origin.x - padding);
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
}

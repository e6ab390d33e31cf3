/*
 * Builds the bar as one borderless ImGui window whose height is worked out before it is opened.
 * lay_out() first counts the text lines that the tracks, the spectrum and the problems will need,
 * passes the sum to bar_height(), then emits the same rows, so a new row must be added in both
 * places. The time line is an invisible button that takes the mouse, with draw_strip() painting
 * over the same rectangle. Between frames the object keeps the last time asked for and the
 * rectangles of the bar and strip.
 */
#include "watch/overlay_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/flow_item.h"
#include "watch/frame_rate_counter.h"

namespace {

constexpr float strip_height = 36.0f;
// Items take lanes in turn by index, so neighbours that overlap in time stay visible; items 0 and
// 3 share the top lane.
constexpr int lanes = 3;
constexpr std::size_t shown_problems = 4;

const ImU32 item_colour = IM_COL32(70, 110, 160, 255);
const ImU32 drawn_colour = IM_COL32(240, 170, 40, 255);
const ImU32 loop_colour = IM_COL32(80, 200, 120, 70);
const ImU32 playhead_colour = IM_COL32(255, 60, 60, 255);
const ImU32 label_colour = IM_COL32(255, 255, 255, 255);
const ImVec4 problem_colour(1.0f, 0.45f, 0.4f, 1.0f);

const ImVec2 bar_padding(8.0f, 4.0f);
// Software rasterisers such as Mesa's work in tiles of 64 by 64 pixels from
// the top left of the window: a bar across the top whose height is a whole
// number of tiles covers whole tiles, which are shaded without testing each
// pixel's coverage, where a part of a tile is tested pixel by pixel.
constexpr float tile_pixels = 64.0f;
// The spectrum strip's height, in text lines.
constexpr std::size_t spectrum_lines = 2;

// The sync editor's link, then "name value" for each sync track, on one
// line; empty without either.
std::string track_line(const overlay_view& view) {
  std::string line = view.editor_link != nullptr ? *view.editor_link : std::string();
  if (view.track_names == nullptr || view.track_values == nullptr) return line;
  // The shorter list decides, so names and values of different lengths are not read past their
  // end.
  const std::size_t count = std::min(view.track_names->size(), view.track_values->size());
  for (std::size_t i = 0; i < count; ++i) {
    char value[32];
    std::snprintf(value, sizeof value, " %.3f", static_cast<double>((*view.track_values)[i]));
    // Three spaces go between entries but not before the first: a track "speed" at 0.5 alone gives
    // "speed 0.500".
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
  // A scale of zero counts as 1, as the result is divided by it below.
  const float scale = io.DisplayFramebufferScale.y > 0.0f ? io.DisplayFramebufferScale.y : 1.0f;
  // At scale 2, a content of 80 units is 160 pixels, rounded up to 192, which is 96 units.
  const float pixels = std::ceil(content * scale / tile_pixels) * tile_pixels;
  // A window lower than the rounded height limits the bar, which may then end inside a tile.
  return std::min(pixels / scale, io.DisplaySize.y);
}

// Needs a non-null `view.flow` and a `total` above zero; lay_out() sees to both.
void draw_strip(ImDrawList& list, ImVec2 origin, float width, const overlay_view& view,
                double total) {
  // With a total of 20 and a width of 800, time 5 lies 200 units from the left. The clamp puts an
  // infinite end time at the right edge.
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
    // Matched by position in the flow, not by address, so `drawn` need not point into the vector.
    const bool drawn = view.drawn != nullptr && view.drawn->flow_position == item.flow_position;
    const float top = origin.y + lane_height * static_cast<float>(i % lanes);
    const ImVec2 from(x_of(item.start_time), top + 1.0f);
    // Very short items still get a width of 2 units, so that they can be seen.
    const ImVec2 to(std::max(x_of(item.end_time), from.x + 2.0f), top + lane_height - 1.0f);
    list.AddRectFilled(from, to, drawn ? drawn_colour : item_colour, 2.0f);
    // Cuts a long name off at the end of its item's bar instead of letting it run over the next.
    list.PushClipRect(from, to, true);
    list.AddText(ImVec2(from.x + 2.0f, top), label_colour, item.name.c_str());
    list.PopClipRect();
  }
  // Drawn after the items, so that it lies on top of them.
  const float head = x_of(view.time);
  list.AddLine(ImVec2(head, origin.y - 2.0f), ImVec2(head, origin.y + strip_height + 2.0f),
               playhead_colour, 2.0f);
}

}  // namespace

// Items without a finite end are passed over: ends of 4, 10 and infinity give 10. An empty flow
// gives 0.
double flow_total(const std::vector<flow_item>& flow) {
  double total = 0.0;
  for (const flow_item& item : flow) {
    if (std::isfinite(item.end_time)) total = std::max(total, static_cast<double>(item.end_time));
  }
  return total;
}

ImVec4 overlay_bar::strip_colour() { return ImVec4(40.0f / 255.0f, 40.0f / 255.0f, 48.0f / 255.0f, 1.0f); }

bool overlay_bar::lay_out(const overlay_view& view, const frame_rate_counter& rate, double& seek_to) {
  ImGuiIO& io = ImGui::GetIO();
  // At least 1, because times are divided by the total to place them on the strip.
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
  ImGui::Text("  %.0f fps  %.2f ms", rate.rate(), rate.frame_ms());
  if (view.bar_hint != nullptr && !view.bar_hint->empty()) {
    ImGui::SameLine();
    ImGui::TextUnformatted(view.bar_hint->c_str());
  }

  // Taken before the button is added, since that moves ImGui's cursor to the next row.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  bool asked = false;
  ImGui::InvisibleButton("time line", ImVec2(width, strip_height));
  // The item stays active while the button is held, even with the mouse off the strip; hence the
  // clamp to its two ends.
  if (ImGui::IsItemActive() && view.flow != nullptr) {
    const double at = std::clamp((io.MousePos.x - origin.x) / width, 0.0f, 1.0f) * total;
    // A drag seeks when the playhead has moved, not in every frame.
    if (std::fabs(at - last_asked) > 1e-3) {
      seek_to = at;
      last_asked = at;
      asked = true;
    }
  } else {
    // No time on the strip is negative, so after a release the next click always asks, even at the
    // same place as before.
    last_asked = -1.0;
  }
  if (view.flow != nullptr) draw_strip(*ImGui::GetWindowDrawList(), origin, width, view, total);

  if (!tracks.empty()) ImGui::TextUnformatted(tracks.c_str());
  if (spectrum) {
    const float lines = static_cast<float>(spectrum_lines);
    // ImGui adds one item spacing after the plot; leaving it out here makes the plot fill exactly
    // the two lines counted in the bar's height.
    const float height = lines * ImGui::GetTextLineHeightWithSpacing() - ImGui::GetStyle().ItemSpacing.y;
    ImGui::PlotHistogram("##spectrum", view.spectrum, view.spectrum_bins, 0, nullptr, 0.0f, 1.0f,
                         ImVec2(width, height));
  }
  if (view.problems != nullptr) {
    const std::size_t count = view.problems->size();
    // Shows the newest ones: of 7 problems, those at indices 3 to 6.
    for (std::size_t i = count - problem_lines; i < count; ++i) {
      // The message goes through "%s", as a percent sign in it would otherwise be read as a
      // format.
      ImGui::TextColored(problem_colour, "%s", (*view.problems)[i].c_str());
    }
  }
  // Position and size are those of the current window, so they must be read before End().
  bar_min = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  bar_max = ImVec2(bar_min.x + size.x, bar_min.y + size.y);
  ImGui::End();
  ImGui::PopStyleVar(3);
  // The strip's corners are set below even without a flow, so has_strip is what tells whether
  // there is a time line.
  has_strip = view.flow != nullptr;
  strip_min = origin;
  strip_max = ImVec2(origin.x + width, origin.y + strip_height);
  return asked;
}

#include "watch/watch_overlay.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "core/flow_item.h"

namespace {

constexpr float strip_height = 36.0f;
constexpr int lanes = 3;
constexpr std::size_t shown_problems = 4;
constexpr const char* glsl_version = "#version 150";

const ImU32 strip_colour = IM_COL32(40, 40, 48, 255);
const ImU32 item_colour = IM_COL32(70, 110, 160, 255);
const ImU32 drawn_colour = IM_COL32(240, 170, 40, 255);
const ImU32 loop_colour = IM_COL32(80, 200, 120, 70);
const ImU32 playhead_colour = IM_COL32(255, 60, 60, 255);
const ImU32 label_colour = IM_COL32(255, 255, 255, 255);
const ImVec4 problem_colour(1.0f, 0.45f, 0.4f, 1.0f);

void draw_strip(ImDrawList& list, ImVec2 origin, float width, const overlay_view& view,
                double total) {
  const auto x_of = [&](double t) {
    return origin.x + static_cast<float>(std::clamp(t / total, 0.0, 1.0)) * width;
  };
  list.AddRectFilled(origin, ImVec2(origin.x + width, origin.y + strip_height), strip_colour);
  if (view.looping) {
    list.AddRectFilled(ImVec2(x_of(view.loop_start), origin.y),
                       ImVec2(x_of(view.loop_end), origin.y + strip_height), loop_colour);
  }
  const float lane_height = strip_height / lanes;
  for (std::size_t i = 0; i < view.flow->size(); ++i) {
    const flow_item& item = (*view.flow)[i];
    const bool drawn = view.drawn != nullptr && view.drawn->flow_position == item.flow_position;
    const float top = origin.y + lane_height * static_cast<float>(i % lanes);
    const ImVec2 from(x_of(item.start_time), top + 1.0f);
    const ImVec2 to(std::max(x_of(item.end_time), from.x + 2.0f), top + lane_height - 1.0f);
    list.AddRectFilled(from, to, drawn ? drawn_colour : item_colour, 2.0f);
    list.PushClipRect(from, to, true);
    list.AddText(ImVec2(from.x + 2.0f, top), label_colour, item.name.c_str());
    list.PopClipRect();
  }
  const float head = x_of(view.time);
  list.AddLine(ImVec2(head, origin.y - 2.0f), ImVec2(head, origin.y + strip_height + 2.0f),
               playhead_colour, 2.0f);
}

}  // namespace

double flow_total(const std::vector<flow_item>& flow) {
  double total = 0.0;
  for (const flow_item& item : flow) {
    if (std::isfinite(item.end_time)) total = std::max(total, static_cast<double>(item.end_time));
  }
  return total;
}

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
  if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init(glsl_version)) {
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  opened = true;
  return true;
}

void watch_overlay::close() {
  if (!opened) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  opened = false;
}

bool watch_overlay::draw(const overlay_view& view, double& seek_to) {
  if (!opened) return false;
  ImGuiIO& io = ImGui::GetIO();
  if (!visible) {
    // Hidden, the overlay costs the frame nothing. This ImGui reads the
    // keys and the mouse afresh at each new frame; only typed characters
    // queue up, and nothing here wants them.
    io.InputQueueCharacters.resize(0);
    return false;
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  const double total = view.flow != nullptr ? std::max(flow_total(*view.flow), 1.0) : 1.0;
  ImGui::SetNextWindowPos(ImVec2(8.0f, io.DisplaySize.y - 8.0f), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - 16.0f, 0.0f), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.75f);
  ImGui::Begin("watch", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::Text("%.2f / %.2f  %s", view.time, total, view.paused ? "paused" : "playing");
  if (view.looping) {
    ImGui::SameLine();
    ImGui::Text(" loop %.2f - %.2f", view.loop_start, view.loop_end);
  }
  ImGui::SameLine();
  ImGui::Text("  %.0f fps  %.2f ms", static_cast<double>(io.Framerate),
              io.Framerate > 0.0f ? 1000.0 / static_cast<double>(io.Framerate) : 0.0);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  bool asked = false;
  ImGui::InvisibleButton("time line", ImVec2(width, strip_height));
  if (ImGui::IsItemActive() && view.flow != nullptr) {
    const double at = std::clamp((io.MousePos.x - origin.x) / width, 0.0f, 1.0f) * total;
    // A drag seeks when the playhead has moved, not in every frame.
    if (std::fabs(at - last_asked) > 1e-3) {
      seek_to = at;
      last_asked = at;
      asked = true;
    }
  } else {
    last_asked = -1.0;
  }
  if (view.flow != nullptr) draw_strip(*ImGui::GetWindowDrawList(), origin, width, view, total);

  if (view.problems != nullptr) {
    const std::size_t count = view.problems->size();
    for (std::size_t i = count > shown_problems ? count - shown_problems : 0; i < count; ++i) {
      ImGui::TextColored(problem_colour, "%s", (*view.problems)[i].c_str());
    }
  }
  ImGui::End();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  return asked;
}

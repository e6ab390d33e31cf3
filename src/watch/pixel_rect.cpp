/*
 * Turns ImGui's rectangles into framebuffer pixels, rounding outwards so that partly covered
 * pixels count, and cutting at the framebuffer's edges.
 */
#include "watch/pixel_rect.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

pixel_rect to_pixels(ImVec2 min, ImVec2 max, ImVec2 scale, int framebuffer_width, int framebuffer_height) {
  const int left = std::max(0, static_cast<int>(std::floor(min.x * scale.x)));
  const int right = std::min(framebuffer_width, static_cast<int>(std::ceil(max.x * scale.x)));
  const int top = std::max(0, static_cast<int>(std::floor(min.y * scale.y)));
  const int bottom = std::min(framebuffer_height, static_cast<int>(std::ceil(max.y * scale.y)));
  pixel_rect rect;
  rect.x = left;
  // Flips the origin: in a height of 600, an area reaching 128 down from the top starts at y 472.
  rect.y = framebuffer_height - bottom;
  rect.width = std::max(0, right - left);
  rect.height = std::max(0, bottom - top);
  return rect;
}

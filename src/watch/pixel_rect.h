#pragma once
// Areas of a framebuffer in pixels, and ImGui's areas turned into them.

struct ImVec2;

// An area of a framebuffer in pixels, origin at the bottom left.
struct pixel_rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const pixel_rect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
  bool operator!=(const pixel_rect& other) const { return !(*this == other); }
  // The part of this area within `other` (empty when they do not overlap).
  pixel_rect within(const pixel_rect& other) const {
    const int left = x > other.x ? x : other.x;
    const int bottom = y > other.y ? y : other.y;
    const int right = x + width < other.x + other.width ? x + width : other.x + other.width;
    const int top = y + height < other.y + other.height ? y + height : other.y + other.height;
    if (right <= left || top <= bottom) return {};
    return {left, bottom, right - left, top - bottom};
  }
  bool inside(const pixel_rect& other) const {
    return x >= other.x && y >= other.y && x + width <= other.x + other.width &&
           y + height <= other.y + other.height;
  }
};

// ImGui's area from `min` to `max` (origin at the top left) in the pixels
// of a framebuffer of the given size.
pixel_rect to_pixels(ImVec2 min, ImVec2 max, ImVec2 scale, int framebuffer_width, int framebuffer_height);

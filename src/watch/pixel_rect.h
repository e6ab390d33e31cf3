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
  bool overlaps(const pixel_rect& other) const {
    return !empty() && !other.empty() && x < other.x + other.width && other.x < x + width &&
           y < other.y + other.height && other.y < y + height;
  }
  bool inside(const pixel_rect& other) const {
    return x >= other.x && y >= other.y && x + width <= other.x + other.width &&
           y + height <= other.y + other.height;
  }
};

// ImGui's area from `min` to `max` (origin at the top left) in the pixels
// of a framebuffer of the given size.
pixel_rect to_pixels(ImVec2 min, ImVec2 max, ImVec2 scale, int framebuffer_width, int framebuffer_height);

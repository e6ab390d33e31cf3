#pragma once
// Putting a part of the window's back buffer on the screen without a swap.
//
// A software renderer copies every presented pixel on the CPU, and the
// track panel beside the demo would cost its share of every frame although
// it changes only a few times a second. Where this seam is available, watch
// presents the demo's picture alone in the frames where nothing beside it
// has changed, and the panel's pixels stay on the screen meanwhile.
//
// Available only with a renderer that is not accelerated, under a window
// system that can copy a part of the back buffer to the screen (GLX's
// GLX_MESA_copy_sub_buffer). A GPU's swap keeps to the display's refresh,
// which such a copy would not; there watch swaps as always.

#include "watch/pixel_rect.h"

struct GLFWwindow;

class area_presenter {
public:
  // With `window`'s context current; false (and unavailable) where this
  // platform, window system or renderer has no such copy.
  bool open(GLFWwindow* window);
  bool available() const { return usable; }
  // Puts `area` (pixels, origin at the bottom left) of the back buffer on
  // the screen, after the drawing so far; false when not available.
  bool present(const pixel_rect& area) const;

private:
  // The window system's handles, kept in types of no window system; each
  // platform's file turns them back into its own.
  void* display = nullptr;
  unsigned long drawable = 0;
  bool usable = false;
};

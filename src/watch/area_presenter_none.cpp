#include "watch/area_presenter.h"

// No part of a window is presented alone here: every frame is swapped.
bool area_presenter::open(GLFWwindow*) {
  usable = false;
  return false;
}

bool area_presenter::present(const pixel_rect&) const { return false; }

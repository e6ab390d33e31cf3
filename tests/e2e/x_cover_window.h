#pragma once
// Covers an area of the screen with a window of another client for a
// moment, then takes it away: the windows below lose those pixels and are
// told to draw them again (an Expose event), as when a window is dragged
// over them. The test displays keep no copy of covered pixels.

#include <string>

// Screen pixels, origin at the top left; false if the display cannot be
// reached.
bool cover_for_a_moment(const std::string& display, int x, int y, int width, int height);

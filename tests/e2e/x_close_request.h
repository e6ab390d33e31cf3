#pragma once
// Asks a window to close the way a window manager does when its close
// button is clicked: a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind,
// sent to the window itself, which the program may refuse. The test
// displays run no window manager to send it.

#include <string>

// `window` as xdotool prints it (decimal); false if the display or the
// window cannot be reached.
bool send_close_request(const std::string& display, const std::string& window);

#pragma once
// Finding the OK button of the error box's xmessage dialog, so tests can
// dismiss it the way a user would.

#include <string>

struct button_spot {
  int x = 0, y = 0;  // centre on screen
  bool found = false;
};

// Reads the output of `xwininfo -tree -id DIALOG`. xmessage lays its buttons
// out below the message, so the OK button is the lowest child window.
button_spot find_ok_button_in_tree(const std::string& xwininfo_tree);

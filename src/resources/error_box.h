#pragma once
// The modal error box: caption "Error", one OK button, no owner window.
// Returns once the user has dismissed it.

#include <functional>
#include <string>

void show_error_box(const std::string& message);

// Test seam: while a handler is installed, show_error_box hands the message
// to it instead of showing anything. Pass an empty function to restore the
// real box.
using error_box_handler = std::function<void(const std::string&)>;
void set_error_box_handler(error_box_handler handler);
// Installs `handler` and returns the one it replaces, so that a caller can
// hold the messages of one step and put the earlier handler back after it.
error_box_handler swap_error_box_handler(error_box_handler handler);

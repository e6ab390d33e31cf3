#pragma once
// The platform half of the error box: one source file per platform defines
// this. It shows the modal box (caption "Error", one OK button, no owner)
// and returns once the user has dismissed it.

#include <string>

void show_platform_error_box(const std::string& message);

// The box's text as one line on standard error, which every platform's box
// writes first: console users, logs and scripts see why the demo stopped.
void write_error_box_text(const std::string& message);

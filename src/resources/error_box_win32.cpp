/*
 * Writes the message to standard error, then blocks in a modal box.
 */
#include <windows.h>

#include "resources/error_box_platform.h"

void show_platform_error_box(const std::string& message) {
  write_error_box_text(message);
  MessageBoxA(nullptr, message.c_str(), "Error", MB_OK);
}

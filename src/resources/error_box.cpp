/*
 * Routes a message to the installed handler, or to the platform's box when the handler is empty,
 * and holds the shared writer for standard error.
 */
#include "resources/error_box.h"

#include <cstdio>
#include <utility>

#include "resources/error_box_platform.h"

namespace {

error_box_handler& installed_handler() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static error_box_handler handler;
  return handler;
}

}  // namespace

void set_error_box_handler(error_box_handler handler) { installed_handler() = std::move(handler); }

error_box_handler swap_error_box_handler(error_box_handler handler) {
  std::swap(installed_handler(), handler);
  return handler;
}

void write_error_box_text(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void show_error_box(const std::string& message) {
  if (const error_box_handler& handler = installed_handler()) {
    handler(message);
    return;
  }
  show_platform_error_box(message);
}

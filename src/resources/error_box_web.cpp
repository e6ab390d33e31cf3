// In the browser the page shows the box. The page is known only to the web
// player, a layer above this one, which installs the hook at start-up.
#include <cstdio>
#include <string>

#include "resources/error_box_platform.h"
#include "resources/error_box_web.h"

namespace {

web_error_box_hook& hook() {
  static web_error_box_hook installed = nullptr;
  return installed;
}

}  // namespace

void set_web_error_box_hook(web_error_box_hook shown) { hook() = shown; }

void show_platform_error_box(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  if (hook() != nullptr) hook()(message);
}

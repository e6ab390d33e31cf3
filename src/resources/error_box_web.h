#pragma once
// The web build's error box goes to the page; the web player, which knows
// the page, installs how.

#include <string>

using web_error_box_hook = void (*)(const std::string& message);
void set_web_error_box_hook(web_error_box_hook shown);

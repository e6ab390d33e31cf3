#pragma once
// The sync texts' printf formats filled in, whatever length they come to.

#include <cstdio>
#include <string>

template <typename... Args>
std::string sync_formatted(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

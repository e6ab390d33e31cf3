/*
 * Formats a time for display; snprintf cuts text past 31 characters.
 */
#include "watch/time_text.h"

#include <cstdio>

std::string time_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

#pragma once
// A track's keys as one line, for comparing whole tracks in tests and for
// their logs.

#include <string>
#include <vector>

#include "sync/sync_track.h"

inline std::string keys_text(const std::vector<sync_key>& keys) {
  std::string text;
  for (const sync_key& key : keys) {
    text += std::to_string(key.row) + ":" + std::to_string(key.value) + "/" + std::to_string(key.interpolation) + " ";
  }
  return text;
}

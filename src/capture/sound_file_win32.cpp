#include <windows.h>

#include <vector>

#include "capture/sound_file.h"

// The wide name, which reaches every character of the UTF-8 one whatever
// the code page holds.
SNDFILE* open_sound_file(const std::string& utf8_name, int mode, SF_INFO& info) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8_name.c_str(), -1, nullptr, 0);
  if (length <= 0) return nullptr;
  std::vector<wchar_t> wide(static_cast<std::size_t>(length));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8_name.c_str(), -1, wide.data(), length) != length) {
    return nullptr;
  }
  return sf_wchar_open(wide.data(), mode, &info);
}

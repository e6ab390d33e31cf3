#include <windows.h>

#include <cerrno>
#include <vector>

#include "capture/utf8_files.h"

namespace {

// The wide name, which reaches every character of the UTF-8 one whatever
// the code page holds; empty when the name is not UTF-8.
std::vector<wchar_t> wide_name(const std::string& utf8_name) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8_name.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::vector<wchar_t> wide(static_cast<std::size_t>(length));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8_name.c_str(), -1, wide.data(), length) != length) {
    return {};
  }
  return wide;
}

}  // namespace

SNDFILE* open_sound_file(const std::string& utf8_name, int mode, SF_INFO& info) {
  const std::vector<wchar_t> wide = wide_name(utf8_name);
  return wide.empty() ? nullptr : sf_wchar_open(wide.data(), mode, &info);
}

std::FILE* create_binary_file(const std::string& utf8_name) {
  const std::vector<wchar_t> wide = wide_name(utf8_name);
  if (wide.empty()) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(wide.data(), L"wb");
}

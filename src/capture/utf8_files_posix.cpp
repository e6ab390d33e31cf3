/*
 * Passes UTF-8 names on unchanged, as POSIX file names are plain bytes.
 */
#include "capture/utf8_files.h"

SNDFILE* open_sound_file(const std::string& utf8_name, int mode, SF_INFO& info) {
  return sf_open(utf8_name.c_str(), mode, &info);
}

std::FILE* create_binary_file(const std::string& utf8_name) { return std::fopen(utf8_name.c_str(), "wb"); }

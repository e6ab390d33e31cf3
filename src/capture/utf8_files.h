#pragma once
// Files opened by their UTF-8 names, the encoding every name of the capture
// is in. Narrow names are read in the system's code page on Windows, by the
// C library and by libsndfile's sf_open alike. One source file per platform
// defines these.

#include <cstdio>
#include <string>

#include <sndfile.h>

SNDFILE* open_sound_file(const std::string& utf8_name, int mode, SF_INFO& info);
// fopen(utf8_name, "wb"): null, with errno set, when it cannot be made.
std::FILE* create_binary_file(const std::string& utf8_name);

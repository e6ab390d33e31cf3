#pragma once
// A sound file opened by its UTF-8 name, the encoding every name of the
// capture is in; libsndfile's sf_open reads names in the system's code page
// on Windows. One source file per platform defines it.

#include <string>

#include <sndfile.h>

SNDFILE* open_sound_file(const std::string& utf8_name, int mode, SF_INFO& info);

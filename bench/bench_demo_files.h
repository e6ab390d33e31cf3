#pragma once
// Files of the small demos the watch benchmarks write into their folder.

#include <string>

void write_file(const std::string& name, const std::string& text);
// 16-bit mono silence of `seconds`: a demo needs music to load, and watch's
// clock follows it.
void write_silence(const std::string& name, int seconds);

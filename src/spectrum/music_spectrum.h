#pragma once
// The music's spectrum as a frame input: the samples decoded once, the
// analysis at the frame's music time, the texture the effects bind.

#include <string>

#include <json/value.h>

#include "spectrum/music_samples.h"
#include "spectrum/spectrum_analyzer.h"
#include "spectrum/spectrum_texture.h"

class demo_filesystem;

class music_spectrum {
public:
  // Decodes `music_path` unless it is decoded already. Music that is absent
  // or does not decode is silence.
  void prepare(demo_filesystem& fs, const std::string& music_path);
  // Prepares, then analyses `seconds` of the music and uploads the rows. A
  // GL context must be current.
  void update(demo_filesystem& fs, const std::string& music_path, double seconds, float smoothing);
  // The rows of the last update (row 0 first), silence before the first.
  const float* rows() const { return values; }
  bool computed() const { return texture.name() != 0; }
  // The texture and the samples go; the context must be current.
  void release();

private:
  music_samples samples;
  spectrum_analyzer analyzer;
  spectrum_texture texture;
  std::string decoded_path;
  bool decoded = false;
  float values[spectrum_rows * spectrum_width] = {};
};

// "spectrumSmoothing" of the description's "configuration": a number in
// [0, 1), 0 otherwise.
float description_spectrum_smoothing(const Json::Value& description);

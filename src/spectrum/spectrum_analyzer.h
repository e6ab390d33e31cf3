#pragma once
// The two rows of the iSpectrum texture at a moment of the music, computed
// from the samples alone: the same moment always gives the same rows,
// however the frames before it were drawn.
//
// Row 0: the magnitude spectrum of the `spectrum_window_size` samples ending
// at the moment (Blackman window, magnitudes divided by the window size as
// shader authors know them from Web Audio's analyser), the lowest
// `spectrum_width` bins in decibels mapped from [-100, -30] to [0, 1].
// Row 1: the last `spectrum_width` of those samples mapped from [-1, 1] to
// [0, 1].

#include <cstdint>
#include <vector>

#include <kiss_fftr.h>

class music_samples;

constexpr int spectrum_window_size = 2048;
constexpr int spectrum_width = 512;
constexpr int spectrum_rows = 2;
// Smoothing averages the magnitudes of this many windows, one every
// `smoothing_step` seconds back from the moment, the nearer weighing more.
constexpr int smoothing_windows = 16;
constexpr double smoothing_step = 1.0 / 60.0;

class spectrum_analyzer {
public:
  spectrum_analyzer();
  ~spectrum_analyzer();
  spectrum_analyzer(const spectrum_analyzer&) = delete;
  spectrum_analyzer& operator=(const spectrum_analyzer&) = delete;

  // Fills `rows` (spectrum_rows * spectrum_width values, row 0 first) for
  // `seconds` from the beginning of the music. `smoothing` in [0, 1): the
  // weight of each window is `smoothing` times that of the one after it; 0
  // analyses the moment's window alone.
  void analyze(const music_samples& music, double seconds, float smoothing, float* rows);

private:
  // Adds `weight` times the magnitudes of the window ending before sample
  // `end` to `sums`.
  void add_magnitudes(const music_samples& music, std::int64_t end, float weight);

  kiss_fftr_cfg fft = nullptr;  // owned
  std::vector<float> window;
  std::vector<float> frame;
  std::vector<kiss_fft_cpx> bins;
  std::vector<float> sums;
};

// The smoothing the description asks for: "spectrumSmoothing" in its
// "configuration", a number from 0 up to (not including) 1; 0 when absent
// or out of that range.
float smoothing_in_range(double value);

/*
 * Computes two rows for a moment of the music: the level of each frequency bin, then the waveform,
 * both scaled to 0..1. The levels are a weighted mean over windows ending at that moment and
 * before it, built anew on each call, so the result does not depend on earlier frames. The work
 * buffers are members, so one analyzer must not serve two calls at once.
 */
#include "spectrum/spectrum_analyzer.h"

#include <algorithm>
#include <cmath>

#include "spectrum/music_samples.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr float lowest_decibels = -100.0f;
constexpr float highest_decibels = -30.0f;

std::vector<float> blackman_window() {
  std::vector<float> w(spectrum_window_size);
  for (int n = 0; n < spectrum_window_size; ++n) {
    const double x = 2.0 * pi * n / spectrum_window_size;
    w[static_cast<std::size_t>(n)] = static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
  }
  return w;
}

float decibels_to_unit(float magnitude) {
  // Written as a negation so that NaN gives 0 as well; zero would have no finite logarithm.
  if (!(magnitude > 0.0f)) return 0.0f;
  const float decibels = 20.0f * std::log10(magnitude);
  // A magnitude of 0.01 is -40 dB, and 60 / 70 gives about 0.86.
  return std::clamp((decibels - lowest_decibels) / (highest_decibels - lowest_decibels), 0.0f, 1.0f);
}

}  // namespace

spectrum_analyzer::spectrum_analyzer()
    : fft(kiss_fftr_alloc(spectrum_window_size, 0, nullptr, nullptr)),
      window(blackman_window()),
      frame(spectrum_window_size),
      bins(spectrum_window_size / 2 + 1),
      sums(spectrum_width) {}

spectrum_analyzer::~spectrum_analyzer() { kiss_fftr_free(fft); }

void spectrum_analyzer::analyze(const music_samples& music, double seconds, float smoothing,
                                float* rows) {
  const std::int32_t rate = music.rate();
  const auto end_at = [rate](double at) { return static_cast<std::int64_t>(std::llround(at * rate)); };
  const std::int64_t end = rate > 0 ? end_at(seconds) : 0;
  std::fill(sums.begin(), sums.end(), 0.0f);
  // With smoothing at 0 every earlier window would weigh nothing, so one is enough; at 0.5 the
  // weights run 1, 0.5, 0.25 and so on.
  const int windows = smoothing > 0.0f ? smoothing_windows : 1;
  float weight = 1.0f;
  float total = 0.0f;
  for (int k = 0; k < windows; ++k) {
    add_magnitudes(music, rate > 0 ? end_at(seconds - k * smoothing_step) : 0, weight);
    total += weight;
    weight *= smoothing;
  }
  // Windows skipped as silent still count in the total, so levels build up after the music starts.
  for (int bin = 0; bin < spectrum_width; ++bin) rows[bin] = decibels_to_unit(sums[static_cast<std::size_t>(bin)] / total);

  // The moment's own window, for the waveform: the loop may have ended on
  // an earlier one.
  music.copy(end - spectrum_window_size, spectrum_window_size, frame.data());
  const float* last = frame.data() + (spectrum_window_size - spectrum_width);
  for (int i = 0; i < spectrum_width; ++i) rows[spectrum_width + i] = std::clamp(last[i] * 0.5f + 0.5f, 0.0f, 1.0f);
}

void spectrum_analyzer::add_magnitudes(const music_samples& music, std::int64_t end, float weight) {
  // A window wholly before or after the music adds nothing; one that overlaps an end is padded
  // with silence by copy.
  if (music.rate() <= 0 || end <= 0 || end - spectrum_window_size >= music.size()) return;
  music.copy(end - spectrum_window_size, spectrum_window_size, frame.data());
  for (std::size_t n = 0; n < frame.size(); ++n) frame[n] *= window[n];
  kiss_fftr(fft, frame.data(), bins.data());
  const float scale = weight / static_cast<float>(spectrum_window_size);
  for (std::size_t bin = 0; bin < sums.size(); ++bin) {
    sums[bin] += scale * std::hypot(bins[bin].r, bins[bin].i);
  }
}

float smoothing_in_range(double value) {
  return value > 0.0 && value < 1.0 ? static_cast<float>(value) : 0.0f;
}

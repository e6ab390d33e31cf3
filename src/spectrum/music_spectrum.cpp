/*
 * Turns a moment of the music into spectrum rows and their texture, keeping the decoded samples by
 * path so that repeated updates only analyse and upload.
 */
#include "spectrum/music_spectrum.h"

void music_spectrum::prepare(demo_filesystem& fs, const std::string& music_path) {
  if (decoded && decoded_path == music_path) return;
  // Music that does not decode stays silent; the player has said so when it
  // loaded it.
  if (music_path.empty() || !samples.load(fs, music_path)) samples.clear();
  // Recorded after a failed decode too, so that a broken file is not decoded again at every
  // update.
  decoded_path = music_path;
  decoded = true;
}

void music_spectrum::update(demo_filesystem& fs, const std::string& music_path, double seconds,
                            float smoothing) {
  prepare(fs, music_path);
  analyzer.analyze(samples, seconds, smoothing, values);
  texture.upload(values);
}

void music_spectrum::release() {
  texture.release();
  samples.clear();
  decoded_path.clear();
  decoded = false;
}

float description_spectrum_smoothing(const Json::Value& description) {
  if (!description.isObject()) return 0.0f;
  const Json::Value& configuration = description["configuration"];
  // Looking up a key in a JSON value that is neither object nor null is an error in JsonCpp, hence
  // the check.
  if (!configuration.isObject()) return 0.0f;
  const Json::Value& smoothing = configuration["spectrumSmoothing"];
  return smoothing.isNumeric() ? smoothing_in_range(smoothing.asDouble()) : 0.0f;
}

// The inputs of a frame that the description adds to the demo time: they
// are a function of the time alone, so that playing, watching and capturing
// show the same picture at the same time.

#include <iostream>

#include <GLFW/glfw3.h>

#include "core/demo_engine.h"
#include "effects/player_uniforms.h"
#include "resources/error_box.h"
#include "scripting/script_exchange.h"
#include "spectrum/spectrum_sampler.h"
#include "sync/sync_texts.h"
#include "sync/track_file.h"

namespace {

void print_line(const std::string& line) { std::cout << line << std::endl; }

void publish_track_names(const sync_tracks& tracks) {
  sync_track_names.clear();
  sync_uniform_names.clear();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    sync_track_names.push_back(tracks.at(i).name());
    sync_uniform_names.push_back(glsl_track_name(tracks.at(i).name()));
  }
}

// Nothing unless a loaded program declares iSpectrum. The music plays from
// its beginning at demo time 0, as the player, watch's transport and
// capture's soundtrack all have it: the music time is the demo time.
void compute_spectrum(demo_engine& engine, float demo_time) {
  if (!spectrum_sampler.declared || glfwGetCurrentContext() == nullptr) return;
  engine.spectrum.update(engine.filesystem, engine.music.path, static_cast<double>(demo_time),
                         description_spectrum_smoothing(engine.description));
}

}  // namespace

bool demo_engine::read_sync_tracks(sync_tracks& read) const {
  sync_settings settings;
  std::vector<sync_settings_problem> problems;
  const sync_block block = read_sync_settings(description, player_uniforms::names(), settings, problems);
  // Like the description's own rules, the first broken one is reported and
  // stops the demo: `kestrune check` lists them all.
  if (block == sync_block::invalid) {
    const sync_settings_problem& first = problems.front();
    show_error_box(sync_texts::block_problem + first.message + sync_texts::block_problem_at + first.json_path);
    return false;
  }
  if (block == sync_block::absent) return true;
  std::string first_damage;
  const bool all_read = read.load(settings, *description_reader, print_line, [&](const std::string& line) {
    if (first_damage.empty()) first_damage = line;
  });
  if (!all_read) show_error_box(first_damage);
  return all_read;
}

void demo_engine::use_sync_tracks(sync_tracks read) {
  tracks = std::move(read);
  publish_track_names(tracks);
  compute_frame_inputs(0.0f);
}

bool demo_engine::load_sync_tracks() {
  sync_tracks read;
  const bool read_whole = read_sync_tracks(read);
  // A demo that stops here still names its track files, for a driver that
  // waits for them to change.
  use_sync_tracks(std::move(read));
  return read_whole;
}

void demo_engine::compute_frame_inputs(float demo_time) {
  compute_spectrum(*this, demo_time);
  if (tracks.empty()) {
    sync_track_values.clear();
    return;
  }
  tracks.values_at(demo_time, sync_track_values);
}


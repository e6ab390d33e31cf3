// The inputs of a frame that the description adds to the demo time: they
// are a function of the time alone, so that playing, watching and capturing
// show the same picture at the same time.

#include <iostream>

#include <GLFW/glfw3.h>

#include "core/demo_engine.h"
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

void demo_engine::load_sync_tracks() {
  sync_settings settings;
  std::vector<sync_settings_problem> problems;
  const sync_block block = read_sync_settings(description, settings, problems);
  for (const sync_settings_problem& problem : problems) {
    print_line(sync_texts::block_problem + problem.message + sync_texts::block_problem_at + problem.json_path);
  }
  if (block == sync_block::valid) {
    tracks.load(settings, *description_reader, print_line);
  } else {
    tracks = sync_tracks();
  }
  publish_track_names(tracks);
  compute_frame_inputs(0.0f);
}

void demo_engine::compute_frame_inputs(float demo_time) {
  compute_spectrum(*this, demo_time);
  if (tracks.empty()) {
    sync_track_values.clear();
    return;
  }
  tracks.values_at(demo_time, sync_track_values);
}


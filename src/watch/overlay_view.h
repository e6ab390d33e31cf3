#pragma once
// What the watch overlay shows of one frame, handed to it by the session.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class flow_item;
class track_panel;
struct track_panel_request;

struct overlay_view {
  double time = 0.0;
  const std::vector<flow_item>* flow = nullptr;
  const flow_item* drawn = nullptr;
  bool paused = false;
  bool looping = false;
  double loop_start = 0.0;
  double loop_end = 0.0;
  const std::deque<std::string>* problems = nullptr;
  // The sync tracks and their values at this frame; null or empty when the
  // demo declares none.
  const std::vector<std::string>* track_names = nullptr;
  const std::vector<float>* track_values = nullptr;
  // The music's spectrum at this frame (row 0 of iSpectrum), `spectrum_bins`
  // values from 0 to 1; null unless the demo declares the sampler.
  const float* spectrum = nullptr;
  int spectrum_bins = 0;
  // The sync editor link's state; null without one.
  const std::string* editor_link = nullptr;
  // A short text after the frame rate (which keys are whose); null for none.
  const std::string* bar_hint = nullptr;
  // The track panel, laid out below the bar when shown; what its clicks
  // ask goes to `track_request`. Null without one.
  track_panel* tracks_panel = nullptr;
  track_panel_request* track_request = nullptr;
  // Problems reported so far: a new one redraws the panel.
  std::size_t problem_count = 0;
  int framebuffer_width = 0;
  int framebuffer_height = 0;
};

// The end of the last item: the length the strip shows.
double flow_total(const std::vector<flow_item>& flow);

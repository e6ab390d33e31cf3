#pragma once
// The one object that holds everything a demo needs for its whole life: the
// configuration read from the description, the asset lists, the two flow
// lists, the parsed description, the music that is played, the resource
// reader and the window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "assets/audio_asset.h"
#include "assets/texture_asset.h"
#include "core/flow_item.h"
#include "resources/demo_filesystem.h"
#include "resources/error_box.h"
#include "spectrum/music_spectrum.h"
#include "sync/sync_tracks.h"

struct GLFWwindow;
enum class script_outcome;

class demo_engine {
public:
  // Configuration; the description may change these (see the description
  // reader for the keys).
  bool native_screen = true;
  bool windowed = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool pre_load_all = true;
  std::string default_music;
  std::string on_load;
  std::string on_start;
  // How messages name those two scripts: their file or their place in the
  // description.
  std::string on_load_name;
  std::string on_start_name;

  bool script_ready = false;
  std::vector<texture_asset> textures;
  std::vector<audio_asset> music_assets;
  std::vector<flow_item> active_items;
  std::vector<flow_item> pending_items;
  // Every parsed flow entry as it was before anything ran, in description
  // order; a seek rebuilds the two lists from it.
  std::vector<flow_item> flow;
  // Read loose files even where a demo archive is present.
  bool loose_files_only = false;
  bool description_loaded = false;
  Json::Value description;
  demo_filesystem* description_reader = nullptr;
  audio_asset music;
  demo_filesystem filesystem;
  std::int32_t window_width = 0;
  std::int32_t window_height = 0;
  GLFWwindow* window = nullptr;
  // The description's sync tracks; empty without a "sync" block.
  sync_tracks tracks;
  // The music's spectrum and waveform (iSpectrum), computed only once a
  // loaded program declares the sampler.
  music_spectrum spectrum;

  // Playing loads (and starts) a drawn item that failed to load (or start)
  // again in every frame. A driver that reloads on change turns this off and
  // clears the item's load_failed and start_failed when its files change.
  bool retry_failed_loads = true;

  // Called after every buffer swap of the frame loop; empty unless a
  // benchmark measures the player.
  std::function<void()> frame_observer;

  // The demo clock that run() reads, in nanoseconds. Playing uses the
  // monotonic clock; a driver or a test may step it.
  std::function<std::int64_t()> clock;

  demo_engine() = default;
  ~demo_engine();
  demo_engine(const demo_engine&) = delete;
  demo_engine& operator=(const demo_engine&) = delete;

  // The three phases, in this order; run and shutdown only after init
  // returned true.
  bool init();
  bool run();
  bool shutdown();

  // The same phases in pieces, for drivers that own the clock or the window
  // themselves. init() is load_demo(), glfwInit and open_window(); run() is
  // prepare_time_line(), the zero point, start_demo() and then frame(t) per
  // frame on the monotonic clock.

  // What a frame step found.
  enum class frame_result {
    shown,           // the time line goes on (the drawn item may still be loading)
    time_line_over,  // both lists empty: nothing is left to show
    load_failed,     // the item to draw did not load (only with load_before_draw)
    driver_stopped,  // a hook of the driver ended the frame
  };
  // A driver's part in a frame step. The engine activates, loads, draws and
  // removes; the driver's hooks run between those steps.
  struct frame_driver {
    // Load the item to draw before drawing, so that no frame is lost to
    // loading. Otherwise the frame that finds its item unloaded loads it and
    // draws nothing, as playing does.
    bool load_before_draw = false;
    // Swap the window's buffers once the frame is drawn.
    bool present = true;
    // Given the frame's demo time; returning false ends the frame at once,
    // with nothing swapped or removed.
    std::function<bool(float)> before_draw;  // after the load and the inputs
    std::function<bool(float)> drawn;        // after the draw, before the swap
    std::function<void()> presented;         // after the swap, before removal
  };
  // The one frame step of every driver: the frame's inputs from
  // `demo_time`, activation, the load of the drawn item when asked, the
  // draw, the driver's hooks and the swap, removal.
  frame_result frame(float demo_time, const frame_driver& driver);

  // Where messages meant for the error box go while this engine lives; an
  // empty sink restores the box.
  void set_message_sink(error_box_handler sink);
  // The archive or loose files, the description, the onLoad script and the
  // default music (loaded, not playing).
  bool load_demo();
  // A window from the configuration, or one the driver made: its context
  // must be current and GL entry points loaded. The engine does not destroy
  // an adopted window.
  bool open_window();
  void adopt_window(GLFWwindow* adopted, std::int32_t adopted_width, std::int32_t adopted_height);
  // Loading (everything with preLoadAll, else the first item) and starting
  // the first item; false after a fatal error, already reported.
  bool prepare_time_line();
  // The demo's onStart script; false after a fatal error, already reported.
  bool start_demo();
  // Reads the description's "sync" block and the track files it names; a
  // problem is one line each and leaves the demo without those tracks. The
  // values at time 0 are ready for the demo's own scripts.
  void load_sync_tracks();
  // Everything a frame reads besides the time itself, computed once from
  // the demo time: the sync tracks' values and the music's spectrum.
  void compute_frame_inputs(float demo_time);
  // The frame step's two halves, for tests that look between them: the
  // frame's inputs, activation and drawing of the first active item at
  // `demo_time`...
  void begin_frame(float demo_time);
  // Loads the item that begin_frame(demo_time) will draw, when it is not
  // loaded yet, so that a driver drawing every frame loses none to loading.
  // False when that item could not be loaded (already reported).
  bool load_item_drawn_at(float demo_time);
  // The item that begin_frame(demo_time) draws, or has drawn, was started
  // and its start failed (a start script that threw). Playing tries again
  // in every frame; a driver may end instead.
  bool start_failed_at(float demo_time);
  // ...and removal of the items whose end has passed.
  void end_frame(float demo_time);
  // Both lists empty: the time line has nothing left to show.
  bool time_line_finished() const;
  // The time line as playing up to `demo_time` would have left it: items
  // that ended before it are gone, the others that have started are active
  // in the order they started, and the first of them is loaded and
  // started. Items stopped on the way release their GL objects. Returns
  // false when that first item could not be loaded (the frame loop retries).
  bool seek(float demo_time);
  // Reads the description again into this engine, keeping the script
  // engine, the music and the window. On success the old items are stopped
  // and the new flow waits in `flow` and `pending_items` for a seek; on
  // failure everything stays as it was.
  bool reload_description();
  // Builds `item` again from its prototype in `flow`: the new copy is loaded
  // (and started when `item` had started) and only then replaces `item`,
  // whose GL objects are released. False, with `item` untouched, when the
  // new copy does not load or does not start.
  bool rebuild_item(flow_item& item);

  // Reading the description (demo_description.cpp, flow_parsing.cpp).
  bool load_description(demo_filesystem& reader);
  bool read_description();
  bool parse_description();
  bool parse_flow();
  bool choose_default_music();

  // GLFW key callback: ESC pressed asks the window to close.
  static void on_key(GLFWwindow* window, int key, int scancode, int action, int mods);

private:
  bool script_engine_started = false;
  bool window_adopted = false;
  bool sink_installed = false;

  bool init_steps();
  bool run_steps();
  void shutdown_steps();
  bool fatal_error(const char* message);
  // The demo's onLoad or onStart against the start-up time limit; a run
  // past it gets its line, naming the script.
  script_outcome run_demo_script(const std::string& source, const std::string& name);
  bool preload();
  void activate_items(float demo_time);
  flow_item* item_drawn_at(float demo_time);
  // False when there is nothing left to show.
  bool draw_first_item(float demo_time);
  void remove_ended_items(float demo_time);
};

#pragma once
// The one object that holds everything a demo needs for its whole life: the
// configuration read from the description, the asset lists, the two flow
// lists, the parsed description, the music that is played, the resource
// reader and the window.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "assets/audio_asset.h"
#include "assets/texture_asset.h"
#include "core/flow_item.h"
#include "resources/demo_filesystem.h"
#include "resources/error_box.h"
#include "resources/source_map.h"
#include "spectrum/music_spectrum.h"
#include "sync/sync_tracks.h"

struct GLFWwindow;
enum class script_outcome;

// The description's switches and size. A text read again that leaves one
// of these keys out keeps the value in force, so a reload sets them aside
// by copy and puts them back only when the new text fails.
struct description_settings {
  bool native_screen = true;
  bool windowed = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool pre_load_all = true;
};

// One of the demo's own scripts as the description gives it: the inline
// text, its place and the script file appended to it.
struct demo_script_origin {
  std::string inline_text;
  std::string place;
  std::string file;
  source_map file_lines;
};

// Everything else reading the description fills in, and the time line built
// from it: a reload reads into a fresh one and keeps the old one aside until
// the new text has been read.
struct description_content {
  std::string default_music;
  std::string on_load;
  std::string on_start;
  // How messages name those two scripts: their file or their place in the
  // description.
  std::string on_load_name;
  std::string on_start_name;
  // Where each was written, for the line that says why it failed.
  demo_script_origin on_load_origin;
  demo_script_origin on_start_origin;
  Json::Value description;
  // Items point at these assets: the list is only ever moved as a whole.
  std::vector<texture_asset> textures;
  std::vector<audio_asset> music_assets;
  // Every parsed flow entry as it was before anything ran, in description
  // order; a seek rebuilds the two lists below from it.
  std::vector<flow_item> flow;
  std::vector<flow_item> active_items;
  std::vector<flow_item> pending_items;

  // Stops every item of the two lists that is loaded (its GL objects are
  // released); the lists stay as they are.
  void stop_loaded_items();
};

// The configuration and the description's content are the engine's own
// members, named as the description reader and the time line use them; the
// two bases only group them for a reload.
class demo_engine : public description_settings, public description_content {
public:
  bool script_ready = false;
  // Read loose files even where a demo archive is present.
  bool loose_files_only = false;
  bool description_loaded = false;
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
    // Puts the frame on the screen some other way than a swap; false swaps.
    std::function<bool()> present_instead;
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
  // Reads the description's "sync" block and the track files it names. A
  // missing track file is one line on standard output, and its track has
  // no keys. What `kestrune check` calls an error (a broken rule of the
  // block, a damaged track file) is shown like a broken description, the
  // first one found, and false comes back. The values at time 0 are ready
  // for the demo's own scripts.
  bool load_sync_tracks();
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

  // What a driver asks of the demo besides the frame step (driver_access.cpp).
  //
  // The demo's files as the engine reads them: the archive, or the loose
  // files when `loose_files_only` is set or there is no archive.
  void open_files();
  const demo_filesystem& files() const { return filesystem; }
  // For readers that take the files as they are opened (music, textures).
  demo_filesystem& files() { return filesystem; }

  // The time line: every item of the description as parsed, in description
  // order, with its name and times; the item drawn now (the first active
  // one) or null; the latest start of an item and the latest end.
  const std::vector<flow_item>& flow_items() const { return flow; }
  const flow_item* drawn_item() const;
  double last_item_start() const;
  double time_line_end() const;
  // The items a change of files may concern: the active ones, then those
  // still pending.
  std::vector<flow_item*> items_in_play();
  // The parsed entry `item` was built from.
  const flow_item& prototype_of(const flow_item& item) const;
  // Puts a loaded item that is not drawn back to its prototype, releasing
  // its GL objects: it is loaded again when it is drawn.
  void reset_item(flow_item& item);
  // Texture images read from `paths` are decoded again by the next load of
  // an item that uses them.
  void forget_texture_files(const std::set<std::string>& paths);

  // The music: its file, its position (-1 without music loaded), its
  // position as a clock and the device's buffer (see audio_asset), and
  // whether it plays on a device that can drive a clock.
  const audio_asset& current_music() const { return music; }
  const std::string& music_file() const { return music.path; }
  double music_position() const;
  double music_clock() const { return music.clock_position(); }
  double music_buffer() const { return music.buffer_seconds(); }
  bool music_drives_clock() const { return music.on_real_device(); }
  void play_music() { music.start(); }
  void pause_music() { music.stop(); }
  void seek_music(double seconds) { music.seek(seconds); }
  // The music asset the description's "defaultMusic" names, or null.
  const audio_asset* default_music_asset() const;
  // Loads `next` in place of the music (paused, at its start). When it does
  // not load, the music before it is loaded again and false is returned.
  bool replace_music(const audio_asset& next);

  // The description's sync tracks, for reading their files and for an
  // editor that changes their keys while the demo plays.
  sync_tracks& sync_tracks_in_use() { return tracks; }
  const sync_tracks& sync_tracks_in_use() const { return tracks; }
  // The music's spectrum and waveform of the last frame, once a program
  // samples them (null before).
  const music_spectrum* spectrum_in_use() const { return spectrum.computed() ? &spectrum : nullptr; }

  // The description as parsed (null before it is read).
  const Json::Value& parsed_description() const { return description; }
  // For an author tool that parses the text itself: `parse` fills the
  // description in place (its nodes keep their addresses), which is then
  // read against this engine's files by the description reader's steps.
  bool parse_description_with(const std::function<bool(Json::Value&)>& parse);
  // The description's assets as listed, and the name of the default music.
  const std::vector<texture_asset>& texture_list() const { return textures; }
  const std::vector<audio_asset>& music_list() const { return music_assets; }
  const std::string& default_music_name() const { return default_music; }
  // Decodes texture `index` of the list as an item's load would; the image
  // stays decoded for the items that use it.
  bool decode_texture(std::size_t index);
  // Probes music `index` of the list (see audio_asset::probe).
  bool probe_music(std::size_t index, double& seconds, std::string& refusal);
  // Loads every parsed item once, with no script running, and releases it
  // again: an author tool learns what loading meets.
  void load_every_item_once();
  // The window the description asks for.
  const description_settings& screen_settings() const { return *this; }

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
  // The tracks the description's "sync" block declares, read from their
  // files; false after the first error, reported.
  bool read_sync_tracks(sync_tracks& read) const;
  // Makes `read` the demo's tracks, for shaders and scripts alike.
  void use_sync_tracks(sync_tracks read);
  bool run_steps();
  void shutdown_steps();
  bool fatal_error(const char* message);
  // The demo's onLoad or onStart against the start-up time limit; a run
  // past it gets its line, naming the script.
  script_outcome run_demo_script(const std::string& source, const std::string& name,
                                 const demo_script_origin& origin, const char* key);
  bool preload();
  void activate_items(float demo_time);
  flow_item* item_drawn_at(float demo_time);
  // False when there is nothing left to show.
  bool draw_first_item(float demo_time);
  void remove_ended_items(float demo_time);
};

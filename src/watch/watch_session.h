#pragma once
// Watch mode: the demo of the working folder plays from loose files in a
// window, and every file it uses is watched; a change reloads what uses the
// file at the same moment of the time line. Errors go to standard error and
// never end the session; ESC or closing the window does.
//
// The session is a driver of the demo engine: it owns the window, the clock
// and the message sink, and draws each frame with the engine's pieces.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "watch/area_presenter.h"
#include "watch/change_batch.h"
#include "watch/demo_reloader.h"
#include "watch/file_watcher.h"
#include "watch/problem_log.h"
#include "watch/row_waveform.h"
#include "watch/sync_editor_link.h"
#include "watch/track_file_saver.h"
#include "watch/track_panel.h"
#include "watch/watch_overlay.h"
#include "watch/watch_transport.h"

struct GLFWwindow;
class demo_engine;

struct watch_options {
  std::string folder_label;  // the folder as the author named it
  std::int32_t width = 0;    // 0: the description's size
  std::int32_t height = 0;
  double at = 0.0;  // demo time to start from
  // The sync editor to follow (--sync); no link when the host is empty.
  std::string sync_host;
  std::uint16_t sync_port = 0;
};

class watch_session {
public:
  watch_session();
  ~watch_session();
  watch_session(const watch_session&) = delete;
  watch_session& operator=(const watch_session&) = delete;

  // The window and the demo, playing from `options.at`. False only when no
  // window could be had; a demo that does not load waits for a change.
  bool open(const watch_options& options);
  // One frame: changes taken in, the demo drawn at the current time, the
  // swap and the window's events. False once the session should end.
  bool step();
  void close();

  double demo_time() const;
  bool paused() const { return transport.paused(); }
  // The overlay shown or hidden, as the Tab key does.
  void show_overlay(bool shown);
  // The track panel shown or hidden, as the T key does.
  void show_track_panel(bool shown);
  // What Space and the arrow keys do, for drivers without a keyboard.
  void toggle_pause();
  void seek(double seconds);
  // Where the music stands (seconds handed to its device); -1 without music.
  double music_position() const;
  // The length of one buffer of the music's device in seconds.
  double music_buffer() const;
  // Called once the demo's frame is drawn, before the swap.
  std::function<void()> frame_drawn;

private:
  static void on_key(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void on_close(GLFWwindow* window);
  static void on_refresh(GLFWwindow* window);
  // ESC or closing the window: false when it is held back (a number typed
  // is cancelled, or unsaved edits are announced first).
  bool may_quit(bool escape);
  void follow_track_panel(double time);
  void save_tracks();
  void load_demo();
  bool open_window(const watch_options& options);
  bool start_engine(double at);
  void stop_engine();
  void full_reload();
  void take_changes();
  void follow_sync_editor();
  void panel_takes_editor_saves();
  void watch_demo_files();
  void prepare_overlay(float time);
  void apply_keys();
  void apply_key(int key, int mods, bool repeated);
  void keep_unsaved_tracks(file_set& changed);
  void toggle_full_screen();
  void follow_framebuffer_size();
  void place_track_panel();
  double last_item_start() const;

  std::unique_ptr<demo_engine> engine;
  // An engine with nothing to show, stepped while the demo does not load.
  std::unique_ptr<demo_engine> no_demo;
  bool demo_ready = false;
  GLFWwindow* window = nullptr;
  std::int32_t window_width = 0;
  std::int32_t window_height = 0;
  bool glfw_started = false;
  watch_transport transport;
  watch_overlay overlay;
  track_panel tracker;
  track_panel_request tracker_request;
  std::string bar_hint;
  track_file_saver track_saver;
  // The music's peaks per row, measured when the panel is first shown
  // after a load.
  row_waveform waveform;
  bool waveform_due = true;
  // How much wider the window is made for the track panel beside the demo
  // (window units); -1 until placed.
  int panel_extra = -1;
  // Unsaved edits were announced by the last ESC or close.
  bool quit_warned = false;
  // The read-only line was written for this connection of the sync editor.
  bool read_only_said = false;
  std::size_t editor_saves_seen = 0;
  // Keys are acted on at the start of the next frame, not inside the event
  // poll, so that a frame's removal pass still uses that frame's time.
  struct key_press {
    int key;
    int mods;
    bool repeated;
  };
  std::vector<key_press> pressed;
  bool has_seek_request = false;
  double seek_request = 0.0;
  std::int32_t framebuffer_width = 0;
  std::int32_t framebuffer_height = 0;
  // The demo's pixels in the framebuffer; narrower than it when the track
  // panel's strip lies beside them.
  pixel_rect picture;
  // Frames whose panels beside the picture have not changed put the
  // picture alone on the screen, where the renderer allows (area_presenter).
  area_presenter presenter;
  // The screen lost the window's pixels or has not had them all yet.
  bool whole_present_due = true;
  bool picture_only = false;
  int windowed_x = 0;
  int windowed_y = 0;
  problem_log problems;
  demo_reloader reloader;
  std::unique_ptr<file_watcher> watcher;
  change_batch changes;
  bool full_reload_requested = false;
  std::unique_ptr<sync_editor_link> sync_editor;
  std::string sync_editor_state;
};

#include "watch/watch_session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "assets/audio_asset.h"
#include "core/core_texts.h"
#include "core/demo_clock.h"
#include "core/demo_engine.h"
#include "core/gl_window.h"
#include "core/stop_signals.h"
#include "effects/script_failure_text.h"
#include "scripting/script_exchange.h"
#include "sync/sync_format.h"
#include "sync/track_file.h"
#include "watch/demo_files.h"
#include "watch/description_report.h"
#include "watch/time_text.h"
#include "watch/track_panel_layout.h"
#include "watch/track_panel_texts.h"
#include "watch/watch_texts.h"

namespace {

// A save is taken in once the files have been quiet this long; a stream of
// saves is taken in at the latest after the longer wait.
constexpr std::int64_t quiet_ns = 20'000'000;
constexpr std::int64_t longest_wait_ns = 250'000'000;
// The size of a window for a description that asks for the whole screen.
constexpr std::int32_t default_width = 1280;
constexpr std::int32_t default_height = 720;
constexpr const char* archive_name = "demo.dat";

// A status line as the track panel shows it: without "watch: ".
std::string in_panel(const std::string& line) {
  const std::string prefix = watch_texts::prefix;
  return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}


}  // namespace

watch_session::watch_session()
    : transport(demo_clock_now),
      problems([this]() -> const demo_filesystem* {
        return engine ? &engine->files() : nullptr;
      }),
      reloader(problems),
      changes(quiet_ns, longest_wait_ns) {
  // Watch names a failed script where the author wrote it through its own
  // problem log (script_failure_place), once per change: the player's line
  // would say it again.
  set_script_failure_handler([](const std::string&) {});
}

watch_session::~watch_session() {
  close();
  set_script_failure_handler({});
}

bool watch_session::open(const watch_options& options) {
  std::error_code error;
  if (std::filesystem::exists(archive_name, error)) {
    // A folder that holds the archive alone (an installed demo) has nothing
    // watch can play or follow: one line says how to get the files.
    if (!std::filesystem::exists(core_texts::description_name, error)) {
      const std::string archive = options.folder_label.empty()
                                      ? std::string(archive_name)
                                      : (std::filesystem::path(options.folder_label) / archive_name).string();
      problems.report(watch_texts::archive_only + archive + watch_texts::archive_only_end);
      return false;
    }
    std::cout << watch_texts::archive_ignored << std::endl;
  }
  if (glfwInit() != GLFW_TRUE) {
    problems.report(core_texts::glfw_init_failed);
    return false;
  }
  glfw_started = true;
  watcher = make_file_watcher();
  watcher->reading_begins();
  // The description is read first: it gives the window's size.
  load_demo();
  if (!open_window(options)) return false;
  if (demo_ready) {
    start_engine(options.at);
  } else {
    transport.seek_quietly(options.at);
  }
  // Watching begins before the lines that say the session is ready: a file
  // the author writes once they are read is seen.
  watch_demo_files();
  if (!options.sync_host.empty()) {
    sync_editor = std::make_unique<sync_editor_link>(options.sync_host, options.sync_port, demo_clock_now,
                                                     [this](const std::string& line) { problems.report(line); });
  }
  if (!demo_ready) std::cout << watch_texts::demo_not_loaded << std::endl;
  std::cout << watch_texts::playing << (options.folder_label.empty() ? "." : options.folder_label)
            << watch_texts::from << time_text(options.at) << std::endl;
  return true;
}

// A fresh engine with the demo of the loose files. Its description's
// problems are reported first, each where the author wrote it; a
// description that is no JSON object is not read by the engine, whose own
// report of it would say less.
void watch_session::load_demo() {
  waveform_due = true;
  engine = std::make_unique<demo_engine>();
  engine->loose_files_only = true;
  engine->set_message_sink([this](const std::string& message) { problems.report(message); });
  if (report_description_problems(problems)) {
    demo_ready = engine->load_demo();
    return;
  }
  // The files are still looked at to know what to watch.
  engine->open_files();
  demo_ready = false;
}

bool watch_session::open_window(const watch_options& options) {
  window_width = options.width;
  window_height = options.height;
  if (window_width <= 0 || window_height <= 0) {
    const description_settings asked = demo_ready ? engine->screen_settings() : description_settings{};
    const bool configured = !asked.native_screen && asked.width > 0 && asked.height > 0;
    window_width = configured ? asked.width : default_width;
    window_height = configured ? asked.height : default_height;
  }
  window_settings settings;
  settings.width = window_width;
  settings.height = window_height;
  settings.swap_interval = 1;
  const opened_window opened = open_gl_window(settings);
  if (opened.window == nullptr) {
    problems.report(opened.problem);
    return false;
  }
  window = opened.window;
  no_demo = std::make_unique<demo_engine>();
  no_demo->adopt_window(window, window_width, window_height);
  glfwSetWindowUserPointer(window, this);
  glfwSetKeyCallback(window, on_key);
  glfwSetWindowCloseCallback(window, on_close);
  glfwSetWindowRefreshCallback(window, on_refresh);
  glfwGetFramebufferSize(window, &framebuffer_width, &framebuffer_height);
  picture = {0, 0, framebuffer_width, framebuffer_height};
  presenter.open(window);
  // Without the overlay, watch mode still works.
  if (!overlay.open(window)) problems.report(watch_texts::no_overlay);
  return true;
}

// The demo as a fresh start would leave it at `at`, with the demo's onStart
// script run and the music playing from there. Expects load_demo done.
bool watch_session::start_engine(double at) {
  engine->retry_failed_loads = false;
  engine->adopt_window(window, window_width, window_height);
  transport.place(*engine, at);
  if (!engine->start_demo()) {
    // The engine closes the window after a failed onStart script; here the
    // failure is reported and the demo goes on.
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    engine->adopt_window(window, window_width, window_height);
  }
  return true;
}

void watch_session::stop_engine() {
  if (!engine) return;
  engine->stop_loaded_items();
  if (demo_ready) engine->shutdown();
  engine.reset();
  demo_ready = false;
}

void watch_session::full_reload() {
  full_reload_requested = false;
  const double at = demo_time();
  problems.new_round();
  if (watcher) watcher->reading_begins();
  const std::vector<kept_edits> kept = tracker.unsaved_edits();
  stop_engine();
  load_demo();
  if (demo_ready) start_engine(at);
  // The panel's unsaved edits outlive the reload, on the tracks of the
  // same names.
  follow_track_panel(at);
  tracker.put_back(kept);
  watch_demo_files();
  if (demo_ready) {
    std::cout << watch_texts::full_reload << time_text(at) << " (" << drawn_item_name(*engine)
              << ")" << std::endl;
  } else {
    std::cout << watch_texts::demo_not_loaded << std::endl;
  }
}

void watch_session::watch_demo_files() {
  if (!watcher || !engine) return;
  const file_set files = demo_files(*engine);
  watcher->watch(std::vector<std::string>(files.begin(), files.end()));
}

void watch_session::take_changes() {
  const std::int64_t now = demo_clock_now();
  changes.add(watcher->changes(), now);
  if (!changes.ready(now)) return;
  const std::vector<std::string> taken = changes.take();
  file_set changed(taken.begin(), taken.end());
  // The editor's save wrote what is in memory already.
  if (sync_editor) sync_editor->drop_own_saves(changed);
  track_saver.drop_own_saves(changed);
  keep_unsaved_tracks(changed);
  if (changed.empty()) return;
  if (!demo_ready) {
    // Nothing is playing to keep: the whole demo is tried again.
    full_reload();
    return;
  }
  watcher->reading_begins();
  reloader.apply(*engine, changed, static_cast<float>(demo_time()), !transport.paused());
  watch_demo_files();
}

bool watch_session::step() {
  if (window == nullptr || glfwWindowShouldClose(window)) return false;
  if (watcher) take_changes();
  apply_keys();
  if (full_reload_requested) full_reload();
  if (has_seek_request) {
    has_seek_request = false;
    transport.seek(demo_ready ? engine.get() : nullptr, seek_request);
  }
  follow_sync_editor();
  follow_track_panel(demo_time());
  place_track_panel();
  follow_framebuffer_size();
  const float time = static_cast<float>(transport.frame_time(demo_ready ? engine.get() : nullptr));
  prepare_overlay(time);
  demo_engine::frame_driver watching;
  // Watch mode goes on when the time line is over, since a change may give
  // it something to show again; without an item drawn the frame is black.
  watching.drawn = [this](float) {
    if (!demo_ready || engine->drawn_item() == nullptr) {
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool beside_panel = picture.width < framebuffer_width;
    picture_only = presenter.available() && beside_panel && !whole_present_due &&
                   !overlay.changed_outside(picture);
    overlay.draw(picture_only ? &picture : nullptr);
    if (frame_drawn) frame_drawn();
    return true;
  };
  watching.present_instead = [this] {
    if (picture_only && presenter.present(picture)) return true;
    whole_present_due = false;
    return false;
  };
  watching.presented = [this] {
    glfwPollEvents();
    // Ctrl-C and `kill` end the session as ESC does (a script they reach
    // while it runs has already been ended).
    if (stop_signal_received()) glfwSetWindowShouldClose(window, GLFW_TRUE);
  };
  if (demo_ready) {
    engine->frame(time, watching);
  } else {
    // No demo to step: the same frame step around an empty time line.
    no_demo->frame(time, watching);
  }
  return !glfwWindowShouldClose(window);
}

// The editor's commands that move the demo go through the transport, like
// the keys.
void watch_session::follow_sync_editor() {
  if (!sync_editor) return;
  sync_editor_requests asked;
  sync_editor->update(demo_ready ? &engine->sync_tracks_in_use() : nullptr, demo_time(), asked);
  if (asked.seek) seek(asked.seek_to);
  if (asked.set_pause && asked.paused != paused()) toggle_pause();
  sync_editor_state = sync_editor->state_text();
  if (sync_editor->saves_made() != editor_saves_seen) {
    editor_saves_seen = sync_editor->saves_made();
    panel_takes_editor_saves();
  }
}

// The editor's save wrote the tracks as they are: the panel does not count
// them as unsaved once the editor lets go of them. A track changed after the
// save in the same frame still differs from its file.
void watch_session::panel_takes_editor_saves() {
  if (!demo_ready) return;
  const sync_tracks& tracks = engine->sync_tracks_in_use();
  const auto& files = sync_editor->saved_files();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const auto written = files.find(tracks.file_name(i));
    if (written != files.end() && written->second == encode_track_file(tracks.at(i).keys())) {
      tracker.edits().mark_saved(i);
    }
  }
}

// The panel edits the tracks the frame reads; while the sync editor is
// connected, it holds them.
void watch_session::follow_track_panel(double time) {
  sync_tracks* tracks = demo_ready ? &engine->sync_tracks_in_use() : nullptr;
  tracker.attach(tracks, demo_ready ? flow_total(engine->flow_items()) : 0.0);
  const bool held = sync_editor != nullptr && sync_editor->connected();
  // Said once per connection.
  if (!held) read_only_said = false;
  tracker.set_read_only(held);
  tracker.follow(time);
  if (waveform_due && tracker.shown() && tracks != nullptr && !tracks->empty()) {
    waveform_due = false;
    const audio_asset* music = engine->default_music_asset();
    waveform.clear();
    if (music != nullptr) waveform.build(engine->files(), music->path, tracks->rows_per_second(), tracker.last_row());
    tracker.set_waveform(waveform.row_peaks());
  }
}

// A track file changed on disk while the panel holds unsaved edits of it:
// neither is dropped silently. The edits stay; Ctrl+S writes them over it.
void watch_session::keep_unsaved_tracks(file_set& changed) {
  if (!demo_ready) return;
  const sync_tracks& tracks = engine->sync_tracks_in_use();
  for (std::size_t index : tracker.unsaved_tracks()) {
    const std::string& file = tracks.file_name(index);
    if (changed.erase(file) == 0) continue;
    const std::string line =
        sync_formatted(track_panel_texts::changed_on_disk, file.c_str(), tracks.at(index).name().c_str());
    std::cout << line << std::endl;
    tracker.say(in_panel(line));
  }
}

void watch_session::save_tracks() {
  quit_warned = false;
  if (!demo_ready) return;
  if (tracker.read_only()) {
    tracker.say(track_panel_texts::read_only);
    if (!read_only_said) std::cout << track_panel_texts::read_only_line << std::endl;
    read_only_said = true;
    return;
  }
  const std::vector<std::size_t> unsaved = tracker.unsaved_tracks();
  if (unsaved.empty()) {
    std::cout << track_panel_texts::nothing_to_save << std::endl;
    tracker.say(in_panel(track_panel_texts::nothing_to_save));
    return;
  }
  std::vector<std::size_t> saved;
  std::string last_problem;
  track_saver.save(engine->sync_tracks_in_use(), unsaved, saved, [&](const std::string& line) {
    problems.report(line);
    last_problem = line;
  });
  for (std::size_t index : saved) tracker.edits().mark_saved(index);
  const std::string line = track_panel_texts::saved + std::to_string(saved.size()) + track_panel_texts::saved_files;
  // A refused save wrote nothing and says only why.
  if (!saved.empty() || last_problem.empty()) std::cout << line << std::endl;
  tracker.say(last_problem.empty() ? in_panel(line) : last_problem);
}

bool watch_session::may_quit(bool escape) {
  if (escape && tracker.shown() && tracker.cancel()) return false;
  if (quit_warned || !tracker.edits().any_unsaved()) return true;
  quit_warned = true;
  std::cout << track_panel_texts::unsaved_on_quit << std::endl;
  tracker.say(in_panel(track_panel_texts::unsaved_on_quit));
  return false;
}

double watch_session::demo_time() const { return transport.time(demo_ready ? engine.get() : nullptr); }

void watch_session::toggle_pause() { transport.toggle_pause(demo_ready ? engine.get() : nullptr); }

void watch_session::seek(double seconds) {
  transport.seek(demo_ready ? engine.get() : nullptr, seconds);
}

double watch_session::music_position() const {
  return demo_ready ? engine->music_position() : -1.0;
}

double watch_session::music_buffer() const {
  return demo_ready ? engine->music_buffer() : 0.0;
}

void watch_session::show_overlay(bool shown) {
  if (overlay.shown() != shown) overlay.toggle();
}

void watch_session::show_track_panel(bool shown) {
  if (tracker.shown() != shown) tracker.toggle();
}

void watch_session::prepare_overlay(float time) {
  overlay_view view;
  view.time = time;
  if (demo_ready) {
    view.flow = &engine->flow_items();
    if (const music_spectrum* spectrum = engine->spectrum_in_use()) {
      // The lowest quarter of the bins: up to 5.5 kHz at 44.1 kHz, where the
      // music mostly is.
      view.spectrum = spectrum->rows();
      view.spectrum_bins = spectrum_width / 4;
    }
    view.drawn = engine->drawn_item();
  }
  view.paused = transport.paused();
  view.looping = transport.looping();
  view.loop_start = transport.loop_start();
  view.loop_end = transport.loop_end();
  view.problems = &problems.recent();
  view.track_names = &sync_track_names;
  view.track_values = &sync_track_values;
  if (sync_editor) view.editor_link = &sync_editor_state;
  view.problem_count = problems.count();
  if (demo_ready && !engine->sync_tracks_in_use().empty()) {
    // Assigned, not built: the string keeps its room from frame to frame.
    bar_hint = tracker.shown() ? track_panel_texts::bar_hint_open : track_panel_texts::bar_hint_closed;
    view.bar_hint = &bar_hint;
  }
  view.tracks_panel = &tracker;
  view.track_request = &tracker_request;
  view.framebuffer_width = framebuffer_width;
  view.framebuffer_height = framebuffer_height;
  double asked = 0.0;
  tracker_request = track_panel_request{};
  if (overlay.prepare(view, asked)) {
    has_seek_request = true;
    seek_request = asked;
  }
  if (tracker_request.seek) {
    has_seek_request = true;
    seek_request = tracker_request.seek_to;
  }
}

void watch_session::apply_keys() {
  const std::vector<key_press> keys = std::move(pressed);
  pressed.clear();
  for (const key_press& press : keys) apply_key(press.key, press.mods, press.repeated);
}

void watch_session::apply_key(int key, int mods, bool repeated) {
  demo_engine* const playing = demo_ready ? engine.get() : nullptr;
  // A second ESC quits only right after the first.
  quit_warned = false;
  if ((mods & GLFW_MOD_CONTROL) != 0 && key == GLFW_KEY_S) {
    if (!repeated) save_tracks();
    return;
  }
  if (key == GLFW_KEY_T && (mods & GLFW_MOD_CONTROL) == 0) {
    if (!repeated) tracker.toggle();
    return;
  }
  // While the panel is shown it has the keyboard: the keys it knows (the
  // arrows and Tab among them) are its own; held, they repeat.
  track_panel_request request;
  if (tracker.shown() && tracker.key(key, mods, request)) {
    if (request.seek) seek(request.seek_to);
    if (request.refused && !read_only_said) std::cout << track_panel_texts::read_only_line << std::endl;
    read_only_said = read_only_said || request.refused;
    return;
  }
  if (repeated) return;
  const double step_seconds = (mods & GLFW_MOD_SHIFT) != 0 ? 10.0 : 1.0;
  switch (key) {
    case GLFW_KEY_R:
      // R and Ctrl+R alike.
      full_reload_requested = true;
      break;
    case GLFW_KEY_SPACE:
      toggle_pause();
      break;
    case GLFW_KEY_LEFT:
      seek(demo_time() - step_seconds);
      break;
    case GLFW_KEY_RIGHT:
      seek(demo_time() + step_seconds);
      break;
    case GLFW_KEY_HOME:
      transport.seek(playing, 0.0);
      break;
    case GLFW_KEY_END:
      transport.seek(playing, last_item_start());
      break;
    case GLFW_KEY_LEFT_BRACKET:
      transport.mark_loop_start(playing);
      break;
    case GLFW_KEY_RIGHT_BRACKET:
      transport.mark_loop_end(playing);
      break;
    case GLFW_KEY_BACKSLASH:
      transport.clear_loop();
      break;
    case GLFW_KEY_TAB:
      overlay.toggle();
      break;
    case GLFW_KEY_F:
      toggle_full_screen();
      break;
    default:
      break;
  }
}

double watch_session::last_item_start() const {
  return demo_ready ? engine->last_item_start() : 0.0;
}

void watch_session::toggle_full_screen() {
  if (glfwGetWindowMonitor(window) != nullptr) {
    glfwSetWindowMonitor(window, nullptr, windowed_x, windowed_y, window_width, window_height, 0);
    // Windowed again: the track panel widens the window anew if shown.
    panel_extra = -1;
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return;
  glfwGetWindowPos(window, &windowed_x, &windowed_y);
  glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

// The window's drawable size changes with full screen (or a window
// manager); the demo then draws over all of it, except the track panel's
// strip when the window was widened for it: the demo keeps its own pixels
// (and its own aspect) on the left, where gl_FragCoord and iRes agree.
void watch_session::follow_framebuffer_size() {
  std::int32_t width = 0;
  std::int32_t height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  if (width == framebuffer_width && height == framebuffer_height) return;
  framebuffer_width = width;
  framebuffer_height = height;
  const int extra = std::max(panel_extra, 0);
  int window_now = 0;
  int ignored = 0;
  glfwGetWindowSize(window, &window_now, &ignored);
  const bool widened = extra > 0 && window_now == window_width + extra;
  const std::int32_t demo_width = widened ? static_cast<std::int32_t>(static_cast<std::int64_t>(width) * window_width / window_now)
                                          : width;
  if (demo_width > 0 && height > 0) glViewport(0, 0, demo_width, height);
  picture = {0, 0, demo_width, height};
  whole_present_due = true;
}

// Beside the demo: the window widens by the panel's width when the panel
// opens, and narrows again when it closes. Full screen has no room to
// add: there the panel lies over the right of the picture.
void watch_session::place_track_panel() {
  const bool full_screen = glfwGetWindowMonitor(window) != nullptr;
  const std::size_t tracks = demo_ready ? engine->sync_tracks_in_use().size() : 0;
  const int extra = tracker.shown() && !full_screen ? track_panel_layout::width_for(tracks) : 0;
  if (extra == panel_extra) return;
  const bool was_widened = panel_extra > 0;
  panel_extra = extra;
  if (full_screen) return;
  if (extra > 0 || was_widened) glfwSetWindowSize(window, window_width + extra, window_height);
  // The viewport follows once the new size is there.
  framebuffer_width = -1;
}

void watch_session::close() {
  stop_engine();
  no_demo.reset();
  overlay.close();
  watcher.reset();
  if (window != nullptr) glfwDestroyWindow(window);
  window = nullptr;
  if (glfw_started) glfwTerminate();
  glfw_started = false;
}

void watch_session::on_key(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
  auto* session = static_cast<watch_session*>(glfwGetWindowUserPointer(window));
  if (session == nullptr || action == GLFW_RELEASE) return;
  if (key == GLFW_KEY_ESCAPE) {
    if (action == GLFW_PRESS && session->may_quit(true)) glfwSetWindowShouldClose(window, GLFW_TRUE);
    return;
  }
  session->pressed.push_back({key, mods, action == GLFW_REPEAT});
}

// The window system lost the window's pixels (it was covered, say): the
// next frame puts all of them on the screen again.
void watch_session::on_refresh(GLFWwindow* window) {
  auto* session = static_cast<watch_session*>(glfwGetWindowUserPointer(window));
  if (session != nullptr) session->whole_present_due = true;
}

void watch_session::on_close(GLFWwindow* window) {
  auto* session = static_cast<watch_session*>(glfwGetWindowUserPointer(window));
  if (session != nullptr && !session->may_quit(false)) glfwSetWindowShouldClose(window, GLFW_FALSE);
}

#pragma once
// Watch mode's side of the sync editor: a TCP client that greets the
// editor, asks for the demo's tracks in their declared order and follows its
// commands. While connected the editor holds the keys: they replace the
// keys read from files, and a later read of those files gives way to them
// again. It never waits: each frame takes what has arrived and sends what
// is due, and the keys a frame brings land at once, one merge per track,
// whatever the order of their rows. An editor that is not there, a peer
// that is no editor or does not greet within 5 seconds is tried again
// every 2 seconds; each such state is said once.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sync/sync_command_reader.h"
#include "sync/sync_track.h"
#include "watch/demo_files.h"
#include "watch/tcp_client.h"
#include "watch/written_files.h"

class sync_tracks;

// What the editor asked the session to do in this frame.
struct sync_editor_requests {
  bool seek = false;
  double seek_to = 0.0;  // seconds
  bool set_pause = false;
  bool paused = false;
};

class sync_editor_link {
public:
  using report_line = std::function<void(const std::string&)>;

  // `problem` takes the problem lines (protocol errors, refused saves).
  sync_editor_link(std::string host, std::uint16_t port, std::function<std::int64_t()> now_ns,
                   report_line problem);
  ~sync_editor_link();
  sync_editor_link(const sync_editor_link&) = delete;
  sync_editor_link& operator=(const sync_editor_link&) = delete;

  // Once per frame. `tracks`: the demo's tracks (null when no demo is
  // loaded); `demo_time`: where the demo stands now. Edits land in
  // `tracks` at once, so they show from the next frame drawn; the row goes
  // to the editor whenever its integer part changes (playing, or moved by
  // the transport keys).
  void update(sync_tracks* tracks, double demo_time, sync_editor_requests& requests);

  // Takes out of `changed` the track files whose contents are what the
  // editor's last save wrote: reading them again would change nothing.
  void drop_own_saves(file_set& changed) const;
  // The files the editor's saves wrote, with what each holds; the count
  // grows by one at every save.
  const written_files& saved_files() const { return saved; }
  std::size_t saves_made() const { return save_count; }

  // One line for the overlay.
  std::string state_text() const;
  bool connected() const { return phase == link_phase::connected; }

private:
  enum class link_phase { waiting, connecting, greeting, connected };
  // Why a connection ends: it decides the status line.
  enum class drop_reason {
    unreachable,
    not_an_editor,
    closed_before_greeting,
    no_greeting,
    protocol_error,
    lost,
    tracks_changed
  };

  void try_connect(std::int64_t now);
  void on_connected(const sync_tracks* tracks, std::int64_t now);
  void on_greeted(sync_tracks* tracks);
  void drop(drop_reason why);
  void say_once(drop_reason why);
  bool flush();
  bool receive();
  bool read_commands(sync_tracks* tracks, sync_editor_requests& requests);
  void apply(const sync_command& command, sync_tracks* tracks, sync_editor_requests& requests);
  void land_edits(sync_tracks* tracks);
  void follow_file_reads(sync_tracks* tracks);
  void send_row(const sync_tracks* tracks, double demo_time);
  void save(const sync_tracks& tracks);

  std::string host;
  std::uint16_t port;
  std::string address;  // HOST:PORT as shown
  std::function<std::int64_t()> now_ns;
  report_line problem;

  tcp_client client;
  link_phase phase = link_phase::waiting;
  std::int64_t next_attempt = 0;
  std::int64_t attempt_started = 0;
  std::int64_t greeting_since = 0;
  // The state of a link that is down, as last said since it was last up.
  bool has_said = false;
  drop_reason said = drop_reason::unreachable;
  std::unique_ptr<sync_command_reader> reader;
  std::vector<std::uint8_t> outbox;

  // The names asked for on this connection, in order (their indices), and
  // the editor's keys for them.
  std::vector<std::string> requested;
  std::vector<sync_track> editor_keys;
  // The key edits of this frame, per track, in the order they came.
  std::vector<std::vector<sync_key_edit>> frame_edits;
  std::uint64_t applied_revision = 0;
  bool has_row = false;
  std::uint32_t last_row = 0;
  // The files of the last save and what was written to each.
  written_files saved;
  std::size_t save_count = 0;
};

// Whether a track file name stays inside the demo's folder: relative, with
// no ".." segment (on any platform's separators) and no drive.
bool stays_in_demo_folder(const std::string& file_name);

// HOST:PORT, PORT or "" (127.0.0.1:1338); false for anything else (a port
// outside 1 to 65535, an empty host).
bool parse_sync_address(const std::string& text, std::string& host, std::uint16_t& port);

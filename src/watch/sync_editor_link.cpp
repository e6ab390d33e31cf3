#include "watch/sync_editor_link.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "sync/sync_tracks.h"
#include "sync/track_file.h"
#include "watch/watch_texts.h"
#include "watch/watch_transport.h"
#include "watch/written_files.h"

namespace {

constexpr std::int64_t retry_ns = 2'000'000'000;
// An editor greets as soon as it accepts; a peer silent this long is none.
constexpr std::int64_t greeting_timeout_ns = 5'000'000'000;
// The most read from the editor in one frame, so that a flood of keys
// spreads over frames instead of stalling one: about 19,000 keys, a few
// milliseconds to sort and merge on a slow machine, and still 15 MiB a
// second at 60 frames a second.
constexpr std::size_t most_per_frame = 256 << 10;
constexpr const char* default_host = "127.0.0.1";
constexpr std::uint16_t default_port = 1338;

std::string formatted(const char* format, const std::string& a, const std::string& b = std::string()) {
  const int length = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
  return text;
}

std::vector<std::string> names_of(const sync_tracks* tracks) {
  std::vector<std::string> names;
  if (tracks == nullptr) return names;
  for (std::size_t i = 0; i < tracks->size(); ++i) names.push_back(tracks->at(i).name());
  return names;
}

}  // namespace

sync_editor_link::sync_editor_link(std::string host_name, std::uint16_t port_number,
                                   std::function<std::int64_t()> clock, report_line problem_line)
    : host(std::move(host_name)),
      port(port_number),
      address(host + ":" + std::to_string(port)),
      now_ns(std::move(clock)),
      problem(std::move(problem_line)) {}

sync_editor_link::~sync_editor_link() = default;

void sync_editor_link::update(sync_tracks* tracks, double demo_time, sync_editor_requests& requests) {
  const std::int64_t now = now_ns();
  if (phase == link_phase::waiting && now >= next_attempt) try_connect(now);
  if (phase == link_phase::connecting) {
    const tcp_client::state state = client.poll_connected();
    if (state == tcp_client::state::connected) {
      on_connected(tracks, now);
    } else if (state == tcp_client::state::failed || now - attempt_started >= retry_ns) {
      drop(drop_reason::unreachable);
    }
  }
  if (phase == link_phase::greeting || phase == link_phase::connected) {
    const bool open = flush() && receive();
    // What arrived before the editor went away still counts.
    if (!read_commands(tracks, requests)) return;
    if (!open) {
      drop(phase == link_phase::connected ? drop_reason::lost : drop_reason::closed_before_greeting);
      return;
    }
    if (phase == link_phase::greeting && now - greeting_since >= greeting_timeout_ns) {
      drop(drop_reason::no_greeting);
      return;
    }
  }
  if (phase != link_phase::connected) return;
  follow_file_reads(tracks);
  if (phase != link_phase::connected) return;
  // A seek asked for in this frame lands before the row is sent again.
  if (!requests.seek) send_row(tracks, demo_time);
  if (!flush()) drop(drop_reason::lost);
}

void sync_editor_link::try_connect(std::int64_t now) {
  attempt_started = now;
  next_attempt = now + retry_ns;
  if (client.start(host, port)) {
    phase = link_phase::connecting;
    return;
  }
  drop(drop_reason::unreachable);
}

void sync_editor_link::on_connected(const sync_tracks* tracks, std::int64_t now) {
  greeting_since = now;
  requested = names_of(tracks);
  reader = std::make_unique<sync_command_reader>(requested.size());
  outbox = sync_protocol::greeting();
  phase = link_phase::greeting;
}

// The tracks are asked for only once the editor has answered the greeting,
// in their declared order: the order gives each its index.
void sync_editor_link::on_greeted(sync_tracks* tracks) {
  phase = link_phase::connected;
  has_said = false;
  has_row = false;
  editor_keys.clear();
  frame_edits.assign(requested.size(), {});
  for (const std::string& name : requested) {
    editor_keys.emplace_back(name);
    const std::vector<std::uint8_t> request = sync_protocol::get_track_request(name);
    outbox.insert(outbox.end(), request.begin(), request.end());
  }
  applied_revision = 0;  // the editor's (still empty) keys replace the files' at once
  follow_file_reads(tracks);
  std::cout << watch_texts::sync_editor << address << watch_texts::sync_connected << requested.size()
            << watch_texts::sync_tracks_count << std::endl;
}

void sync_editor_link::drop(drop_reason why) {
  client.close();
  reader.reset();
  outbox.clear();
  for (std::vector<sync_key_edit>& edits : frame_edits) edits.clear();
  const bool was_connected = phase == link_phase::connected;
  phase = link_phase::waiting;
  switch (why) {
    case drop_reason::lost:
      if (was_connected) std::cout << watch_texts::sync_lost << std::endl;
      break;
    case drop_reason::tracks_changed:
      std::cout << watch_texts::sync_editor << address << watch_texts::sync_tracks_changed << std::endl;
      break;
    case drop_reason::protocol_error:  // its problem line is out already
      break;
    default:
      say_once(why);
      break;
  }
  if (next_attempt < now_ns()) next_attempt = now_ns() + retry_ns;
  // The tracks are asked for again at once, by their new names.
  if (why == drop_reason::tracks_changed) next_attempt = now_ns();
}

// A link that stays down the same way says so once, not at every attempt.
void sync_editor_link::say_once(drop_reason why) {
  if (has_said && said == why) return;
  has_said = true;
  said = why;
  const char* what = watch_texts::sync_unreachable;
  if (why == drop_reason::not_an_editor) what = watch_texts::sync_not_an_editor;
  if (why == drop_reason::closed_before_greeting) what = watch_texts::sync_closed_before_greeting;
  if (why == drop_reason::no_greeting) what = watch_texts::sync_no_greeting;
  std::cout << watch_texts::sync_editor << address << what << std::endl;
}

bool sync_editor_link::flush() {
  std::size_t sent_total = 0;
  while (sent_total < outbox.size()) {
    const long sent = client.send_some(outbox.data() + sent_total, outbox.size() - sent_total);
    if (sent < 0) return false;
    if (sent == 0) break;
    sent_total += static_cast<std::size_t>(sent);
  }
  outbox.erase(outbox.begin(), outbox.begin() + static_cast<std::ptrdiff_t>(sent_total));
  return true;
}

bool sync_editor_link::receive() {
  std::uint8_t buffer[16384];
  for (std::size_t taken = 0; taken < most_per_frame;) {
    const long got = client.receive(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) break;
    reader->add(buffer, static_cast<std::size_t>(got));
    taken += static_cast<std::size_t>(got);
  }
  return true;
}

// False once the link is down: the peer did not greet as an editor, broke
// the protocol, or the tracks changed under the greeting.
bool sync_editor_link::read_commands(sync_tracks* tracks, sync_editor_requests& requests) {
  sync_command command;
  for (;;) {
    const sync_command_reader::result read = reader->next(command);
    if (read == sync_command_reader::result::need_more) break;
    if (read == sync_command_reader::result::error) {
      // The keys before the bad command stay, as one at a time they would.
      land_edits(tracks);
      if (phase == link_phase::greeting) {
        drop(drop_reason::not_an_editor);
        return false;
      }
      problem(watch_texts::sync_protocol_error + reader->problem());
      drop(drop_reason::protocol_error);
      return false;
    }
    if (read == sync_command_reader::result::greeted) {
      on_greeted(tracks);
      if (phase != link_phase::connected) return false;
    } else {
      apply(command, tracks, requests);
    }
  }
  land_edits(tracks);
  return true;
}

void sync_editor_link::apply(const sync_command& command, sync_tracks* tracks,
                             sync_editor_requests& requests) {
  switch (command.what) {
    case sync_command::kind::set_key:
      frame_edits[command.track].push_back({{command.row, command.value, command.interpolation}, false});
      break;
    case sync_command::kind::delete_key:
      frame_edits[command.track].push_back({{command.row, 0.0f, 0}, true});
      break;
    case sync_command::kind::set_row: {
      if (tracks == nullptr || tracks->rows_per_second() <= 0.0) break;
      // A row whose time is later than --at takes is sought at the last row
      // within it, and that row goes back, so that the editor's cursor shows
      // where the demo is.
      const double rate = tracks->rows_per_second();
      const double latest_row = std::floor(watch_latest_start * rate);
      const bool too_late = static_cast<double>(command.row) > latest_row;
      const std::uint32_t row = too_late ? static_cast<std::uint32_t>(latest_row) : command.row;
      requests.seek = true;
      requests.seek_to = row / rate;
      has_row = true;
      last_row = row;
      if (too_late) {
        const std::vector<std::uint8_t> request = sync_protocol::set_row_request(row);
        outbox.insert(outbox.end(), request.begin(), request.end());
      }
      break;
    }
    case sync_command::kind::pause:
      requests.set_pause = true;
      requests.paused = command.paused;
      break;
    case sync_command::kind::save_tracks:
      // The keys of this frame before the save are in it.
      land_edits(tracks);
      if (tracks != nullptr) save(*tracks);
      break;
  }
}

// Each track's edits of the frame, in one merge; the demo's track takes the
// editor's keys. The tracks may have been reloaded since the connection
// asked for them; the names are checked again before the next frame
// (follow_file_reads).
void sync_editor_link::land_edits(sync_tracks* tracks) {
  const bool same_tracks = tracks != nullptr && tracks->size() == requested.size();
  for (std::size_t i = 0; i < frame_edits.size(); ++i) {
    if (frame_edits[i].empty()) continue;
    editor_keys[i].apply_edits(frame_edits[i]);
    frame_edits[i].clear();
    if (same_tracks) tracks->at(i).copy_keys(editor_keys[i].keys());
  }
}

// A read of track files (a reload, a new description) replaced the keys in
// memory: the editor's are put back. Another set of tracks needs a new
// connection, since the indices were given by the names asked for.
void sync_editor_link::follow_file_reads(sync_tracks* tracks) {
  const std::uint64_t revision = tracks != nullptr ? tracks->revision() : 0;
  if (revision == applied_revision) return;
  if (names_of(tracks) != requested) {
    drop(drop_reason::tracks_changed);
    return;
  }
  for (std::size_t i = 0; i < requested.size(); ++i) tracks->at(i).replace_keys(editor_keys[i].keys());
  applied_revision = revision;
}

void sync_editor_link::send_row(const sync_tracks* tracks, double demo_time) {
  if (tracks == nullptr || tracks->rows_per_second() <= 0.0) return;
  // A row the editor sought to is not sent back because of rounding.
  const double exact = tracks->row_at(demo_time) + 1e-6;
  const std::uint32_t row = exact > 0.0 ? static_cast<std::uint32_t>(std::min(exact, 4.0e9)) : 0;
  // The first row of a connection tells the editor where the demo stands.
  if (has_row && row == last_row) return;
  has_row = true;
  last_row = row;
  const std::vector<std::uint8_t> request = sync_protocol::set_row_request(row);
  outbox.insert(outbox.end(), request.begin(), request.end());
}

void sync_editor_link::save(const sync_tracks& tracks) {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (!stays_in_demo_folder(tracks.file_name(i))) {
      problem(formatted(watch_texts::sync_save_refused, tracks.file_name(i)));
      return;
    }
  }
  saved.clear();
  ++save_count;
  std::size_t written = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::vector<std::uint8_t> bytes = encode_track_file(tracks.at(i).keys());
    std::string why;
    if (!write_file_atomically(tracks.file_name(i), bytes, ".saving", why)) {
      problem(formatted(watch_texts::sync_save_failed, tracks.file_name(i), why));
      continue;
    }
    saved[tracks.file_name(i)] = bytes;
    ++written;
  }
  std::cout << watch_texts::sync_saved << written;
  if (written != tracks.size()) std::cout << watch_texts::sync_saved_of << tracks.size();
  std::cout << watch_texts::sync_saved_files << std::endl;
}

void sync_editor_link::drop_own_saves(file_set& changed) const { drop_unchanged_writes(saved, changed); }

std::string sync_editor_link::state_text() const {
  switch (phase) {
    case link_phase::connected: return watch_texts::sync_overlay_connected + address;
    case link_phase::connecting:
    case link_phase::greeting: return watch_texts::sync_overlay_connecting + address;
    case link_phase::waiting: break;
  }
  return watch_texts::sync_overlay_waiting + address;
}

bool stays_in_demo_folder(const std::string& file_name) {
  if (file_name.empty() || file_name[0] == '/' || file_name[0] == '\\') return false;
  std::size_t start = 0;
  bool first = true;
  while (start <= file_name.size()) {
    std::size_t end = file_name.find_first_of("/\\", start);
    if (end == std::string::npos) end = file_name.size();
    const std::string segment = file_name.substr(start, end - start);
    if (segment == "..") return false;
    // "C:" and the like name a drive on Windows.
    if (first && segment.find(':') != std::string::npos) return false;
    first = false;
    start = end + 1;
  }
  return true;
}

bool parse_sync_address(const std::string& text, std::string& host, std::uint16_t& port) {
  if (text.empty()) {
    host = default_host;
    port = default_port;
    return true;
  }
  const std::size_t colon = text.rfind(':');
  const std::string host_part = colon == std::string::npos ? default_host : text.substr(0, colon);
  const std::string port_part = colon == std::string::npos ? text : text.substr(colon + 1);
  if (host_part.empty() || port_part.empty() || port_part.size() > 5) return false;
  unsigned long value = 0;
  for (char c : port_part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value < 1 || value > 65535) return false;
  host = host_part;
  port = static_cast<std::uint16_t>(value);
  return true;
}

/*
 * Holds the wording of watch mode's output as constant pieces that callers join with times, names
 * and counts. Most pieces carry their own leading or trailing spaces and punctuation, so editing
 * one can run words together in a line put together elsewhere. Some already start with "watch: "
 * while others are bare message text. Two are printf-style formats rather than plain pieces.
 */
#pragma once
// Every line watch mode writes, in one place. Status lines go to standard
// output, one per event; problems go to standard error, one per problem.

namespace watch_texts {

inline constexpr const char* prefix = "watch: ";
inline constexpr const char* playing = "watch: playing ";
inline constexpr const char* from = " from ";
inline constexpr const char* archive_ignored =
    "watch: demo.dat ignored: watch mode plays the loose files";
// Followed by the archive's path as the command line named its folder.
inline constexpr const char* archive_only =
    "this folder holds demo.dat and no loose files, and watch plays loose files only: "
    "write them with `kestrune-pack extract ";
// Closes the backtick that archive_only opens; the archive's path goes between them.
inline constexpr const char* archive_only_end = " DIR` and watch DIR";
inline constexpr const char* reloaded = "watch: reloaded ";
inline constexpr const char* in = " in ";
inline constexpr const char* milliseconds = " ms";
inline constexpr const char* items = " items, now at ";
// A seek without an engine puts this where the drawn item's name would stand, so the line ends in
// "(nothing)".
inline constexpr const char* nothing_drawn = "nothing";
inline constexpr const char* keeping = " (keeping the last good version)";
inline constexpr const char* not_reloaded = ": could not be reloaded";
inline constexpr const char* drawn_item_waits = " (the drawn item waits for a change of its files)";
inline constexpr const char* full_reload = "watch: full reload at ";
inline constexpr const char* demo_not_loaded =
    "watch: the demo did not load; waiting for a change";
inline constexpr const char* music_name = "music";
inline constexpr const char* sync_track = "sync track ";
inline constexpr const char* no_overlay = "the overlay could not start (Dear ImGui's back ends)";
inline constexpr const char* error = "error";
inline constexpr const char* missing_file = "\"";
inline constexpr const char* missing_file_end = "\" does not exist";
inline constexpr const char* warning = "warning";

// Transport
inline constexpr const char* paused_at = "watch: paused at ";
inline constexpr const char* playing_from = "watch: playing from ";
// A loop's wrap goes through the same seek and writes this line on each pass. The time shown is
// the clamped target: a seek to -3 reports 0.
inline constexpr const char* seek_to = "watch: seek to ";
// Written only once both ends are marked and the end is later than the start; moving either mark
// of such a loop writes it again.
inline constexpr const char* loop = "watch: loop ";
inline constexpr const char* loop_separator = " - ";
// Written on every clear, even if no loop was set.
inline constexpr const char* loop_cleared = "watch: loop cleared";

// The sync editor's link
inline constexpr const char* sync_editor = "watch: sync editor ";
inline constexpr const char* sync_connected = " connected, ";
inline constexpr const char* sync_tracks_count = " tracks";
// The waiting times in these messages are literal text, so a changed interval has to be changed
// here too.
inline constexpr const char* sync_unreachable = " not reachable; trying again every 2 s";
inline constexpr const char* sync_not_an_editor =
    " answered, but is not a sync editor (it did not greet with \"hello, demo!\"); trying again every 2 s";
inline constexpr const char* sync_closed_before_greeting =
    " accepted the connection and closed it without a greeting; trying again every 2 s";
inline constexpr const char* sync_no_greeting =
    " accepted the connection but did not greet within 5 s; trying again every 2 s";
inline constexpr const char* sync_tracks_changed = ": the demo's tracks changed; connecting again";
inline constexpr const char* sync_lost = "watch: sync editor lost";
// Leaves a parenthesis open that sync_saved_files closes.
inline constexpr const char* sync_saved = "watch: sync tracks saved (";
// When some files could not be written: "saved (3 of 5 files)".
inline constexpr const char* sync_saved_of = " of ";
inline constexpr const char* sync_saved_files = " files)";
inline constexpr const char* sync_protocol_error = "sync editor: ";
// Takes one string argument, the track file.
inline constexpr const char* sync_save_refused =
    "sync editor: nothing saved: the track file \"%s\" would be outside the demo's folder";
// Takes two string arguments in this order: the file, then the reason.
inline constexpr const char* sync_save_failed = "sync editor: could not write \"%s\": %s";
inline constexpr const char* sync_write_failed = "the file could not be written";
inline constexpr const char* sync_overlay_connected = "editor: connected to ";
inline constexpr const char* sync_overlay_connecting = "editor: connecting to ";
inline constexpr const char* sync_overlay_waiting = "editor: not connected, trying ";

}  // namespace watch_texts

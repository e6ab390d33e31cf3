#pragma once
// Every text of the track panel, in one place: its lines on standard output
// and what the panel itself says.

namespace track_panel_texts {

// In the overlay's bar.
inline constexpr const char* bar_hint_closed = "  T: tracks";
inline constexpr const char* bar_hint_open = "  T: tracks have the keys (Space, R, F, ESC stay watch's)";

// The panel's status line.
inline constexpr const char* read_only = "read-only: the sync editor holds the keys";
inline constexpr const char* not_a_number = "not a number: ";
inline constexpr const char* nothing_copied = "nothing copied yet";
inline constexpr const char* copied = "copied";
inline constexpr const char* nothing_to_undo = "nothing to undo";
inline constexpr const char* nothing_to_redo = "nothing to redo";
inline constexpr const char* no_tracks = "the demo declares no sync tracks";
inline constexpr const char* unsaved_mark = "*";

// Saving and the unsaved-edits guard (standard output and the panel).
inline constexpr const char* saved = "watch: tracks saved (";
inline constexpr const char* saved_files = " files)";
inline constexpr const char* nothing_to_save = "watch: no track has unsaved edits";
// Problems (problem lines, which watch's prefix begins).
inline constexpr const char* save_refused =
    "track panel: nothing saved: the track file \"%s\" would be outside the demo's folder";
inline constexpr const char* save_failed = "track panel: could not write \"%s\": %s";
inline constexpr const char* read_only_line =
    "watch: the track panel is read-only while the sync editor is connected; it holds the keys";
inline constexpr const char* unsaved_on_quit =
    "watch: tracks have unsaved edits: ESC again quits without saving them, Ctrl+S saves them";
inline constexpr const char* changed_on_disk =
    "watch: \"%s\" changed on disk; the panel keeps its unsaved edits of \"%s\" (Ctrl+S writes them over the file)";

}  // namespace track_panel_texts

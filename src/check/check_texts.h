/*
 * Holds the messages as constants, grouped by subject. Many are fragments to be joined around a
 * name or a number: the base name opens the sentence, and the constants ending in _mid and _end
 * carry it on. The spaces, quotes and brackets at a fragment's edges belong to the finished
 * sentence, so a change to one has to be matched in its partners.
 */
#pragma once
// Every text the demo checker writes, in one place.

namespace check_texts {

// Report
inline constexpr const char* error = "error";
inline constexpr const char* warning = "warning";
inline constexpr const char* note = "note";
// The same text as error, but a constant of its own, so that either can be reworded without the
// other.
inline constexpr const char* one_error = "error";
inline constexpr const char* many_errors = "errors";
inline constexpr const char* one_warning = "warning";
inline constexpr const char* many_warnings = "warnings";

// Description
inline constexpr const char* not_json = "not valid JSON: ";
// Ends with an open quote that no_music_asset_end closes, so the name goes between them without
// quotes of its own.
inline constexpr const char* no_music_asset = "names no music asset: \"";
inline constexpr const char* no_music_asset_end =
    "\"; the player stops with \"Invalid Default Music setting\"";
inline constexpr const char* no_default_music =
    "no \"defaultMusic\" names a music asset; the player stops with \"Invalid Default Music setting\"";
// Textures and music have separate openings but share unused_end, whose wording has to fit both.
inline constexpr const char* unused_texture = "texture asset \"";
inline constexpr const char* unused_music = "music asset \"";
inline constexpr const char* unused_end = "\" is never used";
inline constexpr const char* too_many_textures = "names ";
// The limit is spelled out in the text, so a change to it has to be made here too.
inline constexpr const char* too_many_textures_end = " textures; only the first 16 are used";

// Resources
inline constexpr const char* missing_file = "\"";
inline constexpr const char* missing_file_end = "\" does not exist";
// Followed by what stands there ("is a folder, not a regular file").
inline constexpr const char* not_a_file_mid = "\" ";
// Starts by closing a quote, as missing_file_end and not_a_file_mid do, so a quoted name has to
// come before it.
inline constexpr const char* hidden_file_end =
    "\" is not in demo.dat; it exists as a loose file, but the archive hides loose files";
inline constexpr const char* missing_include = "included file \"";
inline constexpr const char* default_vertex_shader = " (the vertex shader of every single-shader effect)";
// A reason fits between this and its end: "not a valid archive (it holds no entry); loose files
// will be used".
inline constexpr const char* archive_invalid = "not a valid archive (";
inline constexpr const char* archive_invalid_end = "); loose files will be used";
inline constexpr const char* archive_name = "demo.dat";
inline constexpr const char* archive_bad_magic = "it does not begin with \"KSR3\"";
inline constexpr const char* archive_empty = "it holds no entry";
inline constexpr const char* archive_unreadable = "it cannot be read";
inline constexpr const char* check_stopped = "the check stopped: ";

// Sync tracks
inline constexpr const char* track_without_file = "; the track has no keys and its value is 0";
inline constexpr const char* track_damaged = "damaged sync track: ";
inline constexpr const char* uniform_not_track = "uniform float \"";
inline constexpr const char* uniform_not_track_end =
    "\" is not a declared sync track (nor \"iTime\"); nothing sets it, so it stays 0";

// The music's spectrum
inline constexpr const char* spectrum_without_music =
    "sampler2D \"iSpectrum\" shows the music's spectrum, but no music plays; it stays silent";
inline constexpr const char* smoothing_not_number = "ignored: not a number but ";
// The value comes before this text, as in "1.5 is not from 0 up to (not including) 1".
inline constexpr const char* smoothing_out_of_range = " is not from 0 up to (not including) 1";
inline constexpr const char* smoothing_none = "; the spectrum is not smoothed";

// Shaders
inline constexpr const char* no_display =
    "shaders were not compiled: no display; run it with one, e.g. "
    "scripts/with-display kestrune check DIR";
inline constexpr const char* no_link = "the program does not link: ";

// Textures and music
inline constexpr const char* texture_not_decoded = "the image does not decode";
// check_textures() builds the whole note from this, the size and the channel count: "image
// 256x128, 3 channels".
inline constexpr const char* texture_decoded = "image ";
inline constexpr const char* texture_channels = " channels";
inline constexpr const char* music_not_decoded = "the music does not decode";
inline constexpr const char* music_not_mp3 =
    "the music does not decode; in demo.dat only MP3 music plays";
// The engine's reason is appended directly, so the text has to break off in mid-sentence with a
// space at its end.
inline constexpr const char* music_refused =
    "the player stops with \"Audio asset could not be loaded correctly!\": the music has ";
// The length goes between this and music_seconds, as in "music of 93.5 s".
inline constexpr const char* music_decoded = "music of ";
inline constexpr const char* music_seconds = " s";

// Time line
inline constexpr const char* end_not_after_start = "ends at ";
inline constexpr const char* end_not_after_start_mid = " s, not after its start at ";
inline constexpr const char* end_not_after_start_end = " s; it is never shown";
inline constexpr const char* never_drawn = "is never drawn: ";
inline constexpr const char* never_drawn_end = " starts earlier and covers its whole span";
inline constexpr const char* after_music = "starts at ";
inline constexpr const char* after_music_mid = " s, after the music has ended (";
inline constexpr const char* after_music_end = " s)";
// Takes the index, then the vertex count: "index 12 is past the last of the 10 vertices". Indices
// count from 0, so with 10 vertices the last valid one is 9.
inline constexpr const char* index_past_vertices = "index ";
inline constexpr const char* index_past_vertices_mid = " is past the last of the ";
inline constexpr const char* index_past_vertices_end = " vertices; its triangle is not drawn";

}  // namespace check_texts

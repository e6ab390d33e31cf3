#pragma once
// The sync tracks' output texts, byte-exact, in one place.

namespace sync_texts {

// Damaged track files (printf formats of two unsigned long long values).
inline constexpr const char* track_too_short = "the file is %llu bytes long, shorter than its 4-byte key count";
inline constexpr const char* track_size_mismatch =
    "the file announces %llu keys but is %llu bytes long (4 + 9 bytes per key expected)";
inline constexpr const char* track_rows_out_of_order = "key %llu is on row %llu, not after the key before it";
inline constexpr const char* track_bad_interpolation = "key %llu has interpolation type %llu (0 to 3 expected)";
inline constexpr const char* track_value_not_finite = "key %llu (row %llu) has a value that is not a finite number";

// The "sync" block of the description.
inline constexpr const char* block_not_object = "\"sync\" must be an object";
inline constexpr const char* rate_missing = "\"sync\" needs \"rowsPerSecond\", or \"bpm\" and \"rowsPerBeat\"";
inline constexpr const char* rate_twice = "\"sync\" takes \"rowsPerSecond\" or \"bpm\" and \"rowsPerBeat\", not both";
inline constexpr const char* rate_not_positive = "must be a positive number";
// Rows per second that are positive numbers and still cannot be used (a
// printf format of one double).
inline constexpr const char* rate_per_second_unusable =
    "\"rowsPerSecond\" is %g: rows per second must be finite and above 0, and so must the seconds a row "
    "lasts (1 / rows per second)";
inline constexpr const char* rate_per_beat_unusable =
    "\"bpm\" / 60 x \"rowsPerBeat\" is %g: rows per second must be finite and above 0, and so must the seconds "
    "a row lasts (1 / rows per second)";
inline constexpr const char* path_not_string = "\"path\" must be a non-empty string";
inline constexpr const char* path_with_nul = "\"path\" must not contain a NUL character";
inline constexpr const char* tracks_not_array = "\"tracks\" must be an array of track names";
inline constexpr const char* track_not_name = "a track name must be a non-empty string";
inline constexpr const char* track_with_nul = "a track name must not contain a NUL character";
inline constexpr const char* track_twice = "track \"%s\" is declared twice";
inline constexpr const char* glsl_name_shared = "tracks \"%s\" and \"%s\" are both \"%s\" in shaders";
inline constexpr const char* glsl_name_of_player =
    "track \"%s\" is \"%s\" in shaders, a uniform the player sets itself";

// Track names whose GLSL form no shader can declare: the warning (a printf
// format of the track, its GLSL name and the reason) and the reasons.
inline constexpr const char* glsl_name_undeclarable =
    "track \"%s\" is \"%s\" in shaders, which no shader can declare: %s";
inline constexpr const char* glsl_starts_with_digit = "a GLSL name cannot start with a digit";
inline constexpr const char* glsl_prefix_reserved = "GLSL keeps names that start with \"gl_\" for itself";
inline constexpr const char* glsl_word_reserved = "it is a word of the GLSL language";
inline constexpr const char* glsl_main_function = "it is the name of every shader's function main";
inline constexpr const char* glsl_double_underscore =
    "GLSL reserves names that contain \"__\" for the driver, which may refuse them";

// Loading the tracks (printf formats).
inline constexpr const char* track_file_missing = "Sync track \"%s\": no file \"%s\", the track has no keys";
inline constexpr const char* track_file_damaged = "Sync track \"%s\": \"%s\" is damaged: %s";
// The third value says what stands there ("is a folder, not a regular file").
inline constexpr const char* track_file_not_regular = "Sync track \"%s\": \"%s\" %s, the track has no keys";
inline constexpr const char* block_problem = "Sync: ";
inline constexpr const char* block_problem_at = " at ";

// The sync editor's connection (printf formats where they take values).
inline constexpr const char* editor_bad_greeting = "the editor did not greet with \"hello, demo!\"";
inline constexpr const char* editor_unknown_command = "unknown command %u from the editor";
inline constexpr const char* editor_bad_track = "the editor named track %u, but %u tracks were asked for";
inline constexpr const char* editor_bad_interpolation = "the editor sent interpolation type %u (0 to 3 expected)";
inline constexpr const char* editor_bad_value = "the editor sent a value that is not a finite number (track %u, row %u)";

}  // namespace sync_texts

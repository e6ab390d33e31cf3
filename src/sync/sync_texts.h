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
inline constexpr const char* path_not_string = "\"path\" must be a non-empty string";
inline constexpr const char* tracks_not_array = "\"tracks\" must be an array of track names";
inline constexpr const char* track_not_name = "a track name must be a non-empty string";
inline constexpr const char* track_twice = "track \"%s\" is declared twice";
inline constexpr const char* glsl_name_shared = "tracks \"%s\" and \"%s\" are both \"%s\" in shaders";

// Loading the tracks (printf formats).
inline constexpr const char* track_file_missing = "Sync track \"%s\": no file \"%s\", the track has no keys";
inline constexpr const char* track_file_damaged = "Sync track \"%s\": \"%s\" is damaged: %s";
inline constexpr const char* block_problem = "Sync: ";
inline constexpr const char* block_problem_at = " at ";

}  // namespace sync_texts

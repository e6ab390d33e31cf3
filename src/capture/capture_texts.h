/*
 * Holds the wording of the capture's messages as compile-time constants, with no logic of its own.
 * Several are only the beginning or middle of a line: they end in an open space, colon or bracket,
 * and the caller appends a number, name or path.
 */
#pragma once
// The capture's own lines on standard output and standard error.

namespace capture_texts {

inline constexpr const char* prefix = "kestrune capture: ";
inline constexpr const char* no_display =
    "no display to render on; run it under one, e.g. scripts/with-display kestrune capture ...";
inline constexpr const char* no_window = "could not create a hidden OpenGL 4.2 window of ";
inline constexpr const char* small_framebuffer = "the display gave a framebuffer of ";
inline constexpr const char* demo_failed = "the demo could not be loaded";
inline constexpr const char* start_failed = "the demo could not start";
inline constexpr const char* item_failed = "a flow item could not be loaded at time ";
inline constexpr const char* item_start_failed = "a flow item could not be started at time ";
inline constexpr const char* read_back_failed = "a frame could not be read back from the GPU";
inline constexpr const char* interrupted = "interrupted; no file written";
inline constexpr const char* empty_range = "--from must be less than --to (the flow ends at ";
inline constexpr const char* past_latest = "--from and --to must be from 0 to ";
inline constexpr const char* give_to = " s: give --to (the flow ends at ";
inline constexpr const char* unsupported_output =
    "unsupported output: use .mp4, .mkv, .mov, .webm or DIR/%05d.png: ";
// Both codecs are fed 4:2:0 pictures, where one chroma sample covers a block of 2 by 2 pixels, so
// an odd side would leave half a block.
inline constexpr const char* odd_size = "H.264 and VP9 need an even width and height: ";
// The media writer appends the path, then a colon and the system's or FFmpeg's reason when there
// is one.
inline constexpr const char* cannot_write = "cannot write ";
inline constexpr const char* music_failed = "the music could not be decoded: ";
// Completed with the encoder's FFmpeg name, such as libx264.
inline constexpr const char* encoder_missing = "this FFmpeg has no encoder ";
inline constexpr const char* encoder_failed = "encoding failed: ";

// Progress and summary.
inline constexpr const char* frames_word = " frames";
inline constexpr const char* fps_word = " fps";
inline constexpr const char* left_word = " left";
inline constexpr const char* written = "wrote ";

}  // namespace capture_texts

/*
 * Holds the fixed names, paths and message pieces of the web export. Messages are joined from
 * pieces with a path or a number between, so the spaces at their ends belong to the text.
 */
#pragma once
// The texts of export-web.

namespace export_texts {

inline constexpr const char* runtime_variable = "KESTRUNE_WEB_RUNTIME";
// This and the next are relative to the folder above the program's own: a program in /usr/bin
// gives /usr/share/kestrune/web.
inline constexpr const char* installed_runtime = "share/kestrune/web";
inline constexpr const char* build_tree_runtime = "build-web/web";
// What makes a folder the web player's runtime.
inline constexpr const char* runtime_files[] = {"index.html", "kestrune.js", "kestrune.wasm"};
// A file of this name in the runtime folder is not copied, so it cannot clash with the packed
// demo.
inline constexpr const char* archive_name = "demo.dat";

inline constexpr const char* prefix = "kestrune export-web: ";
inline constexpr const char* no_runtime =
    "no web player runtime (index.html, kestrune.js, kestrune.wasm) found; looked in:";
inline constexpr const char* no_runtime_hint =
    "build it with 'make web', install the Debian package, or set KESTRUNE_WEB_RUNTIME to its folder";
inline constexpr const char* looked_in = "  ";
inline constexpr const char* out_not_folder = " exists and is not a folder";
inline constexpr const char* out_not_empty =
    " is not empty: export-web writes only into a new or an empty folder, so that it never "
    "overwrites a file it did not make";
inline constexpr const char* out_no_parent = "cannot make the folder ";
inline constexpr const char* has_errors = "the demo has errors; nothing was written to ";
inline constexpr const char* no_files = "no files to pack in ";
inline constexpr const char* cannot_read = "cannot read ";
// The name field has 200 bytes and must hold a NUL, so 199 is the longest.
inline constexpr const char* long_name = " is too long for the archive; names must be shorter than 200 bytes";
inline constexpr const char* cannot_write = "cannot write ";
inline constexpr const char* cannot_list = "cannot read the runtime folder ";
// With a dot in front: demo.dat is first written as .demo.dat.part.
inline constexpr const char* part_suffix = ".part";
inline constexpr const char* wrote = "wrote ";
inline constexpr const char* exported = "exported ";
inline constexpr const char* exported_to = " to ";
inline constexpr const char* exported_files = ": ";
inline constexpr const char* exported_files_end = " files, ";
inline constexpr const char* exported_shaders = " shader(s) translated for WebGL 2";

}  // namespace export_texts

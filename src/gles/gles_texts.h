/*
 * Holds the shader tools' program names and the message pieces that the translator joins around
 * their output.
 */
#pragma once
// The texts of the WebGL 2 shader checks and translation.

namespace gles_texts {

inline constexpr const char* validator = "glslangValidator";
inline constexpr const char* cross = "spirv-cross";
// Follows the program's name, hence the leading space.
inline constexpr const char* tool_missing = " is not installed (Debian packages glslang-tools and "
                                            "spirv-cross): the shaders cannot be checked for WebGL 2";
inline constexpr const char* tool_failed = " could not be run: ";
inline constexpr const char* no_temporary = "cannot make a temporary folder for the shader tools: ";
inline constexpr const char* not_webgl = "not GLSL ES 3.00 for WebGL 2: ";
// Stands between the compiler's error and the translator's reason, which the next text closes.
inline constexpr const char* no_translation = " (no translation: ";
inline constexpr const char* no_translation_end = ")";
inline constexpr const char* desktop_error = "glslangValidator's GLSL 4.20 error: ";
inline constexpr const char* translation_invalid = "its translation is not valid GLSL ES 3.00";
// Cut from the front of spirv-cross's last line, so it must match the tool's wording exactly.
inline constexpr const char* cross_exception = "SPIRV-Cross threw an exception: ";

}  // namespace gles_texts

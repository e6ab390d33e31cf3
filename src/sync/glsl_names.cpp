/*
 * Tells whether a shader could declare a name by running it through a fixed series of tests and
 * returning the text of the first one it fails, or null when it passes them all. The tests look at
 * the beginning of the name, then search a word list, then look for a double underscore. Their
 * order decides which reason a name with several faults gets.
 */
#include "sync/glsl_names.h"

#include <algorithm>

#include "sync/sync_texts.h"

const std::vector<std::string>& glsl_words_no_shader_declares() {
  // Built at the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const std::vector<std::string> words = {
      // Keywords.
      "attribute", "const", "uniform", "varying", "coherent", "volatile", "restrict", "readonly", "writeonly",
      "atomic_uint", "layout", "centroid", "flat", "smooth", "noperspective", "patch", "sample", "break",
      "continue", "do", "for", "while", "switch", "case", "default", "if", "else", "subroutine", "in", "out",
      "inout", "float", "double", "int", "void", "bool", "true", "false", "invariant", "precise", "discard",
      "return", "mat2", "mat3", "mat4", "dmat2", "dmat3", "dmat4", "mat2x2", "mat2x3", "mat2x4", "dmat2x2",
      "dmat2x3", "dmat2x4", "mat3x2", "mat3x3", "mat3x4", "dmat3x2", "dmat3x3", "dmat3x4", "mat4x2", "mat4x3",
      "mat4x4", "dmat4x2", "dmat4x3", "dmat4x4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2",
      "bvec3", "bvec4", "dvec2", "dvec3", "dvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp", "mediump", "highp",
      "precision", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow", "sampler2DShadow",
      "samplerCubeShadow", "sampler1DArray", "sampler2DArray", "sampler1DArrayShadow", "sampler2DArrayShadow",
      "isampler1D", "isampler2D", "isampler3D", "isamplerCube", "isampler1DArray", "isampler2DArray",
      "usampler1D", "usampler2D", "usampler3D", "usamplerCube", "usampler1DArray", "usampler2DArray",
      "sampler2DRect", "sampler2DRectShadow", "isampler2DRect", "usampler2DRect", "samplerBuffer",
      "isamplerBuffer", "usamplerBuffer", "sampler2DMS", "isampler2DMS", "usampler2DMS", "sampler2DMSArray",
      "isampler2DMSArray", "usampler2DMSArray", "samplerCubeArray", "samplerCubeArrayShadow",
      "isamplerCubeArray", "usamplerCubeArray", "image1D", "iimage1D", "uimage1D", "image2D", "iimage2D",
      "uimage2D", "image3D", "iimage3D", "uimage3D", "image2DRect", "iimage2DRect", "uimage2DRect", "imageCube",
      "iimageCube", "uimageCube", "imageBuffer", "iimageBuffer", "uimageBuffer", "image1DArray",
      "iimage1DArray", "uimage1DArray", "image2DArray", "iimage2DArray", "uimage2DArray", "imageCubeArray",
      "iimageCubeArray", "uimageCubeArray", "image2DMS", "iimage2DMS", "uimage2DMS", "image2DMSArray",
      "iimage2DMSArray", "uimage2DMSArray", "struct",
      // Reserved for later versions.
      "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this",
      "resource", "goto", "inline", "noinline", "public", "static", "extern", "external", "interface", "long",
      "short", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3", "hvec4", "fvec2",
      "fvec3", "fvec4", "sampler3DRect", "filter", "sizeof", "cast", "namespace", "using",
      // Every shader's function.
      "main"};
  return words;
}

const char* undeclarable_glsl_name(const std::string& glsl_name) {
  // The emptiness test guards the read of the first character. An empty name fails none of the
  // tests and comes back as null.
  if (!glsl_name.empty() && glsl_name[0] >= '0' && glsl_name[0] <= '9') return sync_texts::glsl_starts_with_digit;
  // compare() stops at the end of a shorter name, so "gl" passes while "gl_x" is refused.
  if (glsl_name.compare(0, 3, "gl_") == 0) return sync_texts::glsl_prefix_reserved;
  // Tested ahead of the word list, which holds `main` too, so that it gets its own reason.
  if (glsl_name == "main") return sync_texts::glsl_main_function;
  const std::vector<std::string>& words = glsl_words_no_shader_declares();
  // Whole words are compared, with case: "sample" is refused, "samples" and "Sample" are not.
  if (std::find(words.begin(), words.end(), glsl_name) != words.end()) return sync_texts::glsl_word_reserved;
  // Found at any place in the name, as in "a__b"; "gl__x" has already left with the prefix's
  // reason.
  if (glsl_name.find("__") != std::string::npos) return sync_texts::glsl_double_underscore;
  return nullptr;
}

#pragma once
// GLSL 4.20 core as demos write it, made GLSL ES 3.00 for WebGL 2 by text
// alone: the web player compiles this text, and export-web validates the
// same text, so both builds share it.

#include <string>
#include <vector>

// True when `source` already starts with "#version 300 es" (a text that
// export-web translated): only its sampler bindings need taking out.
bool is_gles_text(const std::string& source);

// The version line becomes ES's with default precisions and a "#line 2" so
// that the compiler's line numbers stay the author's; layout(binding = N)
// on samplers, which ES 3.00 cannot write, is taken out (see
// sampler_bindings). A text that is_gles_text keeps its own version and
// precisions.
std::string gles_text(const std::string& source);

struct sampler_binding {
  std::string name;
  int unit = 0;
};

// The samplers that `source` fixes with layout(binding = N), in text order.
std::vector<sampler_binding> sampler_bindings(const std::string& source);

// `gles` (a text without bindings) with the bindings of `bindings` written
// back on its sampler declarations, so that a translated text keeps the
// units its author chose.
std::string with_sampler_bindings(const std::string& gles,
                                  const std::vector<sampler_binding>& bindings);

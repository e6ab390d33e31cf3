#pragma once
// Which GLSL names a shader can declare as `uniform float NAME;`: a track
// whose name maps to one it cannot still plays (scripts read it), but no
// shader ever gets its value.

#include <string>
#include <vector>

// The words of GLSL 4.20 that no declaration may take: its keywords, the
// words it reserves for later versions, and `main`, which every shader
// defines as its function.
const std::vector<std::string>& glsl_words_no_shader_declares();

// Why no shader can (or should) declare `glsl_name` (a sync_texts reason),
// or null when one can.
const char* undeclarable_glsl_name(const std::string& glsl_name);

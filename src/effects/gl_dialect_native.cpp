/*
 * Implements the dialect functions for desktop GL, where shader text passes through unchanged and
 * the rest is at most one GL call.
 */
#include "effects/gl_dialect.h"

std::string shader_text_for_driver(const std::string& source) { return source; }

void bind_fragment_output(GLuint program) { glBindFragDataLocation(program, 0, "outColor"); }

// Nothing to do: desktop GLSL 4.20 reads layout(binding = N) from the text.
void apply_sampler_bindings(GLuint, const std::string&, const std::string&) {}

void set_program_int(GLuint program, GLint location, GLint value) {
  glProgramUniform1i(program, location, value);
}

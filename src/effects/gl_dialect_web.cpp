// In the browser: the shader texts become GLSL ES 3.00 (see gles_rewrite),
// and sampler bindings, which ES 3.00 cannot write in the text, are set
// after linking instead.
#include "effects/gl_dialect.h"

#include "effects/gles_rewrite.h"

namespace {

void bind_samplers_of(GLuint program, const std::string& source) {
  for (const sampler_binding& binding : sampler_bindings(source)) {
    const GLint location = glGetUniformLocation(program, binding.name.c_str());
    if (location != -1) set_program_int(program, location, binding.unit);
  }
}

}  // namespace

std::string shader_text_for_driver(const std::string& source) { return gles_text(source); }

void bind_fragment_output(GLuint) {
  // GLSL ES 3.00 gives a program's one fragment output colour 0 itself.
}

void apply_sampler_bindings(GLuint program, const std::string& vertex_source,
                            const std::string& fragment_source) {
  bind_samplers_of(program, vertex_source);
  bind_samplers_of(program, fragment_source);
}

void set_program_int(GLuint program, GLint location, GLint value) {
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(program);
  glUniform1i(location, value);
  glUseProgram(static_cast<GLuint>(current));
}

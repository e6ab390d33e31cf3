/*
 * Compiles and links shader programs and reports what the driver rejects. build_program works on
 * an effect's GL record and stops at the first failing stage, sending the driver's log to standard
 * output and then to the installed observer, if there is one. build_own_program goes through the
 * same compile step but stays silent and cleans up after itself. Both need a current GL context,
 * and both bind the fragment output before linking, since that binding only takes effect at link
 * time.
 */
#include "effects/gl_program.h"

#include <iostream>
#include <utility>

#include "effects/drawing_gl_state.h"
#include "effects/effect_messages.h"
#include "effects/gl_dialect.h"
#include "effects/spectrum_binding.h"

namespace {

constexpr GLsizei info_log_size = 1024;

bool compile_shader(GLuint shader, const std::string& source) {
  // Kept in a local because text points into it; glShaderSource copies the characters, so it may
  // go once the call returns. The null length array tells GL the text ends at its null character.
  const std::string driver_text = shader_text_for_driver(source);
  const GLchar* text = driver_text.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status != 0;
}

// A function-local static is built on first use, so installing an observer works even during
// static initialisation elsewhere.
shader_failure_observer& installed_observer() {
  static shader_failure_observer observer;
  return observer;
}

void write_report(const char* heading, const std::string& name, const char* log) {
  std::cout << heading << name << "\n" << log << effect_messages::report_separator << std::endl;
}

void tell_observer(shader_failure::stage stage, const std::string& name, const std::string& text,
                   const char* log) {
  const shader_failure_observer& observer = installed_observer();
  if (!observer) return;
  // The failure record holds references, so the log needs a string that lives through the call. An
  // observer that wants to keep any of the texts must copy them.
  const std::string log_text = log;
  observer(shader_failure{stage, name, text, log_text});
}

void report_shader(GLuint shader, const char* heading, const std::string& label,
                   const std::string& path, shader_failure::stage stage, const std::string& text) {
  // Zero-filled, so it prints as an empty text if the driver writes nothing. Longer logs are cut
  // to 1023 characters plus the terminator.
  GLchar log[info_log_size] = {};
  glGetShaderInfoLog(shader, info_log_size, nullptr, log);
  write_report(heading, label, log);
  tell_observer(stage, path, text, log);
}

void report_program(GLuint program, const std::string& name) {
  GLchar log[info_log_size] = {};
  glGetProgramInfoLog(program, info_log_size, nullptr, log);
  write_report(effect_messages::program_link_error, name, log);
  // A link failure belongs to no single source text, so the observer gets an empty one along with
  // the fragment shader's name.
  tell_observer(shader_failure::stage::link, name, std::string(), log);
}

}  // namespace

void set_shader_failure_observer(shader_failure_observer observer) {
  installed_observer() = std::move(observer);
}

bool build_program(drawing_gl_state& gl, const shader_texts& shaders) {
  // Cleared first, so every early return leaves the record marked as not linked, even if an
  // earlier build had succeeded.
  gl.program_linked = false;
  gl.vertex_shader = glCreateShader(GL_VERTEX_SHADER);
  if (!compile_shader(gl.vertex_shader, shaders.vertex_source)) {
    report_shader(gl.vertex_shader, effect_messages::vertex_compile_error, shaders.vertex_label,
                  shaders.vertex_path,                  shader_failure::stage::vertex, shaders.vertex_source);
    return false;
  }
  gl.fragment_shader = glCreateShader(GL_FRAGMENT_SHADER);
  if (!compile_shader(gl.fragment_shader, shaders.fragment_source)) {
    report_shader(gl.fragment_shader, effect_messages::fragment_compile_error, shaders.fragment_path,
                  shaders.fragment_path,                  shader_failure::stage::fragment, shaders.fragment_source);
    return false;
  }
  gl.program = glCreateProgram();
  glAttachShader(gl.program, gl.vertex_shader);
  glAttachShader(gl.program, gl.fragment_shader);
  // Has to come before glLinkProgram; a later binding would not affect this link.
  bind_fragment_output(gl.program);
  glLinkProgram(gl.program);
  GLint status = 0;
  glGetProgramiv(gl.program, GL_LINK_STATUS, &status);
  if (status == 0) {
    report_program(gl.program, shaders.fragment_path);
    return false;
  }
  gl.program_linked = true;
  // Uniform locations exist only once the program is linked, so sampler units and the spectrum
  // sampler are set up last.
  apply_sampler_bindings(gl.program, shaders.vertex_source, shaders.fragment_source);
  find_spectrum_sampler(gl);
  return true;
}

bool build_own_program(const std::string& vertex_source, const std::string& fragment_source,
                       const char* colour_output, GLuint& program) {
  program = 0;
  const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  // The fragment shader is not compiled when the vertex shader fails, but its name already exists,
  // so both are deleted below on every path.
  const bool compiled = compile_shader(vertex, vertex_source) && compile_shader(fragment, fragment_source);
  GLint linked = GL_FALSE;
  if (compiled) {
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindFragDataLocation(program, 0, colour_output);
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
  }
  // Shaders attached to a program are only marked here and go away with the program, so a linked
  // program keeps working.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  if (linked == GL_TRUE) return true;
  if (program != 0) glDeleteProgram(program);
  // The caller sees either a linked program or 0, never the name of a deleted one.
  program = 0;
  return false;
}

GLint uniform_location_of_type(GLuint program, const char* name, GLenum type) {
  const GLint location = glGetUniformLocation(program, name);
  if (location == -1) return -1;
  // A uniform's index is a different number from its location, and the type query takes the index,
  // so the name is looked up a second time.
  GLuint index = GL_INVALID_INDEX;
  glGetUniformIndices(program, 1, &name, &index);
  if (index == GL_INVALID_INDEX) return -1;
  GLint found = 0;
  glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &found);
  // Asking for GL_FLOAT where the program declares a sampler2D gives -1, a location that glUniform
  // calls silently ignore.
  return static_cast<GLenum>(found) == type ? location : -1;
}

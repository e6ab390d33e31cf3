#include "effects/gl_program.h"

#include <iostream>

#include "effects/drawing_gl_state.h"
#include "effects/effect_messages.h"

namespace {

constexpr GLsizei info_log_size = 1024;

bool compile_shader(GLuint shader, const std::string& source) {
  const GLchar* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status != 0;
}

void write_report(const char* heading, const std::string& name, const char* log) {
  std::cout << heading << name << "\n" << log << effect_messages::report_separator << std::endl;
}

void report_shader(GLuint shader, const char* heading, const std::string& name) {
  GLchar log[info_log_size] = {};
  glGetShaderInfoLog(shader, info_log_size, nullptr, log);
  write_report(heading, name, log);
}

void report_program(GLuint program, const std::string& name) {
  GLchar log[info_log_size] = {};
  glGetProgramInfoLog(program, info_log_size, nullptr, log);
  write_report(effect_messages::program_link_error, name, log);
}

}  // namespace

bool build_program(drawing_gl_state& gl, const shader_texts& shaders) {
  gl.program_linked = false;
  gl.vertex_shader = glCreateShader(GL_VERTEX_SHADER);
  if (!compile_shader(gl.vertex_shader, shaders.vertex_source)) {
    report_shader(gl.vertex_shader, effect_messages::vertex_compile_error, shaders.vertex_label);
    return false;
  }
  gl.fragment_shader = glCreateShader(GL_FRAGMENT_SHADER);
  if (!compile_shader(gl.fragment_shader, shaders.fragment_source)) {
    report_shader(gl.fragment_shader, effect_messages::fragment_compile_error, shaders.fragment_path);
    return false;
  }
  gl.program = glCreateProgram();
  glAttachShader(gl.program, gl.vertex_shader);
  glAttachShader(gl.program, gl.fragment_shader);
  glBindFragDataLocation(gl.program, 0, "outColor");
  glLinkProgram(gl.program);
  GLint status = 0;
  glGetProgramiv(gl.program, GL_LINK_STATUS, &status);
  if (status == 0) {
    report_program(gl.program, shaders.fragment_path);
    return false;
  }
  gl.program_linked = true;
  return true;
}

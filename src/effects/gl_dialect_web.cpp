// GLSL 4.20 core as demos write it, made GLSL ES 3.00 for WebGL 2: the
// version line becomes ES's with default precisions, and sampler bindings,
// which ES 3.00 cannot write in the text, are set after linking instead.
#include "effects/gl_dialect.h"

#include <regex>

namespace {

const std::regex& version_line() {
  static const std::regex pattern(R"(^[ \t]*#[ \t]*version[^\n]*)");
  return pattern;
}

const std::regex& binding_qualifier() {
  static const std::regex pattern(
      R"(layout[ \t]*\([ \t]*binding[ \t]*=[ \t]*([0-9]+)[ \t]*\)[ \t]*(uniform[ \t]+\w+[ \t]+(\w+)))");
  return pattern;
}

// Ends with "#line 2" so that the driver's line numbers stay the author's
// from the line after the version line on.
const std::string es_prologue =
    "#version 300 es\n"
    "precision highp float; precision highp int; precision highp sampler2D;\n"
    "#line 2";

void bind_samplers_of(GLuint program, const std::string& source) {
  for (std::sregex_iterator at(source.begin(), source.end(), binding_qualifier()), end; at != end;
       ++at) {
    const std::string name = (*at)[3].str();
    const GLint location = glGetUniformLocation(program, name.c_str());
    if (location != -1) set_program_int(program, location, std::stoi((*at)[1].str()));
  }
}

}  // namespace

std::string shader_text_for_driver(const std::string& source) {
  const std::string text = std::regex_replace(source, binding_qualifier(), "$2");
  std::smatch found;
  if (!std::regex_search(text, found, version_line())) return es_prologue + "\n" + text;
  const auto from = static_cast<std::size_t>(found.position(0));
  const auto after = from + static_cast<std::size_t>(found.length(0));
  return text.substr(0, from) + es_prologue + text.substr(after);
}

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

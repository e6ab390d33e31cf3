#pragma once
// Building a drawing effect's shader program from its two source texts.

#include <string>

struct drawing_gl_state;

struct shader_texts {
  const std::string& vertex_source;
  const std::string& fragment_source;
  const std::string& vertex_label;   // names the vertex shader in its report
  const std::string& fragment_path;  // names the fragment shader in its reports
};

// Compiles both shaders, binds "outColor" to colour 0 and links. A shader
// that does not compile or a program that does not link is reported on
// standard output and gives false; what was created stays in the record.
bool build_program(drawing_gl_state& gl, const shader_texts& shaders);

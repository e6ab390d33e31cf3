#pragma once
// Building a drawing effect's shader program from its two source texts.

#include <functional>
#include <string>

#include <GL/glew.h>

struct drawing_gl_state;

struct shader_texts {
  const std::string& vertex_source;
  const std::string& fragment_source;
  const std::string& vertex_label;   // names the vertex shader in its report
  const std::string& fragment_path;  // names the fragment shader in its reports
  const std::string& vertex_path;    // the vertex shader's resource name
};

// Compiles both shaders, binds "outColor" to colour 0 and links. A shader
// that does not compile or a program that does not link is reported on
// standard output and gives false; what was created stays in the record.
bool build_program(drawing_gl_state& gl, const shader_texts& shaders);

// A program of the player's own (not the demo's): both shaders compiled,
// `colour_output` bound to colour 0, linked, the shaders released. Nothing
// is reported: false, with no program left, when the driver refuses it.
bool build_own_program(const std::string& vertex_source, const std::string& fragment_source,
                       const char* colour_output, GLuint& program);

// A shader that did not compile or a program that did not link, as the
// author tools want it: which stage, the name its report uses, the text
// the driver compiled (after "#include " expansion) and the driver's log.
struct shader_failure {
  enum class stage { vertex, fragment, link };
  stage failed_stage;
  const std::string& name;           // the resource name of the failed shader
                                     // (the fragment shader's for a link)
  const std::string& compiled_text;  // empty for a link failure
  const std::string& log;
};

// While an observer is installed, every failure is also handed to it, after
// the report on standard output. Pass an empty function to remove it.
using shader_failure_observer = std::function<void(const shader_failure&)>;
void set_shader_failure_observer(shader_failure_observer observer);

// The location of the uniform `name` when the program has it with the GLSL
// type `type` (GL_FLOAT, GL_SAMPLER_2D, ...), else -1: a value of another
// type set through it would only raise a GL error, which a capture counts
// as a failed frame.
GLint uniform_location_of_type(GLuint program, const char* name, GLenum type);

#pragma once
// The few places where the GL under the effects differs by platform:
// desktop GL 4.2 core natively, WebGL 2 (GLSL ES 3.00) in the browser. The
// native forms are the plain GL calls; the web forms stand in for what
// WebGL 2 lacks.

#include <string>

#include <GL/glew.h>

// The text handed to the shader compiler for `source`: the same text
// natively; in the browser, rewritten to GLSL ES 3.00.
std::string shader_text_for_driver(const std::string& source);
// Before linking: the fragment output "outColor" goes to colour 0.
void bind_fragment_output(GLuint program);
// After a successful link, with the two source texts as written: the
// sampler units that the sources fix with layout(binding = N), where the
// driver cannot read them from the text.
void apply_sampler_bindings(GLuint program, const std::string& vertex_source,
                            const std::string& fragment_source);
// Sets an int uniform of `program` without leaving it current.
void set_program_int(GLuint program, GLint location, GLint value);

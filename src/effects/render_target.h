#pragma once
// The render target of a layer: a framebuffer with one RGB colour texture.

#include <cstdint>
#include <GL/glew.h>

struct drawing_gl_state;

// Creates the framebuffer and its colour texture of width x height pixels.
// An incomplete framebuffer is reported on standard output; the record then
// says the target cannot be drawn into.
void create_render_target(drawing_gl_state& gl, std::int32_t width, std::int32_t height,
                          GLint filter);

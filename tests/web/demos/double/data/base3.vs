#version 420 core
// The default vertex shader: every single-shader scene and the geometry
// scenes pass position, colour and texture coordinates straight through.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
layout(location = 2) in vec2 uv;
out vec3 v_colour;
out vec2 v_uv;

void main() {
  gl_Position = vec4(position, 1.0);
  v_colour = colour;
  v_uv = uv;
}

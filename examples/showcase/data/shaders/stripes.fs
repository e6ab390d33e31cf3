#version 420 core
#include common.glsl
// Scene 5, layer 0: slowly turning bands of colour, drawn into a texture.
in vec3 v_colour;
in vec2 v_uv;

void main() {
  vec2 p = centred();
  float a = iTime * 0.3;
  vec2 r = mat2(cos(a), -sin(a), sin(a), cos(a)) * p;
  float bands = sin(r.x * 18.0 + sin(r.y * 6.0 + iTime) * 2.0);
  vec3 colour = sunset(bands * 0.2 + iTime * 0.07) * (0.55 + 0.45 * bands);
  outColor = vec4(colour * v_colour, 1.0);
}

#version 420 core
#include common.glsl
// Scene 4 (23 s to 31 s): the script-animated flower. The vertices carry
// their colour; u is 1 at the petal tips and 0 at the centre.
in vec3 v_colour;
in vec2 v_uv;

void main() {
  float shimmer = 0.1 * sin(v_uv.x * 14.0 - iTime * 5.0);
  vec3 colour = v_colour * (0.5 + 0.5 * v_uv.x + shimmer);
  colour += vec3(1.0, 0.9, 0.7) * pow(1.0 - v_uv.x, 6.0) * 0.6 * step(0.001, v_uv.y + v_uv.x);
  outColor = vec4(colour * scene_fade(23.0, 31.0), 1.0);
}

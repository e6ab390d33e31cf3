#version 420 core
#include common.glsl
// Scene 5, layer 1: the spinning star; its script clears the layer first.
in vec3 v_colour;
in vec2 v_uv;

void main() { outColor = vec4(v_colour * (0.6 + 0.4 * v_uv.x), 1.0); }

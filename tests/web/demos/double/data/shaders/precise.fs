#version 420 core
#include common.glsl
// Double precision: desktop GLSL 4.20 has it, GLSL ES 3.00 has no such
// type, and no translation can give it one.
uniform float iTime;
out vec4 outColor;

void main() {
  double exact = double(iTime);
  outColor = vec4(float(exact), 0.0, 0.0, full());
}

#version 420 core
#include common.glsl
// Orange, (255, 128, 0), written with the implicit int-to-float
// conversions desktop GLSL allows and WebGL 2's does not.
uniform float iTime;
out vec4 outColor;

void main() {
  int red = 1;
  float green = red / 2.0;
  vec3 colour = vec3(red, green, 0) * full();
  outColor = vec4(colour + iTime * 0, 1);
}

#version 420 core
#include common.glsl
// Scene 2 (8 s to 15 s): a neon tunnel rushing towards the viewer.

void main() {
  vec2 p = centred();
  p += 0.08 * vec2(sin(iTime * 0.9), cos(iTime * 0.7));
  float radius = length(p);
  float angle = atan(p.y, p.x);
  float depth = 0.35 / max(radius, 0.02) + iTime * 2.2;
  float twist = angle / PI + 0.15 * sin(depth * 0.4 + iTime);
  float rings = pow(abs(sin(depth * PI * 0.5)), 24.0);
  float ribs = pow(abs(sin(twist * PI * 6.0)), 30.0);
  vec3 colour = neon(depth * 0.05 + iTime * 0.05) * (rings * 1.4 + ribs * 0.8);
  colour += neon(twist * 0.5 + 0.3) * 0.08;
  colour *= smoothstep(0.0, 0.35, radius);        // the far end fades into darkness
  colour += vec3(1.0, 0.8, 0.6) * 0.02 / max(radius, 0.02);  // light at the end
  outColor = vec4(colour * scene_fade(8.0, 15.0), 1.0);
}

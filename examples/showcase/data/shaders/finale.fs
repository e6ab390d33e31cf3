#version 420 core
#include common.glsl
// Scene 7 (43 s to 47 s): glowing orbs dancing round each other, then dark.

void main() {
  vec2 p = centred();
  float field = 0.0;
  vec3 tint = vec3(0.0);
  for (int i = 0; i < 7; ++i) {
    float k = float(i);
    vec2 centre = 0.28 * vec2(sin(iTime * (0.6 + 0.11 * k) + k * 2.1),
                              cos(iTime * (0.5 + 0.07 * k) + k * 1.3));
    float influence = 0.012 / dot(p - centre, p - centre);
    field += influence;
    tint += neon(k / 7.0 + iTime * 0.05) * influence;
  }
  vec3 colour = tint / max(field, 0.001);
  float surface = smoothstep(0.9, 1.3, field);
  float glow = clamp(field * 0.25, 0.0, 1.0);
  vec3 result = colour * (surface * 0.9 + glow * 0.6) + stars(p, 50.0) * 0.4 * (1.0 - surface);
  outColor = vec4(result * scene_fade(43.0, 47.0), 1.0);
}

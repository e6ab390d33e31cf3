#version 420 core
#include common.glsl
// Scene 5 (31 s to 39 s): the final pass of the multi-layer scene folds the
// two layers into a kaleidoscope: layer 0 (bands) on unit 0, layer 1 (the
// star) on unit 1.
layout(binding = 0) uniform sampler2D bands;
layout(binding = 1) uniform sampler2D star;

vec2 fold(vec2 p, float segments) {
  float radius = length(p);
  float angle = atan(p.y, p.x) + iTime * 0.2;
  float wedge = 2.0 * PI / segments;
  angle = abs(mod(angle, wedge) - 0.5 * wedge);
  return radius * vec2(cos(angle), sin(angle));
}

vec2 to_texture(vec2 p) { return vec2(p.x * iRes.y / iRes.x, p.y) + 0.5; }

void main() {
  vec2 p = centred();
  vec2 folded = fold(p, 8.0);
  vec3 back = texture(bands, to_texture(folded * 0.8)).rgb;
  // The star sits off the folding centre, so every wedge shows a copy.
  vec2 offset = vec2(0.28 + 0.08 * sin(iTime * 0.7), 0.0);
  vec3 front = texture(star, to_texture((folded - offset) * (1.1 + 0.3 * sin(iTime)))).rgb;
  float mask = clamp(max(front.r, max(front.g, front.b)) * 1.5, 0.0, 1.0);
  vec3 colour = mix(back * 0.7, front * 1.3, mask);
  colour *= 1.0 - 0.6 * dot(p, p);
  outColor = vec4(colour * scene_fade(31.0, 39.0), 1.0);
}

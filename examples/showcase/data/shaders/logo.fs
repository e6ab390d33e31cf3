#version 420 core
#include common.glsl
// Scene 3 (15 s to 23 s): the logo texture, rippling over a warm sky, with
// its reflection on a dark floor. The logo is the entry's texture 0.
layout(binding = 0) uniform sampler2D logo;

vec3 logo_at(vec2 p) {
  // The logo is twice as wide as high; row 0 of the image is its top.
  vec2 size = vec2(1.1, 0.55);
  vec2 uv = vec2((p.x / size.x) + 0.5, 0.5 - (p.y / size.y));
  uv.x += 0.012 * sin(uv.y * 24.0 + iTime * 3.0);
  uv.y += 0.008 * sin(uv.x * 18.0 - iTime * 2.0);
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return vec3(-1.0);
  return texture(logo, uv).rgb;
}

void main() {
  vec2 p = centred();
  float horizon = -0.28;
  vec3 colour = mix(vec3(0.02, 0.01, 0.05), vec3(0.25, 0.08, 0.18), smoothstep(horizon, 0.5, p.y));
  colour += stars(p + vec2(iTime * 0.01, 0.0), 45.0) * 0.6;
  vec2 q = p - vec2(0.0, 0.08 + 0.02 * sin(iTime * 1.3));
  // A shine that runs across the logo now and then.
  float sweep = exp(-pow((q.x - q.y * 0.5 - mod(iTime * 0.9, 3.2) + 1.6) * 7.0, 2.0));
  if (p.y > horizon) {
    vec3 picture = logo_at(q);
    if (picture.x >= 0.0) {
      colour = picture * (0.88 + 0.12 * sin(p.y * 400.0)) + vec3(1.0, 0.9, 0.75) * sweep * 0.45;
    }
  } else {
    vec2 mirrored = vec2(q.x + 0.01 * sin(p.y * 90.0 + iTime * 4.0), 2.0 * (horizon - 0.08) - q.y);
    vec3 picture = logo_at(mirrored);
    colour = vec3(0.01, 0.01, 0.03);
    if (picture.x >= 0.0) colour += picture * 0.35 * smoothstep(-0.5, horizon, p.y);
  }
  outColor = vec4(colour * scene_fade(15.0, 23.0), 1.0);
}

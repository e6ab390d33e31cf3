#version 420 core
#include common.glsl
// Scene 1 (0 s to 8 s): curtains of aurora over a starry sky.

void main() {
  vec2 p = centred();
  float t = iTime * 0.25;
  vec3 sky = mix(vec3(0.01, 0.02, 0.06), vec3(0.05, 0.02, 0.12), p.y + 0.5);
  vec3 colour = sky + stars(p, 60.0) * 0.8;
  for (int band = 0; band < 3; ++band) {
    float b = float(band);
    float wave = fbm(vec2(p.x * 1.6 + t + b * 3.1, t * 0.7 + b));
    float centre = 0.05 + 0.12 * b - 0.2 + wave * 0.45;
    float curtain = exp(-abs(p.y - centre) * 9.0) * smoothstep(-0.6, 0.3, p.y);
    float rays = 0.6 + 0.4 * fbm(vec2(p.x * 14.0 + b * 5.0, t * 3.0));
    colour += curtain * rays * palette(0.35 + b * 0.12 + wave * 0.3, vec3(0.3, 0.6, 0.5),
                                       vec3(0.3, 0.4, 0.4), vec3(1.0), vec3(0.1, 0.25, 0.45));
  }
  colour = pow(colour, vec3(0.9));
  outColor = vec4(colour * scene_fade(0.0, 8.0), 1.0);
}

#version 420 core
#include common.glsl
// Scene 7 (43 s to 47 s): glowing orbs dancing round each other to the
// music, over its spectrum, then dark.

// The music at this frame (see the README): row 0 the spectrum, row 1 the
// waveform.
uniform sampler2D iSpectrum;

// The level of bins [first, first + 2 * taps * stride): each tap reads
// where two bins meet, so linear filtering averages the pair; a stride
// above 1 leaves bins out. Few taps keep the scene cheap on a software
// rasteriser, where every texture read counts.
float band(float first, float taps, float stride) {
  float sum = 0.0;
  for (float k = 0.0; k < taps; k += 1.0) sum += texture(iSpectrum, vec2((first + 1.0 + 2.0 * k * stride) / 512.0, 0.25)).r;
  return sum / taps;
}

void main() {
  vec2 p = centred();
  // The bass (about 20 to 200 Hz) swells the orbs; the highs brighten them.
  float bass = band(1.0, 4.0, 1.0);
  float highs = band(60.0, 5.0, 4.0);
  float field = 0.0;
  vec3 tint = vec3(0.0);
  for (int i = 0; i < 7; ++i) {
    float k = float(i);
    vec2 centre = 0.28 * vec2(sin(iTime * (0.6 + 0.11 * k) + k * 2.1),
                              cos(iTime * (0.5 + 0.07 * k) + k * 1.3));
    float influence = (0.009 + 0.008 * bass) / dot(p - centre, p - centre);
    field += influence;
    tint += neon(k / 7.0 + iTime * 0.05) * influence;
  }
  vec3 colour = tint / max(field, 0.001);
  float surface = smoothstep(0.9, 1.3, field);
  float glow = clamp(field * (0.2 + 0.2 * highs), 0.0, 1.0);
  vec3 result = colour * (surface * 0.9 + glow * 0.6) + stars(p, 50.0) * 0.4 * (1.0 - surface);

  // The lowest 128 bins as bars along the bottom of the screen.
  vec2 uv = gl_FragCoord.xy / iRes;
  float level = texture(iSpectrum, vec2(uv.x * 0.25, 0.25)).r;
  float bar = step(uv.y, level * 0.18) * (0.35 + 0.65 * uv.y / 0.18);
  result += neon(uv.x + iTime * 0.1) * bar * 0.5;
  outColor = vec4(result * scene_fade(43.0, 47.0), 1.0);
}

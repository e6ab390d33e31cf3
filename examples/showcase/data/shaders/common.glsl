// Shared by every fragment shader of the showcase (pulled in with #include).
uniform float iTime;  // seconds since playback began
uniform vec2 iRes;    // size in pixels of the frame (of its target in a layer)
out vec4 outColor;

const float PI = 3.14159265;

// Cosine palettes: a + b * cos(2 pi (c t + d)).
vec3 palette(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
  return a + b * cos(6.28318 * (c * t + d));
}
vec3 neon(float t) { return palette(t, vec3(0.5), vec3(0.5), vec3(1.0), vec3(0.00, 0.33, 0.67)); }
vec3 sunset(float t) { return palette(t, vec3(0.5), vec3(0.5), vec3(1.0, 0.7, 0.4), vec3(0.0, 0.15, 0.20)); }

float hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
             mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

float fbm(vec2 p) {
  float sum = 0.0;
  float amplitude = 0.5;
  for (int i = 0; i < 5; ++i) {
    sum += amplitude * noise(p);
    p = p * 2.03 + vec2(1.7, 9.2);
    amplitude *= 0.5;
  }
  return sum;
}

// Pixel position with the origin at the centre and y from -0.5 to 0.5.
vec2 centred() { return (gl_FragCoord.xy - 0.5 * iRes) / iRes.y; }

// 1 inside the scene, rising over its first second, falling over its last.
float scene_fade(float start, float end) {
  return smoothstep(start, start + 1.0, iTime) * (1.0 - smoothstep(end - 1.0, end, iTime));
}

// A sparse field of twinkling stars.
vec3 stars(vec2 p, float density) {
  vec2 cell = floor(p * density);
  vec2 local = fract(p * density) - 0.5;
  float h = hash(cell);
  float star = step(0.92, h) * smoothstep(0.08, 0.0, length(local - (vec2(hash(cell + 3.1), hash(cell + 7.7)) - 0.5) * 0.6));
  return vec3(star * (0.6 + 0.4 * sin(iTime * 3.0 + h * 40.0)));
}

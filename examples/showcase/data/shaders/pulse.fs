#version 420 core
#include common.glsl
// Scene 6 (39 s to 43 s): rings that beat with the music. Three sync tracks
// move them, keyed to the music's rows in data/sync/ (8 rows a second: 120
// beats a minute, 4 rows a beat), as the sync editor saves them.
uniform float pulse_beat;   // "pulse:beat": 1 on each beat, falling to 0
uniform float pulse_hue;    // "pulse:hue": the colour, a new one each bar
uniform float camera_zoom;  // "camera:zoom": from far to near over the scene

void main() {
  vec2 p = centred() * camera_zoom;
  float r = length(p);
  float rings = 0.5 + 0.5 * cos(r * 36.0 - iTime * 5.0 - pulse_beat * 2.0);
  float glow = exp(-r * (4.5 - 3.0 * pulse_beat));
  vec3 colour = neon(pulse_hue + r * 0.35) * (0.35 + 0.65 * rings) * glow * (0.45 + 0.75 * pulse_beat);
  colour += stars(p, 40.0) * 0.3 * (1.0 - glow);
  outColor = vec4(colour * scene_fade(39.0, 43.0), 1.0);
}

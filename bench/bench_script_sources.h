/*
 * Holds two independent workloads as JavaScript text. before_render_script stands alone, needing
 * only a getTime function from the engine; its `state` object is a global that later runs in the
 * same heap pick up again, so its frame count grows and the branch for a new bar is taken only
 * when the bar changes. The other two strings work as a pair: js_build_setup declares the
 * functions and empty arrays, a call of benchSeed fills the inputs, and js_build_script then does
 * the work to be timed. Setup and seeding have to come first, in the same heap.
 */
#pragma once
// The scripts the script benchmarks run, shared so that every benchmark
// measures the same work.

namespace bench_scripts {

// A typical per-frame script: a few helpers, some animation maths, no
// output. Declared functions and vars become globals on every run.
inline constexpr const char* before_render_script = R"JS(
// Camera and palette animation for the tunnel part.
var t = getTime();
var bpm = 128;
var beat = t * bpm / 60;
var bar = Math.floor(beat / 4);
var phase = beat - Math.floor(beat);

function clamp(value, low, high) {
  return value < low ? low : (value > high ? high : value);
}

function mix(a, b, f) {
  return a + (b - a) * f;
}

function smoothstep(edge0, edge1, x) {
  var s = clamp((x - edge0) / (edge1 - edge0), 0, 1);
  return s * s * (3 - 2 * s);
}

function ease(x) {
  return x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2;
}

var palette = [
  { r: 0.10, g: 0.12, b: 0.30 },
  { r: 0.80, g: 0.20, b: 0.35 },
  { r: 0.95, g: 0.75, b: 0.20 },
  { r: 0.20, g: 0.85, b: 0.70 }
];

function paletteAt(position) {
  var count = palette.length;
  var scaled = position * count;
  var index = Math.floor(scaled) % count;
  var next = (index + 1) % count;
  var f = smoothstep(0, 1, scaled - Math.floor(scaled));
  return {
    r: mix(palette[index].r, palette[next].r, f),
    g: mix(palette[index].g, palette[next].g, f),
    b: mix(palette[index].b, palette[next].b, f)
  };
}

var camera = {
  x: Math.sin(t * 0.31) * 2.0,
  y: Math.cos(t * 0.17) * 0.5 + 1.0,
  z: -6.0 + ease(phase) * 0.25,
  roll: Math.sin(t * 0.05) * 0.2
};

var flash = bar % 8 === 7 ? 1 - smoothstep(0, 0.3, phase) : 0;
var colour = paletteAt((t * 0.05) % 1);
colour.r = clamp(colour.r + flash, 0, 1);
colour.g = clamp(colour.g + flash, 0, 1);
colour.b = clamp(colour.b + flash, 0, 1);

var state = typeof state === 'undefined' ? { frames: 0, lastBar: -1 } : state;
state.frames += 1;
if (state.lastBar !== bar) {
  state.lastBar = bar;
  state.barStart = t;
}
var sinceBar = t - state.barStart;
var pulse = Math.exp(-sinceBar * 4.0);
var fov = mix(60, 75, pulse) + camera.roll * 10;
var tunnelSpeed = 1.5 + 0.5 * Math.sin(bar * 0.5);
var distance = t * tunnelSpeed;
var segment = Math.floor(distance / 8);
var fog = clamp(0.02 + 0.01 * Math.cos(segment), 0.01, 0.05);
var shake = flash > 0 ? { x: Math.sin(t * 91.0) * flash * 0.05, y: Math.cos(t * 77.0) * flash * 0.05 } : null;
if (shake) {
  camera.x += shake.x;
  camera.y += shake.y;
}
)JS";

// The round trip in pure JavaScript: builds the object graph getGeometry
// builds from flat data the heap holds, then walks it back into flat arrays
// as setGeometry does.
inline constexpr const char* js_build_setup = R"JS(
var benchFloats = [], benchElements = [], benchOutFloats = [], benchOutElements = [];
function benchSeed(vertices) {
  benchFloats = []; benchElements = []; benchOutFloats = []; benchOutElements = [];
  for (var i = 0; i < vertices * 8; ++i) benchFloats[i] = i * 0.5;
  for (var i = 0; i < vertices; ++i) benchElements[i] = i;
}
function benchBuild() {
  var f = benchFloats, e = benchElements, n = f.length / 8;
  var vertices = [], elements = [];
  for (var j = 0, o = 0; j < n; ++j, o += 8) {
    vertices[j] = { x: f[o], y: f[o + 1], z: f[o + 2], r: f[o + 3],
                    g: f[o + 4], b: f[o + 5], u: f[o + 6], v: f[o + 7] };
  }
  for (var i = 0; i < e.length; ++i) elements[i] = e[i];
  return { vertices: vertices, elements: elements };
}
function benchFlatten(geometry) {
  var v = geometry.vertices, e = geometry.elements, out = [], outElements = [];
  for (var j = 0, o = 0; j < v.length; ++j, o += 8) {
    var p = v[j];
    out[o] = p.x; out[o + 1] = p.y; out[o + 2] = p.z; out[o + 3] = p.r;
    out[o + 4] = p.g; out[o + 5] = p.b; out[o + 6] = p.u; out[o + 7] = p.v;
  }
  for (var i = 0; i < e.length; ++i) outElements[i] = e[i];
  benchOutFloats = out;
  benchOutElements = outElements;
}
)JS";
// Without js_build_setup the two functions do not exist and the run fails; without benchSeed the
// inputs are empty and there is next to nothing to time. After benchSeed(2) there are 16 floats, 0
// to 7.5, and the elements 0 and 1: vertex 1 starts at offset 8, so its x is 4 and its v is 7.5,
// and flattening puts them back at 8 and 15. The inputs are only read, so one seeding serves many
// runs, while the output globals are replaced by each run.
inline constexpr const char* js_build_script = "benchFlatten(benchBuild());";


}  // namespace bench_scripts

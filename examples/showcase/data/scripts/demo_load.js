// Runs once when the demo is loaded. Everything defined here stays global,
// so the effects' scripts below call these helpers.
var showcase = { scenes: 7, length: 47, aspect: 720 / 1280 };
print('Kestrune showcase: ' + showcase.scenes + ' scenes in ' + showcase.length + ' seconds');

// Hue, saturation and value (each 0 to 1) to red, green and blue.
function hsv(h, s, v) {
  h = (h - Math.floor(h)) * 6;
  var i = Math.floor(h), f = h - i;
  var p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  return [[v, t, p], [q, v, p], [p, v, t], [p, q, v], [t, p, v], [v, p, q]][i % 6];
}

function vertex(x, y, rgb, u, v) {
  return { x: x, y: y, z: 0, r: rgb[0], g: rgb[1], b: rgb[2], u: u, v: v };
}

// A dark backdrop over the whole window (vertices 0 to 3), then a flower:
// a centre and, per petal, a tip and a notch, fanned around the centre.
function flower(petals) {
  var vertices = [
    vertex(-1, 1, [0.10, 0.03, 0.16], 0, 0), vertex(1, 1, [0.10, 0.03, 0.16], 0, 0),
    vertex(1, -1, [0.02, 0.04, 0.10], 0, 0), vertex(-1, -1, [0.02, 0.04, 0.10], 0, 0)
  ];
  var elements = [0, 1, 2, 2, 3, 0];
  vertices.push(vertex(0, 0, [1, 0.95, 0.85], 0, 1));
  for (var k = 0; k < 2 * petals; k++) {
    vertices.push(vertex(0, 0, [1, 1, 1], k % 2 ? 0.55 : 1, 1));
    elements.push(4, 5 + k, 5 + (k + 1) % (2 * petals));
  }
  return { vertices: vertices, elements: elements };
}

// Moves the flower's points for time t: it turns, and each petal breathes.
function bloom(geometry, t) {
  var vertices = geometry.vertices;
  var points = vertices.length - 5;
  for (var k = 0; k < points; k++) {
    var angle = k * 2 * Math.PI / points + t * 0.4;
    var tip = k % 2 === 0;
    var radius = (tip ? 0.62 : 0.22) * (1 + 0.2 * Math.sin(t * 2.5 + k * 0.9));
    var colour = hsv(k / points + t * 0.08, tip ? 0.85 : 0.6, 1);
    var point = vertices[5 + k];
    point.x = Math.cos(angle) * radius * showcase.aspect;
    point.y = Math.sin(angle) * radius;
    point.r = colour[0];
    point.g = colour[1];
    point.b = colour[2];
  }
  return geometry;
}

// The star of the multi-layer scene: five arms round a centre, turning.
function spinner(t) {
  var arms = 5, vertices = [vertex(0, 0, [1, 1, 1], 0, 0)], elements = [];
  for (var k = 0; k < 2 * arms; k++) {
    var angle = k * Math.PI / arms - t * 1.3;
    var radius = k % 2 === 0 ? 0.42 + 0.06 * Math.sin(t * 3) : 0.14;
    var colour = hsv(k / (2 * arms) + t * 0.1, 0.7, 1);
    vertices.push(vertex(Math.cos(angle) * radius * showcase.aspect, Math.sin(angle) * radius,
                         colour, k % 2 === 0 ? 1 : 0.4, 0));
    elements.push(0, 1 + k, 1 + (k + 1) % (2 * arms));
  }
  return { vertices: vertices, elements: elements };
}

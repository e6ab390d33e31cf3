// `kestrune export-web` end to end: the folder it writes, served as any
// static host serves it, plays in Debian's headless Chromium; a shader with
// implicit int-to-float conversions (which GLSL ES 3.00 refuses) plays
// translated, and one with `double` stops the export at its line.
'use strict';

const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const h = require('./harness');

const demos = path.join(__dirname, 'demos');
const kestrune = path.join(h.build, 'kestrune');
// The runtime of the web build under test, not whatever else is installed.
const env = { ...process.env, KESTRUNE_WEB_RUNTIME: path.join(h.webBuild, 'web') };
let browser;
let scratch;

before(async () => {
  browser = await h.launch();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-export-web-'));
});

after(async () => {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// export-web's exit status and output, whether it succeeded or not.
function exportWeb(demo, out) {
  return new Promise((resolve) => {
    execFile(kestrune, ['export-web', demo, out], { env }, (problem, stdout, stderr) => {
      resolve({ status: problem ? problem.code : 0, stdout, stderr });
    });
  });
}

// The red, green and blue bytes of one pixel of a PNG file.
function pixel(file, x, y) {
  return new Promise((resolve, reject) => {
    execFile('convert', [file, '-crop', `1x1+${x}+${y}`, '+repage', '-depth', '8', 'rgb:-'],
      { encoding: 'buffer' }, (problem, stdout) => {
        if (problem) reject(problem);
        else resolve([stdout[0], stdout[1], stdout[2]]);
      });
  });
}

async function waitFor(page, expression, timeout) {
  await page.waitForFunction(expression, null, { timeout, polling: 100 });
}

describe('export-web', () => {
  test('a shader with implicit conversions plays translated', { timeout: 120000 }, async () => {
    const out = path.join(scratch, 'implicit');
    const exported = await exportWeb(path.join(demos, 'implicit'), out);
    assert.equal(exported.status, 0, exported.stderr);
    assert.match(exported.stdout, /1 shader\(s\) translated for WebGL 2/);
    const server = await h.serve(out);
    try {
      const still = await h.openPlayer(browser, server.url, '?still=0.5');
      await waitFor(still.page, 'window.kestruneStillDrawn === true', 30000);
      const shot = path.join(scratch, 'implicit.png');
      await still.page.locator('#canvas').screenshot({ path: shot });
      await still.page.close();
      const [r, g, b] = await pixel(shot, 640, 360);
      assert.ok(r >= 250 && Math.abs(g - 128) <= 3 && b <= 5, `orange expected, got ${r},${g},${b}`);

      const played = await h.openPlayer(browser, server.url);
      await waitFor(played.page, 'window.kestruneEnded === true', 60000);
      await played.page.close();
      assert.equal(played.lines[played.lines.length - 1], '<eod>');
      assert.deepEqual(played.lines.filter((line) => /SHADER_COMPILATION_ERROR|LINKING_ERROR/.test(line)), []);
    } finally {
      server.close();
    }
  });

  test('a shader with double fails at its line and writes nothing', { timeout: 60000 }, async () => {
    const out = path.join(scratch, 'double');
    const exported = await exportWeb(path.join(demos, 'double'), out);
    assert.equal(exported.status, 1);
    assert.match(exported.stdout,
      /^data\/shaders\/precise\.fs:9: error: not GLSL ES 3\.00 for WebGL 2: 'double' : Reserved word\./m);
    assert.match(exported.stderr, /the demo has errors; nothing was written to /);
    assert.equal(fs.existsSync(out), false);
  });
});

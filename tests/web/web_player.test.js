// The web player in Debian's headless Chromium against the native player:
// the same lines, the same frames, the music heard and followed.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const h = require('./harness');

const showcase = path.join(h.root, 'examples', 'showcase');
let browser;
let showcaseSite;
let server;

before(async () => {
  browser = await h.launch();
  showcaseSite = await h.site(showcase);
  server = await h.serve(showcaseSite);
});

after(async () => {
  await browser.close();
  server.close();
  fs.rmSync(showcaseSite, { recursive: true, force: true });
});

async function waitFor(page, expression, timeout) {
  await page.waitForFunction(expression, null, { timeout, polling: 100 });
}

describe('the showcase', () => {
  test('plays to its end with the native player\'s lines in order', { timeout: 120000 }, async () => {
    const native = h.playNative(showcase);
    const { page, lines } = await h.openPlayer(browser, server.url);
    await waitFor(page, 'window.kestruneEnded === true', 100000);
    const nativeLines = await native;
    await page.close();
    assert.deepEqual(h.withoutTimes(lines.filter((line) => !/ScriptProcessorNode/.test(line))),
      h.withoutTimes(nativeLines));
    assert.equal(lines[lines.length - 1], '<eod>');
  });

  // One time in each scene: single shaders (with a texture, with sync
  // tracks, with the spectrum), the scripted geometry and the two layers.
  const stills = [4, 11, 19, 27, 35, 41, 45];
  test('shows the native capture\'s frames', { timeout: 180000 }, async (t) => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-stills-'));
    try {
      for (const seconds of stills) {
        const native = await h.nativeFrame(showcase, seconds, folder);
        const { page } = await h.openPlayer(browser, server.url, `?still=${seconds}`);
        await waitFor(page, 'window.kestruneStillDrawn === true', 30000);
        const web = path.join(folder, `web-${seconds}.png`);
        await page.locator('#canvas').screenshot({ path: web });
        await page.close();
        const db = await h.psnr(native, web);
        t.diagnostic(`${seconds} s: ${db.toFixed(1)} dB`);
        assert.ok(db >= 40, `the frame at ${seconds} s: ${db} dB`);
      }
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

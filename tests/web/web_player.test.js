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

  // Where sound needs a gesture the page waits behind its cover: nothing
  // runs until the click. The headless browser lets sound start anyway, so
  // its audio contexts stand in for one that does not: suspended until the
  // page has had a gesture. F then fills the screen and gives it back.
  test('waits for a click when sound needs one, and F fills the screen', { timeout: 60000 }, async () => {
    const wantsGesture = () => {
      const Browsers = window.AudioContext;
      window.AudioContext = class extends Browsers {
        get state() { return navigator.userActivation.hasBeenActive ? super.state : 'suspended'; }
      };
    };
    const { page, lines } = await h.openPlayer(browser, server.url, '', undefined, wantsGesture);
    await page.locator('#cover').waitFor({ state: 'visible', timeout: 20000 });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(lines, [], 'the player waits for the click');
    await page.locator('#cover').click();
    await waitFor(page, 'window.Module && Module._kestrune_demo_time() > 0.5', 30000);
    assert.ok(!(await page.locator('#cover').isVisible()));
    assert.ok(lines.length > 0);
    await page.keyboard.press('f');
    await waitFor(page, 'document.fullscreenElement !== null', 10000);
    await page.keyboard.press('f');
    await waitFor(page, 'document.fullscreenElement === null', 10000);
    await page.close();
  });

  test('ends on ESC and offers to play it again', { timeout: 60000 }, async () => {
    const { page, lines } = await h.openPlayer(browser, server.url);
    await waitFor(page, 'window.Module && Module.calledRun && Module._kestrune_demo_time() > 1', 30000);
    await page.keyboard.press('Escape');
    await waitFor(page, 'window.kestruneEnded === true', 10000);
    assert.equal(lines[lines.length - 1], '<eod>');
    assert.ok(await page.locator('#again').isVisible());
    await page.close();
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

// Every connection to the speakers is also fed to an analyser, so that the
// test hears what the page plays.
function listenToTheOutput() {
  const connect = AudioNode.prototype.connect;
  window.kestruneAnalysers = [];
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      const analyser = this.context.createAnalyser();
      analyser.fftSize = 4096;
      connect.call(this, analyser);
      window.kestruneAnalysers.push(analyser);
    }
    return result;
  };
  window.kestruneRms = () => {
    let loudest = 0;
    for (const analyser of window.kestruneAnalysers) {
      const samples = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(samples);
      const rms = Math.sqrt(samples.reduce((sum, x) => sum + x * x, 0) / samples.length);
      loudest = Math.max(loudest, rms);
    }
    return loudest;
  };
}

describe('the music', () => {
  test('is heard while it plays, and the demo time follows it through a pause and a seek',
    { timeout: 60000 }, async () => {
      const { page } = await h.openPlayer(browser, server.url, '', undefined, listenToTheOutput);
      const time = () => page.evaluate(() => Module._kestrune_demo_time());
      const rms = () => page.evaluate(() => window.kestruneRms());
      await waitFor(page, 'window.Module && Module.calledRun && Module._kestrune_demo_time() > 2', 30000);
      assert.ok(await rms() > 0.001, 'the music is heard');

      await page.evaluate(() => Module._kestrune_pause());
      await page.waitForTimeout(500);
      const pausedAt = await time();
      await page.waitForTimeout(1000);
      assert.equal(await time(), pausedAt, 'a paused demo stands still');
      assert.equal(await rms(), 0, 'a paused demo is silent');

      await page.evaluate(() => Module._kestrune_resume());
      await waitFor(page, `Module._kestrune_demo_time() > ${pausedAt + 0.5}`, 10000);
      assert.ok(await rms() > 0.001, 'the music is heard again');

      // The page's audio runs on its main thread, between frames: the music
      // handed on, and so the demo time, may run up to a slow frame ahead.
      const seeked = await page.evaluate(() => { Module._kestrune_seek(30); return Module._kestrune_demo_time(); });
      assert.equal(seeked, 30, 'the demo moved to 30 s');
      await page.waitForTimeout(1000);
      const later = await time();
      assert.ok(later > 30.5 && later < 32.5, `the demo went on from there (${later})`);
      await page.close();
    });
});

describe('a broken demo', () => {
  test('shows the error box\'s text in the page and ends', { timeout: 60000 }, async () => {
    const demo = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-broken-'));
    fs.mkdirSync(path.join(demo, 'data'));
    fs.writeFileSync(path.join(demo, 'data', 'demo.json'), '{ "configuration": ');
    const folder = await h.site(demo);
    const broken = await h.serve(folder);
    try {
      const { stderr } = await h.run(path.join(h.build, 'kestrune'), [demo],
        { env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '', SDL_AUDIODRIVER: 'dummy' } });
      const { page } = await h.openPlayer(browser, broken.url);
      await waitFor(page, 'window.kestruneEnded === true', 30000);
      assert.equal(await page.locator('#error-text').textContent(), stderr.trim().split('\n').pop());
      assert.ok(await page.locator('#error').isVisible());
      assert.ok(await page.locator('#ended').isVisible());
      await page.close();
    } finally {
      broken.close();
      fs.rmSync(folder, { recursive: true, force: true });
      fs.rmSync(demo, { recursive: true, force: true });
    }
  });
});

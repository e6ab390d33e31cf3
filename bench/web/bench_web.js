// bench_web: the web player of the packed showcase against the native one,
// on this machine, in one run:
// - the engine's CPU time per frame step at one time in each scene
//   (frame_step_costs natively, the page's bench mode in Chromium), as
//   web/native ratios and their median (goal: at most 1.3);
// - page open to the first frame drawn, the median of five fresh pages on
//   loopback (goal: under 1.5 s);
// - the page, the runtime and the archive gzip-compressed (goal: at most
//   1.5 MB).
// Run by `make bench-web`; needs a display for the native half. With
// KESTRUNE_BENCH_SMOKE=1 (make test-web) each figure is measured once, over
// a few steps, to see the benchmark run: such figures are not measurements.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness');

const smoke = Boolean(process.env.KESTRUNE_BENCH_SMOKE) && process.env.KESTRUNE_BENCH_SMOKE !== '0';
const times = [4, 11, 19, 27, 35, 41, 45];
const steps = smoke ? 5 : 60;
const opens = smoke ? 1 : 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function nativeCosts() {
  const { stdout } = await h.run(path.join(h.build, 'bench-web', 'frame_step_costs'), times.map(String));
  const costs = [];
  for (const line of stdout.split('\n')) {
    const found = /^frame step at ([0-9.]+) s: ([0-9.e+-]+) ms/.exec(line);
    if (found) costs.push(Number(found[2]));
  }
  if (costs.length !== times.length) throw new Error(`frame_step_costs printed:\n${stdout}`);
  return costs;
}

async function webCosts(browser, url) {
  const { page } = await h.openPlayer(browser, url, `?bench=${steps},${times.join(',')}`);
  await page.waitForFunction('Array.isArray(window.kestruneBench)', null, { timeout: 120000 });
  const costs = await page.evaluate(() => window.kestruneBench);
  await page.close();
  return costs;
}

async function firstFrame(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const opened = Date.now();
  await page.goto(`${url}index.html`);
  await page.waitForFunction('window.kestruneFirstFrame === true', null, { timeout: 30000, polling: 'raf' });
  const seconds = (Date.now() - opened) / 1000;
  await page.close();
  return seconds;
}

(async () => {
  const showcase = path.join(h.root, 'examples', 'showcase');
  const site = await h.site(showcase);
  const server = await h.serve(site);
  const browser = await h.launch();
  try {
    const native = await nativeCosts();
    const web = await webCosts(browser, server.url);
    const ratios = times.map((t, i) => web[i] / native[i]);
    times.forEach((t, i) => {
      console.log(`frame step at ${t} s: web ${web[i].toFixed(3)} ms, native ${native[i].toFixed(3)} ms, ratio ${ratios[i].toFixed(2)}`);
    });
    console.log(`frame step web/native, median over the scenes: ${median(ratios).toFixed(2)} (goal <= 1.3)`);

    const seconds = [];
    for (let i = 0; i < opens; ++i) seconds.push(await firstFrame(browser, server.url));
    console.log(`page open to first frame: ${median(seconds).toFixed(2)} s, median of ${opens} (goal < 1.5 s)`);

    let total = 0;
    for (const file of ['index.html', 'web_page.js', 'kestrune.js', 'kestrune.wasm', 'demo.dat']) {
      const size = zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;
      total += size;
      console.log(`${file}: ${size} bytes gzip-compressed`);
    }
    console.log(`page, runtime and archive: ${(total / 1e6).toFixed(2)} MB gzip-compressed (goal <= 1.5 MB)`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(site, { recursive: true, force: true });
  }
})().catch((problem) => {
  console.error(`bench_web: ${problem.message}`);
  process.exit(1);
});

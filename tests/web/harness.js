// What the web tests share: a static server on 127.0.0.1 for a folder,
// Debian's headless Chromium driven by playwright-core, the native programs
// of the Linux build, and image comparison through ImageMagick.
'use strict';

const { execFile, spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const build = path.resolve(process.env.KESTRUNE_BUILD || 'build');
const webBuild = path.resolve(process.env.KESTRUNE_WEB_BUILD || 'build-web');
const root = path.resolve(__dirname, '..', '..');
const chromiumPath = process.env.KESTRUNE_CHROMIUM || '/usr/bin/chromium-headless-shell';

const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.dat': 'application/octet-stream',
};

// Serves `folder` until close(); no special headers, as any static host.
function serve(folder) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
      const file = path.join(folder, path.normalize(name));
      if (!file.startsWith(folder)) { response.writeHead(403); response.end(); return; }
      fs.readFile(file, (problem, data) => {
        if (problem) { response.writeHead(404); response.end(); return; }
        response.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream' });
        response.end(data);
      });
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

async function launch() {
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required'],
  });
}

// A page of the player, with every console line kept in order.
async function openPlayer(browser, siteUrl, query = '', viewport = { width: 1280, height: 720 }, init) {
  const page = await browser.newPage({ viewport });
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  if (init) await page.addInitScript(init);
  await page.goto(`${siteUrl}index.html${query}`);
  return { page, lines };
}

// A folder with the runtime and `demo` packed as its demo.dat.
function site(demoFolder) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-web-'));
  for (const file of ['index.html', 'web_page.js', 'kestrune.js', 'kestrune.wasm']) {
    fs.copyFileSync(path.join(webBuild, 'web', file), path.join(folder, file));
  }
  return run(path.join(build, 'kestrune-pack'), ['create', path.join(folder, 'demo.dat'), demoFolder])
    .then(() => folder);
}

function run(program, args, options = {}) {
  return new Promise((resolve, reject) => {
    execFile(program, args, { maxBuffer: 64 << 20, ...options }, (problem, stdout, stderr) => {
      if (problem) reject(new Error(`${program} ${args.join(' ')}: ${problem.message}\n${stderr}`));
      else resolve({ stdout, stderr });
    });
  });
}

// The native player on `demoFolder`, its standard output as lines.
function playNative(demoFolder) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(build, 'kestrune'), [demoFolder], {
      env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('error', reject);
    child.on('close', () => resolve(out.split('\n').filter((line) => line.length > 0)));
  });
}

// Lines as both players print them, without the times that differ between
// two runs: the frame times, and what scripts print of values at them.
function withoutTimes(lines) {
  return lines.map((line) => line.replace(/ at time: [0-9.e+-]+$/, ' at time: T')
    .replace(/^(Scripting Engine: .*?)[0-9]+\.[0-9]+/, '$1N').trimEnd());
}

// The native capture's frame at `seconds`, as a PNG file in `folder`.
async function nativeFrame(demoFolder, seconds, folder) {
  const frames = fs.mkdtempSync(path.join(folder, 'native-'));
  await run(path.join(build, 'kestrune'), ['capture', demoFolder, '-o', path.join(frames, '%d.png'),
    '--fps', '1', '--from', String(seconds), '--to', String(seconds + 0.5)],
  { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const [frame] = fs.readdirSync(frames).filter((name) => name.endsWith('.png'));
  return path.join(frames, frame);
}

// ImageMagick's PSNR of two images in dB (Infinity when equal).
async function psnr(a, b) {
  const result = await new Promise((resolve) => {
    execFile('compare', ['-metric', 'PSNR', a, b, 'null:'], (problem, stdout, stderr) => resolve(stderr));
  });
  const value = result.trim().split(/\s+/)[0];
  return value === 'inf' ? Infinity : Number(value);
}

module.exports = {
  build, webBuild, root, serve, launch, openPlayer, site, run, playNative, withoutTimes,
  nativeFrame, psnr,
};

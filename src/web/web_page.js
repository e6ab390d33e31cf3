// The page around the web player: it fetches demo.dat (beside the page, or
// ?demo=URL), puts it where the player looks, starts the player once audio
// may play, and shows what the player asks it to show.
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const logPanel = document.getElementById('log');
  const errors = [];
  let errorShown = false;

  function log(text) {
    if (!logPanel.hidden) logPanel.textContent += text + '\n';
  }

  function showNextError() {
    if (errorShown || errors.length === 0) return;
    errorShown = true;
    document.getElementById('error-text').textContent = errors.shift();
    document.getElementById('error').hidden = false;
    document.getElementById('error-ok').focus();
  }

  document.getElementById('error-ok').addEventListener('click', () => {
    document.getElementById('error').hidden = true;
    errorShown = false;
    showNextError();
  });
  document.getElementById('again').addEventListener('click', () => location.reload());

  document.addEventListener('keydown', (event) => {
    if (event.key !== 'f' && event.key !== 'F') return;
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });

  window.Module = {
    canvas: document.getElementById('canvas'),
    noInitialRun: true,
    print: (text) => { console.log(text); log(text); },
    printErr: (text) => { console.error(text); log(text); },
    kestrune: {
      // Called by the player: the same texts as the native error box.
      errorBox: (text) => { errors.push(text); showNextError(); },
      ended: () => {
        document.getElementById('ended').hidden = false;
        window.kestruneEnded = true;
      },
      firstFrame: () => { window.kestruneFirstFrame = true; },
      stillDrawn: () => { window.kestruneStillDrawn = true; },
      benchDone: (medians) => { window.kestruneBench = JSON.parse(medians); },
    },
  };
  if (query.has('log')) logPanel.hidden = false;

  // Browsers start audio only after a gesture on most pages; the cover
  // asks for one only when this browser wants it.
  function audioNeedsGesture() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    const probe = new Context();
    const suspended = probe.state === 'suspended';
    probe.close();
    return suspended;
  }

  function whenAllowedToPlay() {
    if (!audioNeedsGesture()) return Promise.resolve();
    const cover = document.getElementById('cover');
    cover.hidden = false;
    return new Promise((resolve) => {
      cover.addEventListener('click', () => { cover.hidden = true; resolve(); }, { once: true });
    });
  }

  const demoUrl = query.get('demo') || 'demo.dat';
  const download = fetch(demoUrl).then((response) => {
    if (!response.ok) throw new Error(demoUrl + ': ' + response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  });
  const runtime = new Promise((resolve) => { Module.onRuntimeInitialized = resolve; });

  Promise.all([download, runtime, whenAllowedToPlay()]).then(([bytes]) => {
    FS.mkdir('/demo');
    FS.writeFile('/demo/demo.dat', new Uint8Array(bytes));
    const args = [];
    if (query.has('still')) args.push('--still', query.get('still'));
    if (query.has('bench')) args.push('--bench', ...query.get('bench').split(','));
    document.getElementById('canvas').focus();
    callMain(args);
  }).catch((problem) => {
    Module.kestrune.errorBox(String(problem.message || problem));
    Module.kestrune.ended();
  });
})();

// The page around the program: loads its files, starts it on a click or a key, shows its
// pictures, plays its speaker, hands it the keyboard and the gamepad, holds it while out of
// sight, keeps its files (kelvox_store.js) and the site offline. The program calls the Module.kelvox* functions from
// src/platform/web/page.cpp; the touch controls (kelvox_touch.js) use window.kelvoxPage.
'use strict';

(function () {
  // The folder the program runs in; the browser's storage keeps its files across reloads.
  const SAVE_DIR = '/kelvox';
  const SHAPE_FILES = ['kelvox.ega', 'kelvox.cga'];
  // What web_key_down answers (web::KeyUse).
  const KEY_GAME = 0;
  const KEY_FULLSCREEN = 1;
  // The audio clock is followed a sixteenth of its error at a time, and taken afresh when it is
  // further off than this (a suspended output, a held-up page).
  const AUDIO_CLOCK_GAIN = 1 / 16;
  const AUDIO_CLOCK_RESET_S = 0.05;
  // The output is suspended once the last samples handed over have played, and resumed by the
  // next sound: a running output costs processor time even when silent, and a game's tick clicks
  // once. They have played when the output's clock has passed them and its latency (as the
  // browser reports it) and this spare have gone by; a browser that reports no latency has it
  // suspended this long after the last samples were handed over (the lead and a device's
  // latency within it).
  const AUDIO_IDLE_SPARE_MS = 30;
  const AUDIO_IDLE_MS = 150;
  // A gamepad's stick further out than this, or a button down, hides the touch controls.
  const GAMEPAD_USED = 0.5;
  // A held replay's program looks at its clock this often.
  const HELD_SLEEP_MS = 100;
  // The recordings and the replay (kelvox_recording.js): a replay's files are in memory only.
  const recording = window.kelvoxRecording;

  const address = location.search.slice(1).split('&').filter((w) => w !== '');
  const words = address.map(decodeURIComponent);
  // ?test: the page's test hook, window.kelvoxTest; not a word for the program.
  const testing = words.includes('test');
  // ?run-hidden: the program goes on while the page is out of sight.
  const runHidden = words.includes('run-hidden');
  const programWords = words.filter((w) => w !== 'test' && w !== 'run-hidden' && !recording.pageWord(w));

  const canvas = document.getElementById('screen');
  const notice = document.getElementById('notice');
  const filesNotice = document.getElementById('files-notice');
  const fullscreenButton = document.getElementById('fullscreen');
  const view = canvas.getContext('2d', { alpha: false });

  let phase = 'loading'; // then 'ready', 'starting', 'running', 'ended'
  let pictureWanted = false;
  let canvasCleared = true; // by a new size or a lost context: the next picture is drawn whole
  let frameSize = [0, 0];
  let wakeProgram = null;
  let audio = null;
  let gamepads = 0;
  let gamepadUsed = false; // a button down or the stick pushed at the last look
  let samplesSent = 0;
  let persistAsked = false;
  let replayBytes = null; // the recording to replay, once loaded
  // The program's clock and its rate against the page's: a replay's bar changes both.
  let clock = { now: () => performance.now(), rate: () => 1 };
  const timing = { ready: null, started: null, firstPicture: null, lastPicture: null, pictures: 0 };

  function tell(text) {
    notice.textContent = text;
    notice.hidden = text === '';
  }

  function wake() {
    if (wakeProgram) {
      wakeProgram();
    }
  }

  // --- files ---------------------------------------------------------------------------------

  // Once the player has something saved, the browser is asked not to evict the site's storage
  // when it runs short; asked once a visit (a browser answers a second time as it did the first).
  function askToKeepFiles() {
    if (!persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().catch(() => {});
    }
  }

  function tellFiles(text) {
    filesNotice.textContent = text;
    filesNotice.hidden = text === '';
  }

  // The saved files from the browser's storage (kelvox_store.js), the shape files from the site.
  function loadFiles() {
    const FS = Module.FS;
    Module.addRunDependency('kelvox-files');
    const replay = recording.replayBytes();
    const shapes = Promise.all(SHAPE_FILES.map((name) => fetch(name).then((response) => {
      if (!response.ok) {
        throw new Error(name + ': ' + response.status);
      }
      return response.arrayBuffer();
    })));
    // A replay runs on its own starting files in memory: the stored ones are never opened.
    if (replay) {
      FS.mkdir(SAVE_DIR);
    }
    const saved = replay ||
      window.kelvoxStore.load(FS, SAVE_DIR, { show: tellFiles, firstKept: askToKeepFiles });
    Promise.all([shapes, saved]).then(([buffers, replayed]) => {
      SHAPE_FILES.forEach((name, i) => FS.writeFile(SAVE_DIR + '/' + name, new Uint8Array(buffers[i])));
      FS.chdir(SAVE_DIR);
      if (replay) {
        replayBytes = replayed;
      }
      Module.removeRunDependency('kelvox-files');
    }).catch((error) => {
      tell(error.notice || 'The game\'s files could not be loaded.');
      console.error(error);
    });
  }

  // --- picture -------------------------------------------------------------------------------

  // The canvas has the display's own pixels; the program draws the picture into them as the
  // window's scaler does, and only the rectangles that changed are handed over.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(canvas.clientWidth * ratio);
    const height = Math.round(canvas.clientHeight * ratio);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      canvasCleared = true;
    }
  }

  // A new size or layout: the picture again at the next animation frame.
  function present() {
    fitCanvas();
    if (canvasCleared && phase === 'running') {
      Module.kelvoxPictureChanged();
    }
  }

  function drawPicture() {
    pictureWanted = false;
    fitCanvas();
    if (phase !== 'running' || canvas.width === 0 || canvas.height === 0) {
      return;
    }
    const taken = Module._web_take_picture(canvas.width, canvas.height, canvasCleared ? 1 : 0) >> 2;
    if (taken === 0) {
      return;
    }
    const [pixels, width, height, frameWidth, frameHeight, spans] = Module.HEAP32.subarray(taken, taken + 6);
    canvasCleared = false;
    frameSize = [frameWidth, frameHeight];
    if (spans === 0) {
      return;
    }
    const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4);
    const image = new ImageData(bytes, width, height);
    const rects = Module.HEAP32.subarray(taken + 6, taken + 6 + 4 * spans);
    for (let i = 0; i < rects.length; i += 4) {
      view.putImageData(image, 0, 0, rects[i + 2], rects[i], rects[i + 3], rects[i + 1]);
    }
    timing.pictures++;
    timing.lastPicture = performance.now();
    if (timing.firstPicture === null) {
      timing.firstPicture = timing.lastPicture;
    }
  }

  canvas.addEventListener('contextrestored', () => {
    canvasCleared = true;
    present();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // --- sound ---------------------------------------------------------------------------------

  // Made in the click or key that starts the program, as browsers let audio start only there.
  function startAudio() {
    let context;
    try {
      context = new AudioContext({ latencyHint: 'interactive' });
    } catch (error) {
      console.warn('No sound:', error);
      return Promise.resolve();
    }
    context.resume();
    return context.audioWorklet.addModule('speaker_worklet.js').then(() => {
      const node = new AudioWorkletNode(context, 'kelvox-speaker',
        { numberOfInputs: 0, outputChannelCount: [1] });
      node.connect(context.destination);
      audio = {
        context, node, anchorMs: performance.now(), anchorFrame: 0, idleTimer: 0,
        resuming: false, resumes: 0, lastWantedMs: 0, endFrame: 0,
      };
      audio.anchorFrame = context.currentTime * context.sampleRate;
    }).catch((error) => console.warn('No sound:', error));
  }

  function audioRate() {
    return audio && audio.context.state !== 'closed' ? audio.context.sampleRate : 0;
  }

  // The output's clock moves in steps of whole render quanta; the page's clock smooths it. A
  // suspended output's clock stands still: asking for it means sound is on its way, so the output
  // is resumed, and samples made meanwhile keep their lead from where its clock stood.
  function audioFrameNow() {
    if (audio.context.state === 'suspended' && !audio.resuming) {
      audio.resuming = true;
      audio.resumes++;
      audio.context.resume().finally(() => { audio.resuming = false; });
      keepAudioAwake();
    }
    const rate = audio.context.sampleRate;
    const now = performance.now();
    const actual = audio.context.currentTime * rate;
    const predicted = audio.anchorFrame + (now - audio.anchorMs) * rate / 1000;
    const error = actual - predicted;
    audio.anchorMs = now;
    if (audio.context.state !== 'running' || Math.abs(error) > AUDIO_CLOCK_RESET_S * rate) {
      audio.anchorFrame = actual;
    } else {
      audio.anchorFrame = predicted + error * AUDIO_CLOCK_GAIN;
    }
    return audio.anchorFrame;
  }

  function audioSamples(samples, firstFrame) {
    const copy = samples.slice();
    samplesSent += copy.length;
    audio.node.port.postMessage({ first: firstFrame, samples: copy }, [copy.buffer]);
    audio.endFrame = Math.max(audio.endFrame, firstFrame + copy.length);
    keepAudioAwake();
  }

  function idleMs() {
    const latency = audio.context.outputLatency;
    if (!(latency > 0)) {
      return AUDIO_IDLE_MS;
    }
    const ahead = Math.max(0, audio.endFrame / audio.context.sampleRate - audio.context.currentTime);
    return (ahead + (audio.context.baseLatency || 0) + latency) * 1000 + AUDIO_IDLE_SPARE_MS;
  }

  // Sound wanted while a suspend was under way wakes the output again once it is done.
  function keepAudioAwake() {
    audio.lastWantedMs = performance.now();
    clearTimeout(audio.idleTimer);
    audio.idleTimer = setTimeout(() => {
      const asked = performance.now();
      audio.context.suspend().then(() => {
        if (audio.lastWantedMs > asked) {
          audioFrameNow();
        }
      });
    }, idleMs());
  }

  // --- gamepad -------------------------------------------------------------------------------

  function readGamepad(axes, buttons) {
    if (gamepads === 0 || !navigator.getGamepads) {
      return 0;
    }
    const pad = Array.from(navigator.getGamepads()).find((p) => p && p.connected);
    if (!pad) {
      return 0;
    }
    axes[0] = pad.axes.length > 0 ? pad.axes[0] : 0;
    axes[1] = pad.axes.length > 1 ? pad.axes[1] : 0;
    buttons[0] = pad.buttons.length > 0 && pad.buttons[0].pressed ? 1 : 0;
    buttons[1] = pad.buttons.length > 1 && pad.buttons[1].pressed ? 1 : 0;
    const used = buttons[0] || buttons[1] ||
      Math.abs(axes[0]) > GAMEPAD_USED || Math.abs(axes[1]) > GAMEPAD_USED;
    if (used && !gamepadUsed && window.kelvoxPage.onOtherInput) {
      window.kelvoxPage.onOtherInput();
    }
    gamepadUsed = used;
    return 1;
  }

  window.addEventListener('gamepadconnected', () => { gamepads++; wake(); });
  window.addEventListener('gamepaddisconnected', () => { gamepads = Math.max(0, gamepads - 1); wake(); });

  // --- starting and ending -------------------------------------------------------------------

  function ready() {
    phase = 'ready';
    timing.ready = performance.now();
    if (testing) {
      Module._web_watch_games();
    }
    if (replayBytes) {
      if (recording.startReplay(replayBytes)) {
        start();
      } else {
        phase = 'failed';
      }
      return;
    }
    tell(window.kelvoxPage.invite + ' to play');
  }

  function start() {
    phase = 'starting';
    tell('');
    timing.started = performance.now();
    // A replay is silent: its clock need not keep to the audio output's.
    (replayBytes ? Promise.resolve() : startAudio()).then(() => {
      phase = 'running';
      if (!replayBytes) {
        recording.watchGames();
      }
      Module.callMain(programWords);
    });
  }

  function gesture() {
    if (phase === 'ready') {
      start();
    } else if (phase === 'ended') {
      location.reload();
    }
  }

  notice.addEventListener('click', gesture);
  canvas.addEventListener('click', gesture);
  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur();
    toggleFullscreen();
  });
  window.addEventListener('resize', present);

  // --- keyboard ------------------------------------------------------------------------------

  // KeyboardEvent.code as a C string, in one buffer for every event. (ccall would hand back a
  // promise while the program sleeps.)
  const KEY_CODE_BYTES = 64;
  let keyCodeBuffer = 0;
  function keyCode(code) {
    if (keyCodeBuffer === 0) {
      keyCodeBuffer = Module._malloc(KEY_CODE_BYTES);
    }
    Module.stringToUTF8(code, keyCodeBuffer, KEY_CODE_BYTES);
    return keyCodeBuffer;
  }

  // A key-down as the program takes it, from the keyboard or from the touch controls: code is
  // KeyboardEvent.code, key KeyboardEvent.key. Answers what web_key_down says (web::KeyUse).
  function keyDown(code, key, repeat) {
    const typed = Array.from(key).length === 1 ? key.codePointAt(0) : 0;
    const use = Module._web_key_down(keyCode(code), typed, repeat ? 1 : 0);
    wake();
    return use;
  }

  function keyUp(code) {
    Module._web_key_up(keyCode(code));
    wake();
  }

  window.addEventListener('keydown', (event) => {
    if (recording.takesKey(event)) {
      return;
    }
    if (phase !== 'running') {
      if (phase === 'ready' || phase === 'ended') {
        event.preventDefault();
        gesture();
      }
      return;
    }
    const use = keyDown(event.code, event.key, event.repeat);
    if (use === KEY_FULLSCREEN) {
      event.preventDefault();
      if (!event.repeat) {
        toggleFullscreen();
      }
    } else if (use === KEY_GAME) {
      event.preventDefault();
    }
  });

  window.addEventListener('keyup', (event) => {
    if (phase === 'running' && !recording.takesKey(event)) {
      keyUp(event.code);
      event.preventDefault();
    }
  });

  // Keys let go while the page was not looking are not held any more; a change to or from full
  // screen can swallow the key-ups of the keys that made it (Alt).
  function keysLost() {
    if (phase === 'running') {
      Module._web_focus_lost();
      wake();
    }
  }
  document.addEventListener('fullscreenchange', keysLost);

  // --- out of sight ----------------------------------------------------------------------------

  // A hidden tab or a window left for another holds the emulated PC where it stands (the program
  // asks Module.kelvoxAway at each wait) and lets the sound's output rest; shown again, it goes on.
  let blurred = false;
  const away = () => !runHidden && (blurred || document.visibilityState === 'hidden');

  function sightChanged() {
    if (away() && audio) {
      audio.context.suspend();
    }
    keysLost();
    wake();
  }
  window.addEventListener('blur', () => { blurred = true; sightChanged(); });
  window.addEventListener('focus', () => { blurred = false; sightChanged(); });
  document.addEventListener('visibilitychange', sightChanged);

  // --- offline ---------------------------------------------------------------------------------

  // The service worker keeps one version of the site's files and serves them with or without a
  // network. A new version, once fetched, takes over only before the program has started (at a
  // load or a reload), so a game never runs on a mix of two versions.
  function keepSiteOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') {
      return;
    }
    const workers = navigator.serviceWorker;
    const hadWorker = workers.controller !== null;
    const notStarted = () => phase === 'loading' || phase === 'ready';
    workers.addEventListener('controllerchange', () => {
      if (hadWorker && notStarted()) {
        location.reload();
      }
    });
    workers.register('service_worker.js').then((registration) => {
      const takeNew = () => {
        if (registration.waiting && hadWorker && notStarted()) {
          registration.waiting.postMessage('take-over');
        }
      };
      // The browser looks for a new version as the page loads, maybe before this.
      const watch = (worker) => worker && worker.addEventListener('statechange', takeNew);
      takeNew();
      watch(registration.installing);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }).catch((error) => console.warn('The site cannot be kept for offline play:', error));
  }

  keepSiteOffline();

  // --- the program's side ----------------------------------------------------------------------

  window.Module = {
    noInitialRun: true,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [loadFiles],
    onRuntimeInitialized: ready,
    kelvoxNow: () => clock.now(),
    // Resolves with 1 when input ended the sleep early.
    kelvoxSleep: (ms) => new Promise((resolve) => {
      // Out of sight the program looks in the page's own time, whatever a replay's speed.
      const rate = away() ? 1 : clock.rate();
      // Whole milliseconds up: the browser's timers drop the fraction and would end the sleep
      // before its time, and a second sleep for what is left waits a timer's 4 ms and more.
      const timer = setTimeout(() => done(0), rate > 0 ? Math.ceil(ms / rate) : HELD_SLEEP_MS);
      function done(early) {
        clearTimeout(timer);
        wakeProgram = null;
        resolve(early);
      }
      wakeProgram = () => done(1);
    }),
    kelvoxPictureChanged: () => {
      if (!pictureWanted) {
        pictureWanted = true;
        requestAnimationFrame(drawPicture);
      }
    },
    kelvoxAudioRate: audioRate,
    kelvoxAudioFrameNow: audioFrameNow,
    kelvoxAudioSamples: audioSamples,
    kelvoxReadGamepad: readGamepad,
    kelvoxAway: () => (away() ? 1 : 0),
    kelvoxStoreFetchLocked: (path) => window.kelvoxStore.fetchLocked(path),
    kelvoxStoreKeepUnlock: (path, changed) => window.kelvoxStore.keepUnlock(path, changed),
    kelvoxProgramEnded: (status) => {
      phase = 'ended';
      tell(recording.endedNotice(status) ||
        'Kelvox has ended. ' + window.kelvoxPage.invite + ' to play again.');
    },
  };

  // What the touch controls use: the keyboard's own path into the program.
  window.kelvoxPage = {
    running: () => phase === 'running',
    keyDown,
    keyUp,
    textScreen: () => Module.UTF8ToString(Module._web_text_screen()),
    layoutChanged: present,
    invite: 'Click or press a key', // what starts the program, as the notice says it
    onOtherInput: null, // set by the controls: a gamepad's button or stick was pushed
    tell,
    setClock: (replayClock) => { clock = replayClock; },
  };

  if (testing) {
    window.kelvoxTest = {
      phase: () => phase,
      game: () => JSON.parse(Module.UTF8ToString(Module._web_game_state())),
      text: window.kelvoxPage.textScreen,
      attribute: (col, row) => Module._web_text_attribute(col, row),
      writeFile: (name, bytes) => {
        Module.FS.writeFile(SAVE_DIR + '/' + name, Uint8Array.from(bytes));
        return window.kelvoxStore.keepNow(name);
      },
      readFile: (name) => Array.from(Module.FS.readFile(SAVE_DIR + '/' + name)),
      hasFile: (name) => Module.FS.analyzePath(SAVE_DIR + '/' + name).exists,
      savesDone: window.kelvoxStore.kept,
      saving: window.kelvoxStore.busy,
      away: () => away(),
      audio: () => (audio ? {
        state: audio.context.state,
        samplesSent,
        resumes: audio.resumes,
        rate: audio.context.sampleRate,
        baseLatency: audio.context.baseLatency,
        outputLatency: audio.context.outputLatency,
      } : null),
      timing: () => Object.assign({}, timing),
      frameSize: () => frameSize,
      joystick: () => {
        const at = Module._web_joystick() >> 2;
        const [connected, x, y, button1, button2] = Module.HEAP32.subarray(at, at + 5);
        return { connected, x, y, button1, button2 };
      },
    };
  }
}());

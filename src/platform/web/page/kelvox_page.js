// The page around the program: loads its files, starts it on a click or a key, shows its
// pictures, plays its speaker, hands it the keyboard and the gamepad, keeps its files in
// IndexedDB and the site offline. The program calls the Module.kelvox* functions from
// src/platform/web/page.cpp; the touch controls (kelvox_touch.js) use window.kelvoxPage.
'use strict';

(function () {
  // The folder the program runs in; IndexedDB keeps it across reloads and closed tabs.
  const SAVE_DIR = '/kelvox';
  const SHAPE_FILES = ['kelvox.ega', 'kelvox.cga'];
  // What web_key_down answers (web::KeyUse).
  const KEY_GAME = 0;
  const KEY_FULLSCREEN = 1;
  // The audio clock is followed a sixteenth of its error at a time, and taken afresh when it is
  // further off than this (a suspended output, a held-up page).
  const AUDIO_CLOCK_GAIN = 1 / 16;
  const AUDIO_CLOCK_RESET_S = 0.05;
  // The output is suspended after this long without a sample to play, and resumed by the next:
  // a running output costs processor time even when silent.
  const AUDIO_IDLE_MS = 2000;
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
  const programWords = words.filter((w) => w !== 'test' && !recording.pageWord(w));

  const canvas = document.getElementById('screen');
  const notice = document.getElementById('notice');
  const fullscreenButton = document.getElementById('fullscreen');
  const view = canvas.getContext('2d', { alpha: false });
  const frameCanvas = document.createElement('canvas');
  const frameContext = frameCanvas.getContext('2d');
  const sharpCanvas = document.createElement('canvas');
  const sharpContext = sharpCanvas.getContext('2d');

  let phase = 'loading'; // then 'ready', 'starting', 'running', 'ended'
  let pictureWanted = false;
  let hasPicture = false;
  let wakeProgram = null;
  let audio = null;
  let gamepads = 0;
  let gamepadUsed = false; // a button down or the stick pushed at the last look
  let saving = false;
  let saveAgain = false;
  let savesDone = 0;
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

  // One syncfs at a time, begun once the program sleeps: a save's writes and rename are all done
  // by then.
  function saveFiles() {
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    setTimeout(() => Module.FS.syncfs(false, (error) => {
      saving = false;
      if (error) {
        console.error('Kelvox could not keep its files:', error);
      }
      savesDone++;
      if (saveAgain) {
        saveAgain = false;
        saveFiles();
      }
    }), 0);
  }

  function inSaveDir(FS, name) {
    const full = String(name).startsWith('/') ? String(name) : FS.cwd() + '/' + name;
    return full.startsWith(SAVE_DIR + '/');
  }

  // Every file the program writes in its folder goes to IndexedDB as soon as it is closed or
  // renamed.
  function writeThrough(FS) {
    const close = FS.close;
    FS.close = (stream) => {
      const wrote = (stream.flags & 3) !== 0 && inSaveDir(FS, stream.path);
      const result = close(stream);
      if (wrote) {
        saveFiles();
        askToKeepFiles();
      }
      return result;
    };
    const rename = FS.rename;
    FS.rename = (from, to) => {
      const result = rename(from, to);
      if (inSaveDir(FS, to)) {
        saveFiles();
        askToKeepFiles();
      }
      return result;
    };
  }

  // Once the player has something saved, the browser is asked not to evict the site's storage
  // when it runs short; asked once a visit (a browser answers a second time as it did the first).
  function askToKeepFiles() {
    if (!persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().catch(() => {});
    }
  }

  function loadFiles() {
    const FS = Module.FS;
    Module.addRunDependency('kelvox-files');
    FS.mkdir(SAVE_DIR);
    const replay = recording.replayBytes();
    if (!replay) {
      FS.mount(Module.IDBFS, {}, SAVE_DIR);
    }
    const shapes = Promise.all(SHAPE_FILES.map((name) => fetch(name).then((response) => {
      if (!response.ok) {
        throw new Error(name + ': ' + response.status);
      }
      return response.arrayBuffer();
    })));
    const saved = replay || new Promise((resolve, reject) => {
      FS.syncfs(true, (error) => (error ? reject(error) : resolve()));
    });
    Promise.all([shapes, saved]).then(([buffers, replayed]) => {
      SHAPE_FILES.forEach((name, i) => FS.writeFile(SAVE_DIR + '/' + name, new Uint8Array(buffers[i])));
      FS.chdir(SAVE_DIR);
      if (replay) {
        replayBytes = replayed;
      } else {
        writeThrough(FS);
      }
      Module.removeRunDependency('kelvox-files');
    }).catch((error) => {
      tell(error.notice || 'The game\'s files could not be loaded.');
      console.error(error);
    });
  }

  // --- picture -------------------------------------------------------------------------------

  // Whole-multiple enlargement first, sharp; only the last step to the 4:3 picture blends, and
  // only where the size is not a whole multiple.
  function present() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(canvas.clientWidth * ratio);
    const height = Math.round(canvas.clientHeight * ratio);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    view.fillStyle = '#000';
    view.fillRect(0, 0, width, height);
    if (!hasPicture) {
      return;
    }
    const fw = frameCanvas.width;
    const fh = frameCanvas.height;
    const at = Module._web_layout(width, height, fw, fh) >> 2;
    const [x, y, w, h, sharpW, sharpH] = Module.HEAP32.subarray(at, at + 6);
    if (sharpW === w && sharpH === h) {
      view.imageSmoothingEnabled = false;
      view.drawImage(frameCanvas, x, y, w, h);
    } else if (sharpW === fw && sharpH === fh) {
      view.imageSmoothingEnabled = true;
      view.imageSmoothingQuality = 'low';
      view.drawImage(frameCanvas, x, y, w, h);
    } else {
      if (sharpCanvas.width !== sharpW || sharpCanvas.height !== sharpH) {
        sharpCanvas.width = sharpW;
        sharpCanvas.height = sharpH;
      }
      sharpContext.imageSmoothingEnabled = false;
      sharpContext.drawImage(frameCanvas, 0, 0, sharpW, sharpH);
      view.imageSmoothingEnabled = true;
      view.imageSmoothingQuality = 'low';
      view.drawImage(sharpCanvas, x, y, w, h);
    }
  }

  function drawPicture() {
    pictureWanted = false;
    const taken = Module._web_take_picture() >> 2;
    if (taken === 0) {
      return;
    }
    const [pixels, width, height] = Module.HEAP32.subarray(taken, taken + 3);
    if (frameCanvas.width !== width || frameCanvas.height !== height) {
      frameCanvas.width = width;
      frameCanvas.height = height;
    }
    const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4);
    frameContext.putImageData(new ImageData(bytes, width, height), 0, 0);
    hasPicture = true;
    present();
    timing.pictures++;
    timing.lastPicture = performance.now();
    if (timing.firstPicture === null) {
      timing.firstPicture = timing.lastPicture;
    }
  }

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
      audio = { context, node, anchorMs: performance.now(), anchorFrame: 0, idleTimer: 0 };
      audio.anchorFrame = context.currentTime * context.sampleRate;
    }).catch((error) => console.warn('No sound:', error));
  }

  function audioRate() {
    return audio && audio.context.state !== 'closed' ? audio.context.sampleRate : 0;
  }

  // The output's clock moves in steps of whole render quanta; the page's clock smooths it. A
  // suspended output's clock stands still: asking for it means sound is on its way, so the output
  // is resumed, and samples made meanwhile play once it runs again.
  function audioFrameNow() {
    if (audio.context.state === 'suspended') {
      audio.context.resume();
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
    keepAudioAwake();
  }

  function keepAudioAwake() {
    clearTimeout(audio.idleTimer);
    audio.idleTimer = setTimeout(() => audio.context.suspend(), AUDIO_IDLE_MS);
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
  window.addEventListener('blur', keysLost);
  document.addEventListener('fullscreenchange', keysLost);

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
      const rate = clock.rate();
      const timer = setTimeout(() => done(0), rate > 0 ? ms / rate : HELD_SLEEP_MS);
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
        saveFiles();
      },
      readFile: (name) => Array.from(Module.FS.readFile(SAVE_DIR + '/' + name)),
      savesDone: () => savesDone,
      saving: () => saving || saveAgain,
      audio: () => (audio ? {
        state: audio.context.state,
        samplesSent,
        rate: audio.context.sampleRate,
        baseLatency: audio.context.baseLatency,
        outputLatency: audio.context.outputLatency,
      } : null),
      timing: () => Object.assign({}, timing),
      frameSize: () => [frameCanvas.width, frameCanvas.height],
      joystick: () => {
        const at = Module._web_joystick() >> 2;
        const [connected, x, y, button1, button2] = Module.HEAP32.subarray(at, at + 5);
        return { connected, x, y, button1, button2 };
      },
    };
  }
}());

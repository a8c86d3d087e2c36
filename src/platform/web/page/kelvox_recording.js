// The page's recordings: everything played is recorded (src/platform/web/page_recording.cpp);
// after a game the page offers the recording as a download and, when the site names a Hall of
// Fame, sends it there. ?replay=URL, or a recording dropped on the page, replays one instead, in
// real time with a bar to hold it, run it faster and start it again, on its own starting files
// in memory: the player's stored files are never read or written. Loaded before kelvox_page.js,
// which asks window.kelvoxRecording at its start, its files' loading and its keys.
'use strict';

(function () {
  // How long the page waits for the program's next look to close a recording, looking this often.
  const END_WAIT_MS = 5000;
  const END_LOOK_MS = 20;
  // A dropped recording waits here for the reload that replays it (?replay= with no address).
  const DROPPED_KEY = 'kelvoxDroppedRecording';
  const SPEEDS = [1, 2, 4, 16];
  const GAME_LOOK_MS = 500;
  const BAR_LOOK_MS = 250;
  const NAME_CHARS = 20; // what the Hall takes of a name sent with a recording

  const parts = location.search.slice(1).split('&').filter((w) => w !== '');
  const valueOf = (name) => {
    const part = parts.find((w) => w.startsWith(name + '='));
    return part === undefined ? null : decodeURIComponent(part.slice(name.length + 1));
  };
  const replayAddress = valueOf('replay');
  const hallAddress = valueOf('hall');
  const replaying = replayAddress !== null;

  const page = () => window.kelvoxPage;
  const program = () => window.Module;

  function element(tag, text, style) {
    const made = document.createElement(tag);
    made.textContent = text;
    made.style.cssText = style;
    return made;
  }

  const PANEL_STYLE = 'position: fixed; left: 8px; top: 8px; z-index: 4; display: flex; gap: 6px;' +
    'align-items: center; flex-wrap: wrap; font: 13px monospace; color: #ccc;';
  const BUTTON_STYLE = 'padding: 3px 8px; background: #222; color: #ccc; border: 1px solid #555;' +
    'font: 13px monospace; cursor: pointer;';

  // The panels' own display would override the hidden attribute's.
  function show(panel, shown) {
    panel.hidden = !shown;
    panel.style.display = shown ? 'flex' : 'none';
  }

  // --- recording -------------------------------------------------------------------------------

  // The recording as it stands, closed at the program's next look, so that its replay ends there
  // (once the program has ended, where it ended).
  let lengthAt = 0;
  function endedRecording() {
    const M = program();
    if (lengthAt === 0) {
      lengthAt = M._malloc(4);
    }
    M._web_recording_end();
    const end = performance.now() + END_WAIT_MS;
    return new Promise((resolve, reject) => {
      const look = () => {
        const at = M._web_recording_ended(lengthAt);
        if (at !== 0) {
          resolve(M.HEAPU8.slice(at, at + M.HEAP32[lengthAt >> 2]));
        } else if (performance.now() > end) {
          reject(new Error('The game does not run: its recording cannot be closed.'));
        } else {
          setTimeout(look, END_LOOK_MS);
        }
      };
      look();
    });
  }

  function fileName() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return 'kelvox-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
      two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.rec';
  }

  // The Hall named by ?hall= or by hall.json beside the page ({"url": ...}, relative to it), as
  // the address its api/ lies under; null for none.
  function findHall() {
    if (hallAddress !== null) {
      return Promise.resolve(new URL(hallAddress, location.href));
    }
    const named = new URL('hall.json', location.href);
    return fetch(named, { cache: 'no-store' })
      .then((response) => (response.ok ? response.json() : null))
      .then((hall) => (hall && typeof hall.url === 'string' ? new URL(hall.url, named) : null))
      .catch(() => null);
  }

  function sendToHall(hall, name, said) {
    const to = new URL('api/recordings', hall.href.endsWith('/') ? hall : hall.href + '/');
    if (name !== '') {
      to.searchParams.set('name', name);
    }
    said.textContent = 'Sending…';
    endedRecording()
      .then((bytes) => fetch(to, { method: 'POST', body: bytes, headers: { 'Content-Type': 'text/plain' } })
        .catch(() => { throw new Error('The Hall cannot be reached.'); }))
      .then((response) => response.json().catch(() => ({})).then((answer) => {
        said.textContent = response.ok
          ? 'Sent: the Hall replays it to check it (recording ' + answer.id + ').'
          : 'The Hall refused it: ' + (answer.reason || answer.error || response.status);
      }))
      .catch((error) => { said.textContent = error.message; });
  }

  // The links shown after a game: the download, and the Hall's when there is one.
  function makeLinks(hall) {
    const panel = element('div', '', PANEL_STYLE);
    panel.id = 'recording-links';
    show(panel, false);
    const save = element('a', 'Save this game\'s recording', 'color: #5ff;');
    save.id = 'save-recording';
    save.href = '#';
    const said = element('span', '', '');
    said.id = 'recording-answer';
    save.addEventListener('click', (event) => {
      event.preventDefault();
      endedRecording().then((bytes) => {
        const file = document.createElement('a');
        file.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
        file.download = fileName();
        file.click();
        setTimeout(() => URL.revokeObjectURL(file.href), END_WAIT_MS);
      }, (error) => { said.textContent = error.message; });
    });
    panel.append(save);
    if (hall) {
      const send = element('button', 'Send to the Hall of Fame', BUTTON_STYLE);
      send.id = 'send-recording';
      const name = element('input', '', 'font: 13px monospace; width: 14em;');
      name.id = 'hall-name';
      name.maxLength = NAME_CHARS;
      name.placeholder = 'Your name';
      // The game takes no key typed into the name.
      name.addEventListener('keydown', (event) => event.stopPropagation());
      name.addEventListener('keyup', (event) => event.stopPropagation());
      send.addEventListener('click', () => sendToHall(hall, name.value.trim(), said));
      panel.append(name, send);
    }
    panel.append(said);
    document.body.append(panel);
    return panel;
  }

  // The links show once a game has ended, until the next starts. The Hall is looked for at the
  // first game's end: a game started offline asks the network for nothing.
  function watchGames() {
    program()._web_watch_game_ends();
    let panel = null;
    let looking = false;
    setInterval(() => {
      const ended = program()._web_game_ended() !== 0;
      if (panel) {
        show(panel, ended);
      } else if (ended && !looking) {
        looking = true;
        findHall().then((hall) => { panel = makeLinks(hall); });
      }
    }, GAME_LOOK_MS);
  }

  // --- replay ----------------------------------------------------------------------------------

  // The replay's own clock: speed times the page's, or standing still while held.
  const clock = { speed: 1, held: false, startMs: 0, fromMs: performance.now() };
  function clockNow() {
    return clock.fromMs + (clock.held ? 0 : (performance.now() - clock.startMs) * clock.speed);
  }
  function setClock(speed, held) {
    clock.fromMs = clockNow();
    clock.startMs = performance.now();
    clock.speed = speed;
    clock.held = held;
  }

  function latin1(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return text;
  }

  // The recording to replay, as bytes; rejects with an Error whose notice says why.
  function replayBytes() {
    if (!replaying) {
      return null;
    }
    const failed = (notice) => Object.assign(new Error(notice), { notice });
    if (replayAddress === '') {
      const dropped = sessionStorage.getItem(DROPPED_KEY);
      return dropped === null ? Promise.reject(failed('No recording was dropped on the page.'))
        : Promise.resolve(Uint8Array.from(dropped, (ch) => ch.charCodeAt(0)));
    }
    return fetch(replayAddress).then((response) => {
      if (!response.ok) {
        throw failed('The recording ' + replayAddress + ' could not be fetched (HTTP ' +
          response.status + ').');
      }
      return response.arrayBuffer();
    }, () => {
      throw failed('The recording ' + replayAddress + ' could not be fetched.');
    }).then((buffer) => new Uint8Array(buffer));
  }

  let lastEventMs = 0;

  function minutes(ms) {
    const s = Math.floor(ms / 1000);
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  }

  function makeBar() {
    const bar = element('div', '', PANEL_STYLE + 'background: rgba(0, 0, 0, 0.6); padding: 4px;');
    bar.id = 'replay-bar';
    const time = element('span', '', 'min-width: 9em;');
    time.id = 'replay-time';
    const hold = element('button', 'Pause', BUTTON_STYLE);
    hold.id = 'replay-pause';
    hold.addEventListener('click', () => {
      setClock(clock.speed, !clock.held);
      hold.textContent = clock.held ? 'Play' : 'Pause';
    });
    bar.append(time, hold);
    SPEEDS.forEach((speed) => {
      const faster = element('button', speed + 'x', BUTTON_STYLE);
      faster.id = 'replay-' + speed + 'x';
      faster.addEventListener('click', () => {
        setClock(speed, clock.held);
        bar.querySelectorAll('[data-speed]').forEach((b) => { b.style.borderColor = '#555'; });
        faster.style.borderColor = '#ff5';
      });
      faster.dataset.speed = String(speed);
      if (speed === 1) {
        faster.style.borderColor = '#ff5';
      }
      bar.append(faster);
    });
    const again = element('button', 'Restart', BUTTON_STYLE);
    again.id = 'replay-restart';
    again.addEventListener('click', () => location.reload());
    bar.append(again);
    document.body.append(bar);
    // Written only when it changes, once a second: a text written again is laid out and painted
    // again, a frame of the browser's each time.
    setInterval(() => {
      const text = page().running() && minutes(program()._web_now_ms()) + ' / ' + minutes(lastEventMs);
      if (text && time.textContent !== text) {
        time.textContent = text;
      }
    }, BAR_LOOK_MS);
  }

  // Hands the recording to the program before it starts; false, with a notice, when it is none.
  function startReplay(bytes) {
    const M = program();
    const at = M._malloc(bytes.length + 1);
    M.HEAPU8.set(bytes, at);
    M.HEAPU8[at + bytes.length] = 0;
    const loaded = M._web_replay_load(at) !== 0;
    if (!loaded) {
      page().tell('This is no recording Kelvox can replay: ' + M.UTF8ToString(M._web_replay_error()));
      return false;
    }
    const times = latin1(bytes).match(/^at \d+/gm) || [];
    lastEventMs = times.reduce((last, line) => Math.max(last, Number(line.slice(3)) / 1e6), 0);
    page().setClock({ now: clockNow, rate: () => (clock.held ? 0 : clock.speed) });
    makeBar();
    return true;
  }

  // During a replay the player's keys are ignored but Esc, which ends it.
  function takesKey(event) {
    if (!replaying) {
      return false;
    }
    if (event.type === 'keydown' && event.code === 'Escape' && page().running()) {
      program()._web_replay_stop();
      setClock(clock.speed, false); // a held replay makes no look that could end it
    }
    event.preventDefault();
    return true;
  }

  function endedNotice(status) {
    if (!replaying) {
      return null;
    }
    return status === 0 ? 'The replay has ended.'
      : 'The replay has left its recording: the game did not go as recorded.';
  }

  // A recording dropped on the page replays after a reload, from this tab's session storage.
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file) {
      return;
    }
    file.arrayBuffer().then((buffer) => {
      sessionStorage.setItem(DROPPED_KEY, latin1(new Uint8Array(buffer)));
      const kept = parts.filter((w) => !w.startsWith('replay='));
      location.search = '?' + kept.concat(['replay=']).join('&');
    });
  });

  window.kelvoxRecording = {
    replaying: () => replaying,
    // The address's words that are the page's, not the program's.
    pageWord: (word) => word.startsWith('replay=') || word.startsWith('hall='),
    replayBytes,
    startReplay,
    takesKey,
    endedNotice,
    watchGames,
  };
}());

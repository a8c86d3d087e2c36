// The touch controls: an 8-way pad, the game's two buttons, the keys the screens ask for and the
// phone's keyboard for typing a name. Each is a key-down and a key-up on the keyboard's own path
// (window.kelvoxPage, from kelvox_page.js), so the program sees what a keyboard would give it.
'use strict';

(function () {
  const page = window.kelvoxPage;
  const body = document.body;
  const pad = document.getElementById('pad');
  const padCentre = pad.querySelector('.centre');
  const keys = document.getElementById('keys');
  const typing = document.getElementById('typing');
  const confirmBox = document.getElementById('confirm');

  // The keypad's steering digits (NumLock on) by the finger's angle from the pad's centre, in
  // eighths of a turn counterclockwise from the right.
  const DIRECTIONS = ['6', '9', '8', '7', '4', '1', '2', '3'];
  // KeyboardEvent.key of each control's key, as a keyboard gives it.
  const KEY_VALUES = {
    Escape: 'Escape', ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', Enter: 'Enter', Space: ' ',
    ShiftLeft: 'Shift', ShiftRight: 'Shift', ControlLeft: 'Control', AltLeft: 'Alt',
    Backspace: 'Backspace',
  };
  // A held key with data-repeat repeats as a keyboard's does.
  const REPEAT_DELAY_MS = 500;
  const REPEAT_EVERY_MS = 50;
  // Ctrl+Alt ends a game only at the end of a tick, which a pause or an effect makes long: they
  // are held until the text screen is written (a game draws none), a key or another control is
  // used, or this long has passed.
  const END_HOLD_MAX_MS = 15000;
  const END_LOOK_MS = 50;

  function press(code, repeat = false) {
    if (page.running()) {
      page.keyDown(code, KEY_VALUES[code] || code.slice(-1), repeat);
    }
  }

  function release(code) {
    if (page.running()) {
      page.keyUp(code);
    }
  }

  // --- shown on touch, hidden by a keyboard or a gamepad -------------------------------------

  function showControls(on) {
    if (body.classList.contains('touch') !== on) {
      body.classList.toggle('touch', on);
      page.layoutChanged();
    }
  }

  if (window.matchMedia('(pointer: coarse)').matches) {
    page.invite = 'Tap';
    showControls(true);
  }
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      showControls(true);
    }
  }, true);
  window.addEventListener('keydown', (event) => {
    endHold();
    if (event.isTrusted && event.target !== typing) {
      showControls(false);
    }
  }, true);
  page.onOtherInput = () => showControls(false);

  // --- the pad -------------------------------------------------------------------------------

  let padPointer = null;
  let padDigit = null;

  function digitAt(event) {
    const centre = padCentre.getBoundingClientRect();
    const dx = event.clientX - (centre.left + centre.width / 2);
    const dy = event.clientY - (centre.top + centre.height / 2);
    if (Math.abs(dx) < centre.width / 2 && Math.abs(dy) < centre.height / 2) {
      return null;
    }
    const eighth = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));
    return DIRECTIONS[(eighth + 8) % 8];
  }

  // One digit held at a time: sliding to another lets the last one go first.
  function steer(digit) {
    if (digit === padDigit) {
      return;
    }
    if (padDigit !== null) {
      release('Numpad' + padDigit);
    }
    padDigit = digit;
    if (digit !== null) {
      endHold();
      press('Numpad' + digit);
    }
    for (const button of pad.querySelectorAll('[data-dir]')) {
      button.classList.toggle('held', button.dataset.dir === digit);
    }
  }

  pad.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (padPointer === null) {
      padPointer = event.pointerId;
      pad.setPointerCapture(padPointer);
      steer(digitAt(event));
    }
  });
  pad.addEventListener('pointermove', (event) => {
    if (event.pointerId === padPointer) {
      steer(digitAt(event));
    }
  });
  const padLetGo = (event) => {
    if (event.pointerId === padPointer) {
      padPointer = null;
      steer(null);
    }
  };
  pad.addEventListener('pointerup', padLetGo);
  pad.addEventListener('pointercancel', padLetGo);

  // --- keys ----------------------------------------------------------------------------------

  for (const button of keys.querySelectorAll('[data-key]')) {
    const code = button.dataset.key;
    let pointer = null;
    let repeater = 0;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (pointer !== null) {
        return;
      }
      pointer = event.pointerId;
      button.setPointerCapture(pointer);
      button.classList.add('held');
      endHold();
      press(code);
      if ('repeat' in button.dataset) {
        const again = () => {
          press(code, true);
          repeater = setTimeout(again, REPEAT_EVERY_MS);
        };
        repeater = setTimeout(again, REPEAT_DELAY_MS);
      }
    });
    const letGo = (event) => {
      if (event.pointerId === pointer) {
        pointer = null;
        clearTimeout(repeater);
        button.classList.remove('held');
        release(code);
      }
    };
    button.addEventListener('pointerup', letGo);
    button.addEventListener('pointercancel', letGo);
  }

  // --- ending a game with Ctrl+Alt -----------------------------------------------------------

  let endLook = 0;

  function endHold() {
    if (endLook !== 0) {
      clearInterval(endLook);
      endLook = 0;
      release('AltLeft');
      release('ControlLeft');
    }
  }

  function endGame() {
    endHold();
    const text = page.textScreen();
    const since = performance.now();
    press('ControlLeft');
    press('AltLeft');
    endLook = setInterval(() => {
      if (page.textScreen() !== text || performance.now() - since > END_HOLD_MAX_MS) {
        endHold();
      }
    }, END_LOOK_MS);
  }

  document.getElementById('end-game').addEventListener('click', () => {
    if (page.running()) {
      confirmBox.hidden = false;
    }
  });
  document.getElementById('end-yes').addEventListener('click', () => {
    confirmBox.hidden = true;
    endGame();
  });
  document.getElementById('end-no').addEventListener('click', () => {
    confirmBox.hidden = true;
  });

  // --- the phone's keyboard ------------------------------------------------------------------

  // What the field held at its last change: each change is told to the program as the
  // Backspaces and characters that make it, so a word the phone corrects is corrected there too.
  let fieldText = [];

  function tap(code, key) {
    if (page.running()) {
      page.keyDown(code, key, false);
      page.keyUp(code);
    }
  }

  // Any typing key will do: the character itself decides the keystroke (its own US key where it
  // has one).
  function codeOf(character) {
    const base = character.normalize('NFD')[0].toUpperCase();
    if (base >= 'A' && base <= 'Z') {
      return 'Key' + base;
    }
    if (base >= '0' && base <= '9') {
      return 'Digit' + base;
    }
    return base === ' ' ? 'Space' : 'Backquote';
  }

  document.getElementById('type-name').addEventListener('click', () => {
    endHold();
    typing.value = '';
    fieldText = [];
    typing.focus();
  });

  typing.addEventListener('input', () => {
    const now = Array.from(typing.value);
    let same = 0;
    while (same < fieldText.length && same < now.length && fieldText[same] === now[same]) {
      same++;
    }
    for (let i = same; i < fieldText.length; i++) {
      tap('Backspace', 'Backspace');
    }
    now.slice(same).forEach((character) => tap(codeOf(character), character));
    fieldText = now;
  });

  // A phone's keyboard names no key position (code ''); its characters come through the field,
  // as does a Backspace while the field has text to take it from; Enter, and a Backspace in an
  // empty field, come as keys only. A keyboard's keys go on to the page's own handler.
  typing.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      setTimeout(() => typing.blur(), 0);
    }
    if (event.code !== '') {
      return;
    }
    event.stopPropagation();
    if (event.key === 'Enter' || (event.key === 'Backspace' && typing.value === '')) {
      event.preventDefault();
      tap(event.key, event.key);
    }
  });
}());

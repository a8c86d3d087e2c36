#!/usr/bin/env node
// The page on a phone in headless Chromium (touch, mobile viewport), played with real touch
// events only: a tap starts it, the title and the menu go by the on-screen keys, the pad steers
// the worm to each of the eight directions sliding from one to the next, Force and Pause hold
// Right and Left Shift, End asks first and then ends the game with Ctrl+Alt, the name is typed
// with the phone's keyboard (text through the field, Backspace and Enter as a phone sends them)
// and saved, the browser is asked to keep the files, and swipes and a double tap leave the page
// where it was.
// Landscape puts the controls either side of the picture; a hardware key or a gamepad hides them
// and the next touch brings them back.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Failure, openSite, until, pause, menuRows, optionalFile, lowTable, runTest } = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
const SHOTS_DIR = process.env.KELVOX_SHOTS_DIR || path.join(os.tmpdir(), 'kelvox-page-shots');
const TABLE_FILE = 'kelvox.t40';
const PORTRAIT = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const LANDSCAPE = { ...PORTRAIT, width: 844, height: 390 };
// The keypad digits and where each sends the worm (dx, dy; rows count downwards). In this order
// no turn goes back on the worm's own trail; the long way up keeps the rest clear of it.
const STEERING = [
  { digit: '1', dx: -1, dy: 1 }, { digit: '4', dx: -1, dy: 0 }, { digit: '7', dx: -1, dy: -1 },
  { digit: '8', dx: 0, dy: -1, ticks: 5 }, { digit: '9', dx: 1, dy: -1 }, { digit: '6', dx: 1, dy: 0 },
  { digit: '3', dx: 1, dy: 1 }, { digit: '2', dx: 0, dy: 1 },
];
const RIGHT_SHIFT = 0x01;
const LEFT_SHIFT = 0x02;
const CTRL_ALT = 0x0c;

const hook = (page, expression, ...args) => page.evaluate(expression, ...args);
const game = (page) => hook(page, () => window.kelvoxTest.game());
const text = (page) => hook(page, () => window.kelvoxTest.text());

async function centreOf(page, selector) {
  const box = await page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  return box;
}

async function tapOn(page, selector, holdMs = 80) {
  const { x, y } = await centreOf(page, selector);
  const touch = await page.touchscreen.touchStart(x, y);
  await pause(holdMs);
  await touch.end();
}

// Where each part of the page lies, in CSS pixels.
function layout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const buttons = Array.from(document.querySelectorAll('.controls button:not(.centre)'))
      .map((b) => b.getBoundingClientRect());
    const extent = (list) => ({
      left: Math.min(...list.map((r) => r.left)), right: Math.max(...list.map((r) => r.right)),
      top: Math.min(...list.map((r) => r.top)), bottom: Math.max(...list.map((r) => r.bottom)),
    });
    const inPad = buttons.filter((_, i) => i < 8);
    return {
      touch: document.body.classList.contains('touch'),
      screen: box('screen'),
      pad: extent(inPad),
      keys: extent(buttons.slice(8)),
      smallest: Math.min(...buttons.map((r) => Math.min(r.width, r.height))),
      viewport: { width: innerWidth, height: innerHeight },
    };
  });
}

// The 4:3 picture as large as the canvas allows, in CSS pixels.
const pictureOf = (screen) => Math.min(screen.width, screen.height * 4 / 3);

function expectLayout(shape, portrait) {
  const { screen, pad, keys, viewport } = shape;
  const problems = [];
  if (!shape.touch) {
    problems.push('the controls are hidden');
  }
  for (const [name, r] of [['pad', pad], ['keys', keys]]) {
    if (r.left < 0 || r.top < 0 || r.right > viewport.width || r.bottom > viewport.height) {
      problems.push(`the ${name} reach out of the screen: ${JSON.stringify(r)}`);
    }
  }
  if (shape.smallest < 40) {
    problems.push(`a control is only ${shape.smallest.toFixed(0)} px`);
  }
  if (portrait) {
    if (pad.top < screen.bottom || keys.top < screen.bottom) {
      problems.push('the controls overlap the picture');
    }
    if (pictureOf(screen) < viewport.width - 1) {
      problems.push(`the picture is ${pictureOf(screen)} px wide on a ${viewport.width} px screen`);
    }
  } else {
    if (pad.right > screen.left || keys.left < screen.right) {
      problems.push('the controls are not either side of the picture');
    }
    if (pictureOf(screen) * 3 / 4 < viewport.height * 0.85) {
      problems.push(`the picture is only ${pictureOf(screen) * 3 / 4} px high`);
    }
  }
  if (problems.length > 0) {
    throw new Failure((portrait ? 'portrait: ' : 'landscape: ') + problems.join('; ') + ' ' + JSON.stringify(shape));
  }
}

async function tapUntil(page, selector, what, check, timeoutMs = 40000) {
  await until(what, async () => {
    await tapOn(page, selector);
    return check();
  }, timeoutMs, 500);
}

// The menu's highlight to "Play Kelvox" with the on-screen Up and Down, then Enter.
async function startGame(page, games) {
  for (let i = 0; i < 10; i++) {
    const rows = await menuRows(page, 'Play Kelvox');
    if (rows.highlighted === rows.found) {
      break;
    }
    await tapOn(page, rows.highlighted < rows.found ? '[data-key=ArrowDown]' : '[data-key=ArrowUp]');
    await until('the highlight moves', async () => (await menuRows(page, 'Play Kelvox')).highlighted !== rows.highlighted, 5000);
  }
  await tapOn(page, '[data-key=Enter]');
  await until('the game runs', async () => {
    const now = await game(page);
    return now.games === games && now.ticks > 2;
  });
}

// One finger on the pad, slid from direction to direction; each turn is seen in the game.
async function steer(page, steps) {
  const cell = (digit) => centreOf(page, `[data-dir="${digit}"]`);
  let touch = null;
  for (const step of steps) {
    const { x, y } = await cell(step.digit);
    if (touch === null) {
      touch = await page.touchscreen.touchStart(x, y);
    } else {
      await touch.move(x, y);
    }
    const turned = await until(`the worm heads ${step.digit}`, async () => {
      const now = await game(page);
      return now.dx === step.dx && now.dy === step.dy ? now : null;
    }, 5000, 20);
    const held = await page.$eval(`[data-dir="${step.digit}"]`, (b) => b.classList.contains('held'));
    if (!held) {
      throw new Failure('the pad does not show ' + step.digit + ' held');
    }
    await until('the worm goes on', async () => (await game(page)).ticks >= turned.ticks + (step.ticks || 1), 10000, 20);
  }
  await touch.end();
}

async function run() {
  fs.mkdirSync(SHOTS_DIR, { recursive: true });
  const site = await openSite(SITE_DIR, { viewport: PORTRAIT });
  const problems = [];
  try {
    const page = await site.browser.newPage();
    page.on('pageerror', (error) => problems.push('page error: ' + error.message));
    page.on('console', (message) => {
      if ((message.type() === 'error' || message.type() === 'warn') &&
          !optionalFile(message.location().url)) {
        problems.push('console ' + message.type() + ': ' + message.text());
      }
    });
    // Counts the page's requests to keep its storage.
    await page.evaluateOnNewDocument(() => {
      window.kelvoxPersistAsked = 0;
      if (navigator.storage && navigator.storage.persist) {
        const persist = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => {
          window.kelvoxPersistAsked++;
          return persist();
        };
      }
    });
    const step = (name) => console.log('- ' + name);

    step('portrait: the page asks for a tap, with the controls below the picture');
    await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
    await until('the page is ready', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
    const notice = await page.$eval('#notice', (element) => element.textContent);
    if (notice !== 'Tap to play') {
      throw new Failure('the notice says ' + JSON.stringify(notice));
    }
    expectLayout(await layout(page), true);
    await hook(page, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, lowTable());
    await until('the seeded table is saved', () => hook(page, () => !window.kelvoxTest.saving()));
    // A new visit, so that the seeding is not what asks for the storage to be kept.
    await page.reload({ waitUntil: 'load' });
    await until('the page is ready again', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));

    step('a tap starts the program; Go on ends the title');
    await tapOn(page, '#notice');
    await until('the program runs', () => hook(page, () => window.kelvoxTest.phase() === 'running'));
    await until('the first picture', () => hook(page, () => window.kelvoxTest.timing().firstPicture !== null));
    await pause(1500);
    await page.screenshot({ path: path.join(SHOTS_DIR, 'touch-portrait-title.png') });
    await tapUntil(page, '[data-key=Space]', 'the menu shows', async () => (await text(page)).includes('Exit The Program'));
    await page.screenshot({ path: path.join(SHOTS_DIR, 'touch-portrait-menu.png') });

    step('Down and Up move the highlight; Enter starts a game');
    await startGame(page, 1);
    const first = await game(page);
    if (first.dx !== 0 || first.dy !== 1) {
      throw new Failure('the worm does not start heading down: ' + JSON.stringify(first));
    }

    step('the pad steers to each of the eight directions, one finger sliding between them');
    await steer(page, STEERING);
    await page.screenshot({ path: path.join(SHOTS_DIR, 'touch-portrait-game.png') });
    if ((await game(page)).shift & 0x0f) {
      throw new Failure('a key is held with no finger on the controls');
    }

    step('Force holds Right Shift as long as the finger stays, beside a finger on the pad; Pause Left Shift');
    const { x: padX, y: padY } = await centreOf(page, '[data-dir="6"]');
    const steering = await page.touchscreen.touchStart(padX, padY);
    const { x: forceX, y: forceY } = await centreOf(page, '[data-key=ShiftRight]');
    const force = await page.touchscreen.touchStart(forceX, forceY);
    await until('Right Shift is down', async () => (await game(page)).shift & RIGHT_SHIFT, 2000, 20);
    await until('the worm heads right', async () => {
      const now = await game(page);
      return now.dx === 1 && now.dy === 0;
    }, 5000, 20);
    const held = await game(page);
    await until('a tick with Right Shift held', async () => (await game(page)).ticks > held.ticks, 5000, 20);
    if (!((await game(page)).shift & RIGHT_SHIFT)) {
      throw new Failure('Right Shift was let go with the finger still on Force');
    }
    await force.end();
    await steering.end();
    await until('Right Shift is up', async () => !((await game(page)).shift & RIGHT_SHIFT), 2000, 20);
    const { x: pauseX, y: pauseY } = await centreOf(page, '[data-key=ShiftLeft]');
    const pausing = await page.touchscreen.touchStart(pauseX, pauseY);
    await until('Pause holds Left Shift', async () => (await game(page)).shift & LEFT_SHIFT, 2000, 20);
    await pausing.end();
    await until('Left Shift is up', async () => !((await game(page)).shift & LEFT_SHIFT), 2000, 20);

    step('swipes and a double tap leave the page where it was');
    const before = await layout(page);
    const place = () => hook(page, () => ({
      href: location.href, scroll: [scrollX, scrollY], scale: visualViewport.scale,
      offset: [visualViewport.offsetLeft, visualViewport.offsetTop],
    }));
    const where = await place();
    const { screen } = before;
    const swipes = [
      [[2, screen.top + 50], [screen.right - 10, screen.top + 60]], // from the left edge: back
      [[screen.right - 2, screen.top + 50], [10, screen.top + 60]], // from the right edge
      [[screen.width / 2, screen.top + 10], [screen.width / 2, before.viewport.height - 10]], // pull down
      [[screen.width / 2, before.viewport.height - 10], [screen.width / 2, 10]],
    ];
    for (const [[x0, y0], [x1, y1]] of swipes) {
      const finger = await page.touchscreen.touchStart(x0, y0);
      for (let i = 1; i <= 8; i++) {
        await finger.move(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
      }
      await finger.end();
    }
    for (let i = 0; i < 2; i++) {
      await page.touchscreen.tap(screen.width / 2, screen.top + screen.height / 2);
      await pause(60);
    }
    await pause(500);
    const after = await place();
    if (JSON.stringify(after) !== JSON.stringify(where) ||
        JSON.stringify((await layout(page)).screen) !== JSON.stringify(screen)) {
      throw new Failure('the page moved: ' + JSON.stringify(where) + ' became ' + JSON.stringify(after));
    }
    const ticking = await game(page);
    await until('the game goes on', async () => (await game(page)).ticks > ticking.ticks, 5000);

    step('End asks first: Keep playing goes on, End the game holds Ctrl+Alt until it has ended');
    await tapOn(page, '#end-game');
    await until('the question shows', () => page.$eval('#confirm', (c) => !c.hidden), 2000);
    await tapOn(page, '#end-no');
    const kept = await game(page);
    await until('the game goes on', async () => (await game(page)).ticks > kept.ticks + 1, 5000);
    if ((await game(page)).shift & CTRL_ALT) {
      throw new Failure('Keep playing held Ctrl or Alt');
    }
    await tapOn(page, '#end-game');
    await until('the question shows', () => page.$eval('#confirm', (c) => !c.hidden), 2000);
    await tapOn(page, '#end-yes');
    await until('the name is asked for', async () => (await text(page)).includes("PLAYER'S NAME"), 10000);
    await until('Ctrl and Alt are let go', async () => ((await game(page)).shift & CTRL_ALT) === 0, 2000);

    step("the name is typed with the phone's keyboard and saved; the files are to be kept");
    if ((await hook(page, () => window.kelvoxPersistAsked)) !== 0) {
      throw new Failure('persistent storage was asked for before anything was saved');
    }
    await tapOn(page, '#type-name');
    await until('the field has the focus', () => hook(page, () => document.activeElement.id === 'typing'), 2000);
    const client = await page.createCDPSession();
    // A phone's keyboard: its keys name no position; text comes as an edit of the field.
    const phoneKey = (key, keyCode) => Promise.all(['keyDown', 'keyUp'].map((type) =>
      client.send('Input.dispatchKeyEvent', { type, key, code: '', windowsVirtualKeyCode: keyCode })));
    // Backspace in the empty field; a word composed as "Tx" that the phone corrects to "To"; a
    // Backspace that the field takes; more text.
    const steps = [
      () => phoneKey('Backspace', 8),
      () => client.send('Input.imeSetComposition', { text: 'T', selectionStart: 1, selectionEnd: 1 }),
      () => client.send('Input.imeSetComposition', { text: 'Tx', selectionStart: 2, selectionEnd: 2 }),
      () => client.send('Input.insertText', { text: 'To' }),
      () => client.send('Input.insertText', { text: 'x' }),
      () => phoneKey('Backspace', 8),
      () => client.send('Input.insertText', { text: 'uch' }),
    ];
    for (const edit of steps) {
      await edit();
      await pause(100);
    }
    const field = await hook(page, () => document.getElementById('typing').value);
    if (field !== 'Touch') {
      throw new Failure('the field holds ' + JSON.stringify(field));
    }
    const savesBefore = await hook(page, () => window.kelvoxTest.savesDone());
    await phoneKey('Enter', 13);
    await until('the menu is back', async () => (await text(page)).includes('Exit The Program'), 10000);
    await until('the table is saved', () => hook(page, (n) => window.kelvoxTest.savesDone() > n && !window.kelvoxTest.saving(), savesBefore));
    const table = Buffer.from(await hook(page, (name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    // The rest of the name is blanks (NAME_BLANK, 255).
    if (table.subarray(0, 20).toString('latin1') !== 'Touch'.padEnd(20, '\xff')) {
      throw new Failure('the first entry is named ' + JSON.stringify(table.subarray(0, 20).toString('latin1')));
    }
    if ((await hook(page, () => document.activeElement.id)) === 'typing') {
      throw new Failure("Enter left the phone's keyboard up");
    }
    if ((await hook(page, () => window.kelvoxPersistAsked)) !== 1) {
      throw new Failure('persistent storage was asked for ' + (await hook(page, () => window.kelvoxPersistAsked)) + ' times');
    }

    step('landscape: the pad and the keys either side of the picture');
    await page.setViewport(LANDSCAPE);
    await until('the layout turns', async () => (await layout(page)).viewport.width === LANDSCAPE.width, 2000);
    expectLayout(await layout(page), false);
    await startGame(page, 2);
    await steer(page, [{ digit: '3', dx: 1, dy: 1 }, { digit: '6', dx: 1, dy: 0 }]);
    await page.screenshot({ path: path.join(SHOTS_DIR, 'touch-landscape-game.png') });
    // A score above the seeded entries' 5 earns a place and its name entry.
    await until('a score of 6', async () => (await game(page)).score > 5, 10000);
    await tapOn(page, '#end-game');
    await until('the question shows', () => page.$eval('#confirm', (c) => !c.hidden), 2000);
    await tapOn(page, '#end-yes');
    await until('the name is asked for', async () => (await text(page)).includes("PLAYER'S NAME"), 10000);
    await tapOn(page, '[data-key=Enter]');
    await until('the menu is back', async () => (await text(page)).includes('Exit The Program'), 10000);

    step('a hardware key hides the controls and the picture fills the screen; a touch brings them back');
    await page.keyboard.press('Space');
    const bare = await layout(page);
    if (bare.touch || bare.screen.width !== LANDSCAPE.width || bare.screen.height !== LANDSCAPE.height) {
      throw new Failure('after a key: ' + JSON.stringify(bare));
    }
    await page.touchscreen.tap(LANDSCAPE.width / 2, LANDSCAPE.height / 2);
    expectLayout(await layout(page), false);
    await page.screenshot({ path: path.join(SHOTS_DIR, 'touch-landscape-menu.png') });

    step("a gamepad's button hides them too");
    await page.evaluate(() => {
      // Chromium shows no gamepad without a device: this one stands in, its south button down.
      const pad = { connected: true, axes: [0, 0], id: 'stand-in', buttons: [{ pressed: true }, { pressed: false }] };
      window.kelvoxPad = pad;
      navigator.getGamepads = () => [pad];
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    });
    await until('the controls hide', async () => !(await layout(page)).touch, 5000);
    await page.evaluate(() => { window.kelvoxPad.buttons[0].pressed = false; });
    await page.touchscreen.tap(LANDSCAPE.width / 2, LANDSCAPE.height / 2);
    expectLayout(await layout(page), false);
  } finally {
    await site.close();
  }
  if (problems.length > 0) {
    throw new Failure('the page reported problems:\n  ' + problems.join('\n  '));
  }
}

runTest('web touch test', run);

#!/usr/bin/env node
// The web page in headless Chromium, driven by puppeteer-core with real key and mouse events: it
// loads with no error, starts on a click with its audio running and sounding, shows the title,
// takes a gamepad as joystick A, ends the title on a key, toggles full screen with Alt+Enter
// unseen by the program, moves the menu's highlight with the cursor keys (kept from the
// browser), starts a game that a keypad digit steers and whose ticks wake the suspended audio
// output for their clicks, ends it with Ctrl+Alt, saves the typed name, and finds the table
// again after a reload; a key starts it too, and the words in the address (?CGA&QUIET) reach
// the program.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Failure, openSite, until, pause, menuRows, optionalFile, lowTable, endTitle, runTest } = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
// Screenshots for a person to look at, beside the test's tools in the build folder.
const SHOTS_DIR = process.env.KELVOX_SHOTS_DIR || path.join(os.tmpdir(), 'kelvox-page-shots');
const TABLE_FILE = 'kelvox.t40';

const hook = (page, expression) => page.evaluate(expression);

async function run() {
  fs.mkdirSync(SHOTS_DIR, { recursive: true });
  // Audio only after a gesture, as in a browser with its usual settings.
  const site = await openSite(SITE_DIR, { extraArgs: ['--autoplay-policy=user-gesture-required'] });
  const base = site.base;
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
    page.on('requestfailed', (request) => {
      if (!optionalFile(request.url())) {
        problems.push('request failed: ' + request.url());
      }
    });
    page.on('response', (response) => {
      if (response.status() >= 400 && !optionalFile(response.url())) {
        problems.push('HTTP ' + response.status() + ': ' + response.url());
      }
    });
    const step = (name) => console.log('- ' + name);

    step('the page loads and asks for a click or a key');
    await page.goto(base + 'index.html?test', { waitUntil: 'load' });
    await until('the page is ready', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
    const notice = await page.$eval('#notice', (element) => element.textContent);
    if (notice !== 'Click or press a key to play') {
      throw new Failure('the notice says ' + JSON.stringify(notice));
    }
    // The table the game will load: earned places move these entries down.
    await page.evaluate((name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, lowTable());
    await until('the seeded table is saved', () => hook(page, () => !window.kelvoxTest.saving()));

    step('a click starts the program, its audio and the title');
    await page.click('#notice');
    await until('the program runs', () => hook(page, () => window.kelvoxTest.phase() === 'running'));
    const sound = await hook(page, () => window.kelvoxTest.audio());
    if (!sound || sound.state !== 'running') {
      throw new Failure('the audio context is ' + JSON.stringify(sound));
    }
    await until('the first picture', () => hook(page, () => window.kelvoxTest.timing().firstPicture !== null));
    await until('the title is drawn', () => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0 ? 1 : 0;
      }
      return lit > 1000;
    }));
    await pause(3000);
    await page.screenshot({ path: path.join(SHOTS_DIR, 'title.png') });
    // The title's chirps so far: a tenth of a second of samples at the least.
    const played = await hook(page, () => window.kelvoxTest.audio());
    if (played.samplesSent < played.rate / 10) {
      throw new Failure('the title sent only ' + played.samplesSent + ' samples to the audio output');
    }

    step('a gamepad plugged in is joystick A, and pulled out is none');
    await page.evaluate(() => {
      // Chromium shows no gamepad without a device: this one stands in, stick half left and
      // down, the east button held.
      const pad = {
        connected: true, axes: [-0.5, 0.25], id: 'stand-in',
        buttons: [{ pressed: false }, { pressed: true }],
      };
      window.kelvoxPads = [pad];
      navigator.getGamepads = () => window.kelvoxPads;
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    });
    const plugged = await until('joystick A is there', async () => {
      const stick = await hook(page, () => window.kelvoxTest.joystick());
      return stick.connected ? stick : null;
    }, 5000);
    if (plugged.x !== -500 || plugged.y !== 250 || plugged.button1 !== 0 || plugged.button2 !== 1) {
      throw new Failure('joystick A reads ' + JSON.stringify(plugged));
    }
    await page.evaluate(() => {
      window.kelvoxPads = [null];
      window.dispatchEvent(new Event('gamepaddisconnected'));
    });
    await until('joystick A is gone', async () => !(await hook(page, () => window.kelvoxTest.joystick())).connected, 5000);

    step('a key ends the title and the menu shows');
    await endTitle(page);
    await page.screenshot({ path: path.join(SHOTS_DIR, 'menu.png') });

    step('Alt+Enter toggles full screen, and the menu does not take it for Enter');
    const menuText = await hook(page, () => window.kelvoxTest.text());
    await page.keyboard.down('AltLeft');
    await page.keyboard.press('Enter');
    await page.keyboard.up('AltLeft');
    await until('the page is full screen', () => hook(page, () => document.fullscreenElement !== null), 5000);
    await pause(300);
    if ((await hook(page, () => window.kelvoxTest.text())) !== menuText) {
      throw new Failure('Alt+Enter reached the program');
    }
    await page.keyboard.down('AltLeft');
    await page.keyboard.press('Enter');
    await page.keyboard.up('AltLeft');
    await until('the page is back in its window', () => hook(page, () => document.fullscreenElement === null), 5000);

    step('the cursor keys move the highlight, and the browser does not scroll for them');
    await page.evaluate(() => {
      window.kelvoxKept = [];
      window.addEventListener('keydown', (event) => window.kelvoxKept.push(event.defaultPrevented));
    });
    let rows = await menuRows(page, 'Play Kelvox');
    if (rows.highlighted === 0 || rows.found === 0) {
      throw new Failure('no highlight or no "Play Kelvox" line: ' + JSON.stringify(rows));
    }
    const first = rows.highlighted;
    const key = first < rows.found ? 'ArrowDown' : 'ArrowUp';
    await page.keyboard.press(key);
    await until('the highlight moves one line', async () => {
      const now = await menuRows(page, 'Play Kelvox');
      return now.highlighted === first + (key === 'ArrowDown' ? 1 : -1);
    }, 5000);
    for (;;) {
      rows = await menuRows(page, 'Play Kelvox');
      if (rows.highlighted === rows.found) {
        break;
      }
      await page.keyboard.press(rows.highlighted < rows.found ? 'ArrowDown' : 'ArrowUp');
      await until('the highlight moves', async () => (await menuRows(page, 'Play Kelvox')).highlighted !== rows.highlighted, 5000);
    }
    const prevented = await hook(page, () => window.kelvoxKept);
    if (prevented.length === 0 || prevented.includes(false)) {
      throw new Failure('cursor keys reached the browser: ' + JSON.stringify(prevented));
    }

    step('Enter starts a game and keypad 6 turns the worm right');
    await page.keyboard.press('Enter');
    await until('the game runs', () => hook(page, () => {
      const game = window.kelvoxTest.game();
      return game.games === 1 && game.ticks > 2;
    }));
    const before = await hook(page, () => window.kelvoxTest.game());
    const soundBefore = await hook(page, () => window.kelvoxTest.audio());
    const picturesBefore = (await hook(page, () => window.kelvoxTest.timing())).pictures;
    if (before.dx !== 0 || before.dy !== 1) {
      throw new Failure('the worm does not start heading down: ' + JSON.stringify(before));
    }
    await page.keyboard.press('Numpad6');
    const turned = await until('the worm heads right', async () => {
      const game = await hook(page, () => window.kelvoxTest.game());
      return game.dx === 1 && game.dy === 0 ? game : null;
    }, 5000);
    await until('the worm moves right', async () => {
      const game = await hook(page, () => window.kelvoxTest.game());
      return game.col !== turned.col && game.row === turned.row;
    }, 5000);
    await until('a few more ticks', async () => (await hook(page, () => window.kelvoxTest.game())).ticks > turned.ticks + 5, 10000);
    // Each tick clicks; between the clicks the audio output is suspended, and resumed for the next.
    const soundAfter = await hook(page, () => window.kelvoxTest.audio());
    const ticksHeard = (await hook(page, () => window.kelvoxTest.game())).ticks - before.ticks;
    if (soundAfter.resumes - soundBefore.resumes < ticksHeard / 2 || soundAfter.samplesSent <= soundBefore.samplesSent) {
      throw new Failure(`over ${ticksHeard} ticks the audio output was resumed ` +
        `${soundAfter.resumes - soundBefore.resumes} times, ${soundAfter.samplesSent - soundBefore.samplesSent} samples sent`);
    }
    // Each tick moves the worm: its steps, gathered into one picture, are drawn.
    const picturesDrawn = (await hook(page, () => window.kelvoxTest.timing())).pictures - picturesBefore;
    if (picturesDrawn < ticksHeard / 2) {
      throw new Failure(`over ${ticksHeard} ticks the canvas was drawn ${picturesDrawn} times`);
    }
    await page.screenshot({ path: path.join(SHOTS_DIR, 'game.png') });

    step('Ctrl+Alt ends the game, and the typed name is saved');
    await page.keyboard.down('ControlLeft');
    await page.keyboard.down('AltLeft');
    await until('the name is asked for', () => hook(page, () => window.kelvoxTest.text().includes("PLAYER'S NAME")), 10000);
    await page.keyboard.up('AltLeft');
    await page.keyboard.up('ControlLeft');
    const savesBefore = await hook(page, () => window.kelvoxTest.savesDone());
    await pause(300);
    await page.keyboard.type('Web', { delay: 60 });
    await page.keyboard.press('Enter');
    await until('the menu is back', () => hook(page, () => window.kelvoxTest.text().includes('Exit The Program')), 10000);
    await until('the table is in IndexedDB', () => page.evaluate((n) => window.kelvoxTest.savesDone() > n && !window.kelvoxTest.saving(), savesBefore));

    step('a reload finds the table in IndexedDB');
    await page.reload({ waitUntil: 'load' });
    await until('the page is ready again', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
    const table = Buffer.from(await page.evaluate((name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    if (table.length !== 1200 || table.subarray(0, 3).toString('latin1') !== 'Web') {
      throw new Failure('the table after the reload begins ' + JSON.stringify(table.subarray(0, 30).toString('latin1')));
    }
    if (table.subarray(30, 60).toString('latin1') !== Buffer.from(lowTable().slice(0, 30)).toString('latin1')) {
      throw new Failure('the old first entry did not move down one place');
    }

    step('command words from the address: ?CGA&QUIET gives the CGA picture and no sound');
    await page.goto(base + 'index.html?CGA&QUIET&test', { waitUntil: 'load' });
    await until('the page is ready', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
    await page.keyboard.press('Space');
    await until('the first picture', () => hook(page, () => window.kelvoxTest.timing().firstPicture !== null));
    const size = await hook(page, () => window.kelvoxTest.frameSize());
    if (size[0] !== 640 || size[1] !== 200) {
      throw new Failure('the CGA picture is ' + size.join('x'));
    }
    await endTitle(page);
    if (!(await hook(page, () => window.kelvoxTest.text().includes('Turn Sound On')))) {
      throw new Failure('QUIET did not turn the sound off');
    }
  } finally {
    await site.close();
  }
  if (problems.length > 0) {
    throw new Failure('the page reported problems:\n  ' + problems.join('\n  '));
  }
}

runTest('web page test', run);

#!/usr/bin/env node
// The page's canvas is the window's picture: for each case the simulator takes the same screen
// as the page shows (its shot, the screen's own size), web_window_picture draws it as the
// window's scaler does at the canvas's size, and every canvas pixel must be that one exactly.
// The cases cover a first picture, a change that uploads only some rows, a new size, a device
// pixel ratio and the CGA screen.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Failure, openSite, until, pause, menuRows, runTest } = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
const SIM = process.env.KELVOX_SIM;
const DATA_DIR = process.env.KELVOX_DATA_DIR;
const WINDOW_PICTURE = process.env.KELVOX_WINDOW_PICTURE;

// The simulator's shots of the menu as the page first shows it and after one key Down.
function simulatorShots(folder, words) {
  for (const name of ['kelvox.ega', 'kelvox.cga']) {
    fs.copyFileSync(path.join(DATA_DIR, name), path.join(folder, name));
  }
  const script = path.join(folder, 'shots.txt');
  fs.writeFileSync(script, 'wait 8000\nkey Space\nuntil-text "Exit The Program"\nwait 500\n' +
    'shot menu.png\nkey Down\nwait 500\nshot down.png\nclose\n');
  execFileSync(SIM, ['--script', script, '--', ...words], { cwd: folder, stdio: 'inherit' });
  return { menu: path.join(folder, 'menu.png'), down: path.join(folder, 'down.png') };
}

// The canvas's pixels as RGBA bytes, with its size.
async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, bytes: Buffer.from(base64, 'base64') };
}

// Throws unless the canvas is the window's picture of the shot at the canvas's size.
async function expectWindowPicture(page, shot, what, folder) {
  const canvas = await canvasPixels(page);
  const expectedFile = path.join(folder, 'expected.rgb');
  execFileSync(WINDOW_PICTURE, [shot, String(canvas.width), String(canvas.height), expectedFile]);
  const expected = fs.readFileSync(expectedFile);
  let differing = 0;
  let first = null;
  for (let i = 0; i < canvas.width * canvas.height; i++) {
    const same = canvas.bytes[4 * i] === expected[3 * i] && canvas.bytes[4 * i + 1] === expected[3 * i + 1] &&
      canvas.bytes[4 * i + 2] === expected[3 * i + 2] && canvas.bytes[4 * i + 3] === 255;
    if (!same) {
      differing++;
      if (first === null) {
        first = `x ${i % canvas.width} y ${Math.floor(i / canvas.width)}: canvas ` +
          `${Array.from(canvas.bytes.subarray(4 * i, 4 * i + 4))}, window ${Array.from(expected.subarray(3 * i, 3 * i + 3))}`;
      }
    }
  }
  if (differing > 0) {
    throw new Failure(`${what}: ${differing} of ${canvas.width}x${canvas.height} canvas pixels ` +
      `differ from the window's picture, first at ${first}`);
  }
  console.log(`- ${what}: ${canvas.width}x${canvas.height} canvas pixels are the window's`);
}

const pictures = (page) => page.evaluate(() => window.kelvoxTest.timing().pictures);

const CASES = [
  { name: 'EGA, a 1024x768 window', words: [], viewport: { width: 1024, height: 768 },
    resized: { width: 700, height: 900 } },
  { name: 'CGA, device pixels 1.5 a CSS pixel', words: ['CGA'],
    viewport: { width: 800, height: 500, deviceScaleFactor: 1.5 } },
];

async function runCase(site, c, folder) {
  const shots = simulatorShots(folder, c.words);
  const page = await site.browser.newPage();
  await page.setViewport(c.viewport);
  const address = ['test', ...c.words].join('&');
  await page.goto(site.base + 'index.html?' + address, { waitUntil: 'load' });
  await until('the page is ready', () => page.evaluate(() => window.kelvoxTest.phase() === 'ready'));
  await page.keyboard.press('Space');
  await until('the menu shows', async () => {
    await page.keyboard.press('Space');
    return page.evaluate(() => window.kelvoxTest.text().includes('Exit The Program'));
  }, 40000, 500);
  await pause(500);
  await expectWindowPicture(page, shots.menu, `${c.name}: the menu`, folder);

  const before = await menuRows(page, 'Exit The Program');
  const drawn = await pictures(page);
  await page.keyboard.press('ArrowDown');
  await until('the highlight moves', async () =>
    (await menuRows(page, 'Exit The Program')).highlighted !== before.highlighted &&
    (await pictures(page)) > drawn, 5000);
  await pause(300);
  await expectWindowPicture(page, shots.down, `${c.name}: the highlight moved, some rows redrawn`, folder);

  if (c.resized) {
    await page.setViewport(c.resized);
    await until('the canvas takes the new size', () => page.evaluate((w) =>
      document.getElementById('screen').width === w, c.resized.width), 5000);
    await pause(500);
    await expectWindowPicture(page, shots.down, `${c.name}: resized to ${c.resized.width}x${c.resized.height}`, folder);
  }
  await page.close();
}

async function run() {
  const site = await openSite(SITE_DIR);
  try {
    for (const c of CASES) {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-picture-'));
      try {
        await runCase(site, c, folder);
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    }
  } finally {
    await site.close();
  }
}

runTest('web picture test', run);

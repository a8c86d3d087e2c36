#!/usr/bin/env node
// The page's recordings in headless Chromium with real key and mouse events: a game played in
// the page is recorded with its starting table, offered as a download after the game, and
// replays in kelvox-sim to the same Top Forty and the same worm; a recording made by
// kelvox-sim --record replays in the page (?replay=, run at 16x) to the same Top Forty as in the
// simulator, on files in memory, leaving the player's stored table as it was; a corrupt or
// missing recording gets a clear message.
'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Failure, openSite, until, pause, optionalFile, endTitle, chooseLine, runTest } = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
const SIM = process.env.KELVOX_SIM;
const HALL = process.env.KELVOX_HALL;
const TABLE_FILE = 'kelvox.t40';

// Forty entries "Old00".."Old39", scores 20 down to 1 by halves: a short game takes a place.
function lowTable() {
  let table = '';
  for (let i = 0; i < 40; i++) {
    table += ('Old' + String(i).padStart(2, '0')).padStart(20) + '1'.padStart(3) +
      String(20 - Math.floor(i / 2)).padStart(7);
  }
  return Buffer.from(table, 'latin1');
}

// A session in the simulator: the title ended, a game started from the menu, steered, ended by
// Ctrl+Alt, the name typed; then the close.
const SIM_SCRIPT = [
  'wait 8000', 'key Space', 'until-text "Exit The Program"', 'key Down', 'key Down', 'key Down',
  'key Down', 'key Down', 'key Enter', 'until-game 1', 'until-tick 6', 'key KP6', 'until-tick 12',
  'key KP2', 'until-tick 18', 'down Ctrl', 'down Alt', 'until-text "PLAYER\'S NAME"', 'up Ctrl',
  'up Alt', 'type Simmy', 'key Enter', 'until-text "Exit The Program"', 'close',
].join('\n') + '\n';

const hook = (page, expression, ...args) => page.evaluate(expression, ...args);
// Whether the page's phase is phase; false while a document is replaced (the service worker,
// taking over a page not yet started, reloads it).
const phaseIs = (page, phase) => page.evaluate((p) => window.kelvoxTest !== undefined &&
  window.kelvoxTest.phase() === p, phase).catch(() => false);

function folderWith(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-recording-test-'));
  for (const shape of ['kelvox.ega', 'kelvox.cga']) {
    fs.copyFileSync(path.join(SITE_DIR, shape), path.join(dir, shape));
  }
  for (const [name, bytes] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, name), bytes);
  }
  return dir;
}

function runSim(dir, args) {
  const run = spawnSync(SIM, args, { cwd: dir, encoding: 'utf8', timeout: 120000 });
  if (run.status !== 0) {
    throw new Failure('kelvox-sim ' + args.join(' ') + ' ended with ' + run.status + ': ' + run.stderr);
  }
  return run;
}

// The recording made by the simulator, and the table its own run left.
function simRecording() {
  const dir = folderWith({ [TABLE_FILE]: lowTable(), 'play.script': SIM_SCRIPT });
  runSim(dir, ['--script', 'play.script', '--record', 'rec.script']);
  return { text: fs.readFileSync(path.join(dir, 'rec.script')), table: fs.readFileSync(path.join(dir, TABLE_FILE)) };
}

// kelvox-hall on a random loopback port, a fresh SQLite file in dir, serving the site at /play/.
function startHall(dir) {
  const hall = spawn(HALL, ['serve', '--listen', '127.0.0.1:0', '--database', 'sqlite:' + path.join(dir, 'hall.sqlite3'),
    '--site', SITE_DIR], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    hall.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (found) {
        resolve({ hall, base: 'http://127.0.0.1:' + found[1] });
      }
    });
    hall.on('exit', (code) => reject(new Failure('kelvox-hall ended with ' + code)));
  });
}

// From the menu: a game steered by the keypad, sampling the worm as it goes; the samples, tick by
// tick.
async function playSampled(page) {
  await chooseLine(page, 'Play Kelvox');
  await until('the game runs', () => hook(page, () => window.kelvoxTest.game().ticks > 2));
  const samples = [];
  const sample = async () => samples.push(await hook(page, () => window.kelvoxTest.game()));
  for (const key of ['Numpad6', 'Numpad2', 'Numpad4']) {
    await page.keyboard.press(key);
    const from = (await hook(page, () => window.kelvoxTest.game())).ticks;
    await until('a few ticks', async () => {
      await sample();
      return samples[samples.length - 1].ticks > from + 4;
    }, 10000, 30);
  }
  await page.keyboard.down('ControlLeft');
  await page.keyboard.down('AltLeft');
  await until('the name is asked for', () => hook(page, () => window.kelvoxTest.text().includes("PLAYER'S NAME")), 10000);
  await page.keyboard.up('AltLeft');
  await page.keyboard.up('ControlLeft');
  const last = await hook(page, () => window.kelvoxTest.game());
  await pause(300);
  await page.keyboard.type('Rec', { delay: 60 });
  await page.keyboard.press('Enter');
  await until('the menu is back', () => hook(page, () => window.kelvoxTest.text().includes('Exit The Program')), 10000);
  return { samples, last };
}

// The recording's starting table, from its header.
function headerTable(text) {
  const line = text.toString('latin1').split('\n').find((l) => l.startsWith('# file ' + TABLE_FILE + ' '));
  return line ? Buffer.from(line.split(' ')[3], 'hex') : null;
}

// A game played in the page, sent with "Send to the Hall of Fame": the Hall replays it to the
// game the page played. The page is the Hall's own at /play/ (its hall.json names the Hall), or
// on another site naming the Hall by ?hall=.
async function sendToHall(site, fromHall) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-recording-hall-'));
  const { hall, base } = await startHall(dir);
  try {
    const page = await site.browser.newPage();
    const address = fromHall ? base + '/play/index.html?test'
      : site.base + 'index.html?test&hall=' + encodeURIComponent(base + '/');
    await page.goto(address, { waitUntil: 'load' });
    await until('the page is ready', () => phaseIs(page, 'ready'));
    await hook(page, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, Array.from(lowTable()));
    await until('the seeded table is saved', () => hook(page, () => !window.kelvoxTest.saving()));
    await page.click('#notice');
    await endTitle(page);
    const played = await playSampled(page);
    await until('the Hall\'s link shows', () => page.$('#recording-links:not([hidden]) #send-recording'), 5000);
    await page.type('#hall-name', 'Hally');
    await page.click('#send-recording');
    const answer = await until('the Hall answers', () => page.$eval('#recording-answer', (e) => e.textContent)
      .then((text) => (/^Sent: .*\(recording \d+\)\.$/.test(text) ? text : null)), 10000);
    const id = /recording (\d+)/.exec(answer)[1];
    const verdict = await until('the Hall has verified it', async () => {
      const response = await fetch(base + '/api/recordings/' + id);
      const body = await response.json();
      return body.status === 'queued' ? null : body;
    }, 60000, 200);
    const game = verdict.games && verdict.games[0];
    if (verdict.status !== 'verified' || verdict.games.length !== 1 || game.name !== 'Rec' || game.score !== played.last.score) {
      throw new Failure('the Hall says ' + JSON.stringify(verdict) + ' of a game that scored ' + played.last.score);
    }
    await page.close();
  } finally {
    hall.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function run() {
  if (!SIM || !fs.existsSync(SIM)) {
    throw new Failure('no kelvox-sim at ' + SIM);
  }
  const fromSim = simRecording();
  const site = await openSite(SITE_DIR, {
    extraFiles: { 'sim.rec': fromSim.text, 'corrupt.rec': '# kelvox 1.0\nat 5 1\nkeycode 13 28\nfly away\n' },
  });
  const problems = [];
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-downloads-'));
  try {
    const page = await site.browser.newPage();
    page.on('pageerror', (error) => problems.push('page error: ' + error.message));
    page.on('response', (response) => {
      const fine = response.status() < 400 || optionalFile(response.url()) || response.url().endsWith('/absent.rec');
      if (!fine) {
        problems.push('HTTP ' + response.status() + ': ' + response.url());
      }
    });
    const step = (name) => console.log('- ' + name);

    step('a game played in the page is recorded, with the table it started with');
    await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
    await until('the page is ready', () => phaseIs(page, 'ready'));
    await hook(page, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, Array.from(lowTable()));
    await until('the seeded table is saved', () => hook(page, () => !window.kelvoxTest.saving()));
    await page.click('#notice');
    await endTitle(page);
    if (await page.$('#recording-links:not([hidden])')) {
      throw new Failure('the recording\'s links show before any game');
    }
    const played = await playSampled(page);
    const pageTable = Buffer.from(await hook(page, (name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    if (!pageTable.toString('latin1').includes('Rec')) {
      throw new Failure('the page\'s table holds no entry of the game');
    }

    step('after the game, "Save this game\'s recording" downloads the recording');
    await until('the links show', () => page.$('#recording-links:not([hidden])'), 5000);
    const shown = await page.$eval('#save-recording', (link) => [link.textContent, link.getBoundingClientRect().width > 0]);
    if (shown[0] !== 'Save this game\'s recording' || !shown[1]) {
      throw new Failure('the link shows as ' + JSON.stringify(shown));
    }
    if (await page.$('#send-recording')) {
      throw new Failure('a site naming no Hall offers to send to one');
    }
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#save-recording');
    const saved = await until('the download is written', () => {
      const done = fs.readdirSync(downloads).filter((name) => /^kelvox-\d{8}-\d{6}\.rec$/.test(name));
      return done.length === 1 ? path.join(downloads, done[0]) : null;
    }, 10000);
    const recording = await until('the download is whole', () => {
      const bytes = fs.readFileSync(saved);
      return bytes.toString('latin1').endsWith('\nclose\n') ? bytes : null;
    }, 5000);
    if (!recording.toString('latin1').startsWith('# kelvox ')) {
      throw new Failure('the recording begins ' + JSON.stringify(recording.subarray(0, 40).toString('latin1')));
    }
    const started = headerTable(recording);
    if (!started || !started.equals(lowTable())) {
      throw new Failure('the recording\'s header does not hold the table the game started with');
    }

    step('once the program has ended, the download is the whole recording, with no close added');
    await chooseLine(page, 'Exit The Program');
    // The closing screen waits for a key.
    await until('the program ends', async () => {
      if (await hook(page, () => window.kelvoxTest.phase() === 'ended')) {
        return true;
      }
      await page.keyboard.press('Space');
      return false;
    }, 20000, 500);
    await page.click('#save-recording');
    const whole = await until('the second download is written', () => {
      const done = fs.readdirSync(downloads).filter((name) => /^kelvox-.*\.rec$/.test(name) && path.join(downloads, name) !== saved);
      return done.length === 1 ? fs.readFileSync(path.join(downloads, done[0])) : null;
    }, 10000);
    const closed = recording.toString('latin1').split('\n').slice(0, -3).join('\n');
    if (whole.toString('latin1').endsWith('close\n') || !whole.toString('latin1').startsWith(closed)) {
      throw new Failure('the whole recording is not the first one carried on to the end');
    }

    step('the page\'s recording replays in kelvox-sim to the same table and the same worm');
    // In a folder holding the starting table, the recording's own files left out, so that the
    // table the replay leaves stays to be compared.
    const bare = recording.toString('latin1').split('\n').filter((l) => !l.startsWith('# file ')).join('\n');
    const simDir = folderWith({ [TABLE_FILE]: lowTable(), 'page.rec': Buffer.from(bare, 'latin1') });
    const lastAt = Math.max(...(bare.match(/^at \d+/gm) || []).map((l) => Number(l.slice(3)) / 1e9));
    runSim(simDir, ['--script', 'page.rec', '--trace', 'trace.jsonl', '--max-seconds', String(Math.ceil(lastAt) + 5)]);
    const simTable = fs.readFileSync(path.join(simDir, TABLE_FILE));
    if (!simTable.equals(pageTable)) {
      throw new Failure('the replay\'s table differs from the page\'s:\n  page ' +
        pageTable.subarray(0, 60).toString('latin1') + '\n  sim  ' + simTable.subarray(0, 60).toString('latin1'));
    }
    const ticks = fs.readFileSync(path.join(simDir, 'trace.jsonl'), 'utf8').trim().split('\n')
      .map((line) => JSON.parse(line)).filter((entry) => entry.tick !== undefined);
    const end = ticks[ticks.length - 1];
    if (end.tick !== played.last.ticks || end.score !== played.last.score || end.col !== played.last.col || end.row !== played.last.row) {
      throw new Failure('the replay ends at ' + JSON.stringify(end) + ', the page at ' + JSON.stringify(played.last));
    }
    // A sample is taken while the program sleeps, which may be within the tick after its count.
    const astray = played.samples.filter((s) => ![ticks[s.ticks - 1], ticks[s.ticks]].some((t) => t &&
      t.col === s.col && t.row === s.row && t.dx === s.dx && t.dy === s.dy));
    if (astray.length > 0) {
      throw new Failure('the page\'s worm went where the replay\'s did not: ' + JSON.stringify(astray[0]));
    }
    fs.rmSync(simDir, { recursive: true, force: true });

    step('a recording made by kelvox-sim --record replays in the page at 16x to the same table');
    const stored = Buffer.from(await hook(page, (name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    await page.goto(site.base + 'index.html?test&replay=sim.rec', { waitUntil: 'load' });
    await until('the replay runs', () => phaseIs(page, 'running'));
    const bar = await until('the bar shows the time', () => page.$eval('#replay-bar', (e) => e.textContent)
      .then((text) => (/^\d+:\d\d \/ \d+:\d\d/.test(text) ? text : null)), 5000);
    if (!bar.includes('Pause') || !bar.includes('16x') || !bar.includes('Restart')) {
      throw new Failure('the replay\'s bar shows ' + JSON.stringify(bar));
    }
    await page.click('#replay-16x');
    // The player's keys do nothing to a replay.
    await page.keyboard.press('Enter');
    await until('the replay ends', () => hook(page, () => window.kelvoxTest.phase() === 'ended'), 60000);
    const notice = await page.$eval('#notice', (e) => e.textContent);
    if (notice !== 'The replay has ended.') {
      throw new Failure('after the replay the page says ' + JSON.stringify(notice));
    }
    const replayed = Buffer.from(await hook(page, (name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    if (!replayed.equals(fromSim.table)) {
      throw new Failure('the page\'s replay left a table other than the simulator\'s: ' + replayed.subarray(0, 30).toString('latin1'));
    }

    step('the replay left the player\'s stored table as it was');
    await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
    await until('the page is ready', () => phaseIs(page, 'ready'));
    const after = Buffer.from(await hook(page, (name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    if (!after.equals(stored)) {
      throw new Failure('the stored table changed: it begins ' + after.subarray(0, 30).toString('latin1'));
    }

    step('Esc ends a replay, held or not');
    await page.goto(site.base + 'index.html?test&replay=sim.rec', { waitUntil: 'load' });
    await until('the replay runs', () => phaseIs(page, 'running'));
    await page.click('#replay-pause');
    await page.keyboard.press('Escape');
    await until('the replay ends', () => hook(page, () => window.kelvoxTest.phase() === 'ended'), 10000);

    step('a recording dropped on the page replays, and Restart starts it again');
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate((text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], 'sim.rec', { type: 'text/plain' }));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, fromSim.text.toString('latin1'))]);
    await until('the dropped replay runs', () => phaseIs(page, 'running'));
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#replay-restart')]);
    await until('the replay runs again', () => phaseIs(page, 'running'));
    await page.click('#replay-16x');
    await until('the dropped replay ends', () => hook(page, () => window.kelvoxTest.phase() === 'ended'), 60000);
    const dropped = Buffer.from(await hook(page, (name) => window.kelvoxTest.readFile(name), TABLE_FILE));
    if (!dropped.equals(fromSim.table)) {
      throw new Failure('the dropped recording\'s replay left another table');
    }

    step('a game sent to the Hall of Fame from the page it serves, or from another site, is verified there');
    if (HALL && fs.existsSync(HALL)) {
      await sendToHall(site, true);
      await sendToHall(site, false);
    } else {
      console.log('  (no kelvox-hall built: not sent)');
    }

    step('a corrupt or missing recording is named on the page, not replayed');
    for (const [name, says] of [['corrupt.rec', /^This is no recording Kelvox can replay: .*script line 4: /],
      ['absent.rec', /^The recording absent\.rec could not be fetched \(HTTP 404\)\.$/]]) {
      await page.goto(site.base + 'index.html?test&replay=' + name, { waitUntil: 'load' });
      const told = await until('the page names the fault', () => page.$eval('#notice', (e) => (e.hidden ? null : e.textContent))
        .then((text) => (says.test(text) ? text : null)), 10000);
      await pause(500);
      if (await phaseIs(page, 'running')) {
        throw new Failure('the page runs after saying ' + told);
      }
    }
  } finally {
    await site.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  if (problems.length > 0) {
    throw new Failure('the page reported problems:\n  ' + problems.join('\n  '));
  }
}

runTest('web recording test', run);

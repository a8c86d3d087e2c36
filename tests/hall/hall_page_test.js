// The Hall's page in headless Chromium against a real kelvox-hall on loopback: a recording
// dropped on the page is sent and verified, the table shows its games (a name like <b id=x> as
// text, never as markup), and Watch opens the game's page (served by the Hall at /play/) with
// the recording's address.
//
// usage: node hall_page_test.js KELVOX_HALL KELVOX_SIM DATA_DIR SITE_DIR
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [hallPath, simPath, dataDir, siteDir] = process.argv.slice(2);
const ODD_NAME = '<b id=x>';

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

async function until(what, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Failure('timed out waiting until ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A Top Forty of low scores, so that each game asks for its name.
function lowTable() {
  let bytes = '';
  for (let i = 0; i < 40; ++i) {
    bytes += `Old${String(i).padStart(2, '0')}`.padStart(20) + '  1' + String(20 - (i >> 1)).padStart(7);
  }
  return bytes;
}

// Two games from the title, their names typed, then the close.
function recordSession(dir) {
  for (const shape of ['kelvox.ega', 'kelvox.cga']) fs.copyFileSync(path.join(dataDir, shape), path.join(dir, shape));
  fs.writeFileSync(path.join(dir, 'kelvox.t40'), lowTable());
  const games = [[30, ODD_NAME], [20, 'Ada']];
  const lines = ['wait 8000', 'key Space', 'until-text "Exit The Program"', ...Array(5).fill('key Down')];
  games.forEach(([ticks, name], i) => {
    lines.push('key Enter', `until-game ${i + 1}`, `until-tick ${ticks}`, 'down Ctrl', 'down Alt',
      'until-text "PLAYER\'S NAME"', 'up Ctrl', 'up Alt', `type ${name}`, 'key Enter',
      'until-text "Exit The Program"');
  });
  lines.push('close');
  fs.writeFileSync(path.join(dir, 'play.script'), lines.join('\n') + '\n');
  execFileSync(simPath, ['--script', 'play.script', '--record', 'rec.script', '--games', 'games.jsonl', '--', 'EGA'],
    { cwd: dir, timeout: 120000 });
  const played = fs.readFileSync(path.join(dir, 'games.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  return { recording: fs.readFileSync(path.join(dir, 'rec.script'), 'utf8'), played };
}

function startHall(database) {
  const hall = spawn(hallPath, ['serve', '--listen', '127.0.0.1:0', '--database', database, '--site', siteDir],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    hall.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (found) resolve({ hall, base: `http://127.0.0.1:${found[1]}` });
    });
    hall.on('exit', (code) => reject(new Failure('kelvox-hall ended with ' + code)));
  });
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-hall-page-'));
  const { recording, played } = recordSession(work);
  const { hall, base } = await startHall('sqlite:' + path.join(work, 'hall.sqlite3'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.KELVOX_CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: path.join(work, 'profile'), args,
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(base + '/');
    await until('the page is ready', () => page.evaluate(() => document.body.dataset.ready === '1'));
    check(await page.$$eval('tr.entry', (rows) => rows.length) === 0, 'an empty Hall shows entries');

    // The file dropped on the drop zone, as a drag from the desktop gives it.
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'session.script', { type: 'text/plain' }));
      const zone = document.getElementById('drop');
      zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, recording);
    await until('the verdict', () => page.evaluate(() => document.getElementById('verdict').dataset.status));
    const status = await page.evaluate(() => document.getElementById('verdict').dataset.status);
    check(status === 'verified', 'the dropped recording was ' + status);

    const rows = await until('the table', async () => {
      const shown = await page.$$eval('tr.entry', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
      return shown.length === played.length ? shown : null;
    });
    const expected = [...played].sort((a, b) => b.score - a.score)
      .map((g, i) => [String(i + 1), String(g.score), String(g.level), g.name, 'Watch']);
    check(JSON.stringify(rows) === JSON.stringify(expected), `the table ${JSON.stringify(rows)} is not ${JSON.stringify(expected)}`);
    const markup = await page.evaluate(() => ({
      element: document.getElementById('x') !== null || document.querySelector('tbody b') !== null,
      text: [...document.querySelectorAll('td.name')].map((td) => td.textContent),
    }));
    check(!markup.element && markup.text.includes(ODD_NAME), 'the odd name became markup: ' + JSON.stringify(markup));
    // The canvas draws the table: the first entry's row holds lit glyph pixels on the blue.
    const lit = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(16, 4 * 14, 300, 14).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] > 200) ++count;
      return count;
    });
    check(lit > 50, 'the canvas shows no entry');

    const href = await page.$eval('a.watch', (a) => a.href);
    const replay = new URL(href).searchParams.get('replay');
    check(new URL(href).pathname === '/play/index.html' && replay, 'Watch goes to ' + href);
    const file = await (await fetch(replay)).text();
    check(file === recording, "Watch's recording is not the one sent");
    await Promise.all([page.waitForNavigation(), page.click('a.watch')]);
    check(page.url() === href, 'Watch opened ' + page.url());
    check(await page.$('canvas') !== null, 'the game page did not open');
    check(errors.length === 0, 'page errors: ' + errors.join('; '));
  } finally {
    await browser.close();
    hall.kill('SIGTERM');
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log('hall page: dropped, verified, shown as text, Watch opens the game page');
}

main().then(() => process.exit(0), (error) => {
  console.error('FAIL:', error.message);
  process.exit(1);
});

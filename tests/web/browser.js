// The site served on 127.0.0.1 and headless Chromium opened on it, for the page's test and its
// benchmark. Chromium is the installed one; puppeteer-core downloads nothing.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const MIME = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

class Failure extends Error {}

// Counts the requests it has answered in server.requests; extra maps names to bodies served
// beside the site's files, typed by their names' endings as the site's are (text otherwise).
function serve(dir, extra = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    server.requests++;
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1) || 'index.html';
    if (Object.prototype.hasOwnProperty.call(extra, name)) {
      response.writeHead(200, { 'Content-Type': MIME[path.extname(name)] || 'text/plain' });
      response.end(extra[name]);
      return;
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': MIME[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  server.requests = 0;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The site at base (with extraFiles, name to body, beside it), and a browser with a fresh profile and the given window; close() ends both,
// requests() counts what the site has been asked for.
async function openSite(siteDir, { viewport = { width: 1024, height: 768 }, extraArgs = [], extraFiles = {} } = {}) {
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html'))) {
    throw new Failure('no site in ' + siteDir);
  }
  const server = await serve(siteDir, extraFiles);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-chromium-'));
  // No network: nothing in the background, no updates, no sync.
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...extraArgs];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: process.env.KELVOX_CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profile, args, defaultViewport: viewport,
  });
  return {
    base: 'http://127.0.0.1:' + server.address().port + '/',
    browser,
    requests: () => server.requests,
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

async function until(what, check, timeoutMs = 20000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Failure('timed out waiting until ' + what);
    }
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
}

// The menu's highlight is yellow on red: the background bits of the attribute.
const HIGHLIGHT_BACKGROUND = 4;

// Row (1-based) of the highlighted menu line and the row of the line holding text (0: none).
function menuRows(page, text) {
  return page.evaluate((wanted, highlight) => {
    const lines = window.kelvoxTest.text().split('\n');
    let highlighted = 0;
    let found = 0;
    lines.forEach((line, i) => {
      const col = line.search(/\S/) + 1;
      if (col > 0 && ((window.kelvoxTest.attribute(col, i + 1) >> 4) & 7) === highlight) {
        highlighted = i + 1;
      }
      if (line.includes(wanted)) {
        found = i + 1;
      }
    });
    return { highlighted, found };
  }, text, HIGHLIGHT_BACKGROUND);
}

// A file the page asks for that a site may lack: hall.json, where a site names its Hall.
const optionalFile = (url) => /\/hall\.json$/.test(url || '');

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A table of forty entries "Old00".."Old39" with a score of 5 each: any game beats them.
function lowTable() {
  let table = '';
  for (let i = 0; i < 40; i++) {
    table += ('Old' + String(i).padStart(2, '0')).padStart(20) + '1'.padStart(3) + '5'.padStart(7);
  }
  return Array.from(Buffer.from(table, 'latin1'));
}

const screenText = (page) => page.evaluate(() => window.kelvoxTest.text());

// The title takes a key only once its notice shows, so keys go until the menu does: Space, which
// the menu ignores, as a press the title was too late to take would otherwise choose a line.
async function endTitle(page) {
  await until('the menu shows', async () => {
    await page.keyboard.press('Space');
    return (await screenText(page)).includes('Exit The Program');
  }, 40000, 500);
}

// The menu's highlight to the line holding text with the cursor keys, then Enter.
async function chooseLine(page, text) {
  for (let i = 0; i < 10; i++) {
    const rows = await menuRows(page, text);
    if (rows.highlighted === rows.found) {
      break;
    }
    await page.keyboard.press(rows.highlighted < rows.found ? 'ArrowDown' : 'ArrowUp');
    await until('the highlight moves', async () => (await menuRows(page, text)).highlighted !== rows.highlighted, 5000);
  }
  await page.keyboard.press('Enter');
}

// From the menu: a game played until its ticks pass ticks (a score above lowTable's at the
// default), and on a true endIt ended by Ctrl+Alt
// until the name is asked for.
async function playGame(page, { ticks = 10, endIt = true } = {}) {
  const games = (await page.evaluate(() => window.kelvoxTest.game())).games;
  await chooseLine(page, 'Play Kelvox');
  await until('the game runs', () => page.evaluate((n, t) => {
    const now = window.kelvoxTest.game();
    return now.games === n + 1 && now.ticks > t;
  }, games, ticks));
  if (endIt) {
    await page.keyboard.down('ControlLeft');
    await page.keyboard.down('AltLeft');
    await until('the name is asked for', async () => (await screenText(page)).includes("PLAYER'S NAME"), 10000);
    await page.keyboard.up('AltLeft');
    await page.keyboard.up('ControlLeft');
  }
}

// Runs a test's body and ends the process as CTest reads it: a line that says passed, or the
// failure (its message alone when it is a Failure) and status 1.
function runTest(name, run) {
  run().then(() => {
    console.log(`${name}: passed`);
  }, (error) => {
    console.error(`${name}: FAILED: ` + (error instanceof Failure ? error.message : error.stack));
    process.exit(1);
  });
}

module.exports = {
  Failure, runTest, openSite, until, pause, menuRows, optionalFile, lowTable, screenText, endTitle, chooseLine,
  playGame,
};

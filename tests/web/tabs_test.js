#!/usr/bin/env node
// Tabs of the page in one browser profile, in headless Chromium. Two tabs that both reach the
// name entry on one table and then save in turn keep both names, the first save asking for
// persistent storage; a kelvox.joy that only one tab wrote outlives the other's save; the other
// tab reads and shows the new table. A tab put behind
// another stands still (no ticks, its sound's output suspended) and goes on when brought to the
// front; with ?run-hidden it keeps running behind.
'use strict';

const {
  Failure, openSite, until, pause, optionalFile, lowTable, screenText, endTitle, chooseLine, playGame, runTest
} = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
const TABLE_FILE = 'kelvox.t40';
const JOY_FILE = 'kelvox.joy';
const JOY_BYTES = Array.from(Buffer.from('10\r\n12\r\n200\r\n210\r\n', 'latin1'));

const hook = (page, expression, ...args) => page.evaluate(expression, ...args);
const ticks = async (page) => (await hook(page, () => window.kelvoxTest.game())).ticks;
const stored = async (page, name) => Buffer.from(await hook(page, (n) => window.kelvoxTest.readFile(n), name));

// Counts the page's requests for persistent storage in window.kelvoxPersistAsked.
function countPersistRequests() {
  window.kelvoxPersistAsked = 0;
  const persist = navigator.storage.persist.bind(navigator.storage);
  navigator.storage.persist = () => {
    window.kelvoxPersistAsked++;
    return persist();
  };
}

async function openTab(site, words, problems, prepare) {
  const page = await site.browser.newPage();
  if (prepare) {
    await page.evaluateOnNewDocument(prepare);
  }
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && !optionalFile(message.location().url)) {
      problems.push('console error: ' + message.text());
    }
  });
  await page.goto(site.base + 'index.html?test' + words, { waitUntil: 'load' });
  await until('the page is ready', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
  return page;
}

async function startToMenu(page) {
  await page.bringToFront();
  await page.keyboard.press('Space');
  await until('the program runs', () => hook(page, () => window.kelvoxTest.phase() === 'running'));
  await endTitle(page);
}

async function typeName(page, name) {
  await page.bringToFront();
  await page.keyboard.type(name, { delay: 60 });
  await page.keyboard.press('Enter');
}

async function twoTabs(site, problems, step) {
  step('two tabs start on one table and both reach the name entry');
  const first = await openTab(site, '&run-hidden', problems, countPersistRequests);
  const askedBefore = await hook(first, () => window.kelvoxPersistAsked);
  await hook(first, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, lowTable());
  const askedAfter = await hook(first, () => window.kelvoxPersistAsked);
  if (askedBefore !== 0 || askedAfter !== 1) {
    throw new Failure('persistent storage asked ' + askedBefore + ' times before the first save, ' + askedAfter + ' after');
  }
  const second = await openTab(site, '&run-hidden', problems);
  await startToMenu(first);
  await playGame(first);
  await startToMenu(second);
  await playGame(second);

  step('a kelvox.joy written by the second tab alone');
  await hook(second, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), JOY_FILE, JOY_BYTES);

  step('the first tab saves its name, then the second tab saves its own over the table it began with');
  await typeName(first, 'Alpha');
  await until('the first tab is back at the menu', async () => (await screenText(first)).includes('Exit The Program'), 10000);
  await until('the first tab\'s table is kept', () => hook(first, () => window.kelvoxTest.savesDone() >= 2 && !window.kelvoxTest.saving()));
  await typeName(second, 'Bravo');
  // The second tab saw a table that changed meanwhile: it shows it as saved and waits for a key.
  await until('the second tab shows the table as saved', async () => {
    const text = await screenText(second);
    return text.includes('Alpha') && text.includes('Bravo') && text.includes('Press Any Key');
  }, 10000);
  await second.keyboard.press('Space');
  await until('the second tab is back at the menu', async () => (await screenText(second)).includes('Exit The Program'), 10000);
  await until('the second tab\'s table is kept', () => hook(second, () => !window.kelvoxTest.saving()));

  step('a new tab finds both names and the second tab\'s kelvox.joy');
  const third = await openTab(site, '', problems);
  const table = (await stored(third, TABLE_FILE)).toString('latin1');
  if (!table.includes('Alpha') || !table.includes('Bravo') || table.length !== 1200) {
    throw new Failure('the kept table begins ' + JSON.stringify(table.slice(0, 90)));
  }
  if (!(await stored(third, JOY_FILE)).equals(Buffer.from(JOY_BYTES))) {
    throw new Failure('the second tab\'s kelvox.joy was not kept whole');
  }
  await third.close();

  step('the first tab reads the new table and shows it from the menu');
  await until('the first tab has the new table', async () => (await stored(first, TABLE_FILE)).toString('latin1').includes('Bravo'));
  await first.bringToFront();
  await chooseLine(first, 'View The Top Forty');
  await until('the first tab shows both names', async () => {
    const text = await screenText(first);
    return text.includes('Alpha') && text.includes('Bravo');
  }, 10000);
  await first.keyboard.press('Space');
  await first.close();
  await second.close();
}

async function hiddenTabs(site, problems, step) {
  step('a tab and a ?run-hidden tab each play a game');
  const held = await openTab(site, '', problems);
  const running = await openTab(site, '&run-hidden', problems);
  for (const page of [held, running]) {
    await startToMenu(page);
    await playGame(page, { ticks: 5, endIt: false });
  }

  step('behind another tab the first stands still and the ?run-hidden one goes on');
  await held.bringToFront();
  await until('the first tab ticks in front', async () => (await ticks(held)) > 8, 10000);
  const front = await site.browser.newPage();
  await until('the first tab is out of sight', () => hook(held, () => window.kelvoxTest.away()), 5000);
  const heldAt = await ticks(held);
  const runningAt = await ticks(running);
  await pause(2000);
  const heldAfter = await ticks(held);
  const audio = await hook(held, () => window.kelvoxTest.audio());
  if (heldAfter !== heldAt) {
    throw new Failure('the hidden tab ticked from ' + heldAt + ' to ' + heldAfter);
  }
  if (audio && audio.state === 'running') {
    throw new Failure('the hidden tab\'s sound output still runs');
  }
  if ((await ticks(running)) <= runningAt) {
    throw new Failure('the ?run-hidden tab stood still behind');
  }

  step('brought to the front, the first tab goes on from where it stood');
  await held.bringToFront();
  await until('the first tab ticks again', async () => (await ticks(held)) > heldAt + 3, 10000);
  const game = await hook(held, () => window.kelvoxTest.game());
  if (game.games !== 1 || game.game_over !== 0) {
    throw new Failure('the game did not go on: ' + JSON.stringify(game));
  }
  await front.close();
  await held.close();
  await running.close();
}

// Each part in a browser of its own: the first leaves a calibration that would turn the
// joystick on for the second.
async function run() {
  const problems = [];
  const step = (name) => console.log('- ' + name);
  for (const part of [twoTabs, hiddenTabs]) {
    const site = await openSite(SITE_DIR);
    try {
      await part(site, problems, step);
    } finally {
      await site.close();
    }
  }
  if (problems.length > 0) {
    throw new Failure('the pages reported problems:\n  ' + problems.join('\n  '));
  }
}

runTest('web tabs test', run);

#!/usr/bin/env node
// The page when the browser's storage fails it, in headless Chromium: without IndexedDB, or with
// indexedDB.open throwing as blocked storage does, it plays from memory and says the table will
// not be kept; a write that throws (a full storage) is told on the page beside the picture and
// by the game, and the table after a reload is the one it said; storage cleared mid-game is told
// and the next save is kept again.
'use strict';

const { Failure, openSite, until, lowTable, screenText, endTitle, playGame, runTest } = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
const TABLE_FILE = 'kelvox.t40';
const NOT_KEPT = 'This browser keeps no files for the page: the Top Forty will not be kept.';

const hook = (page, expression, ...args) => page.evaluate(expression, ...args);
const filesNotice = (page) => page.$eval('#files-notice', (element) => (element.hidden ? '' : element.textContent));
const table = async (page) => Buffer.from(await hook(page, (n) => window.kelvoxTest.readFile(n), TABLE_FILE)).toString('latin1');

// What the page is given in place of the browser's IndexedDB, before its scripts run.
const BROKEN_STORAGE = {
  'removed': () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); },
  'throwing on open': () => {
    const refusing = { open: () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } };
    Object.defineProperty(window, 'indexedDB', { value: refusing });
  },
};

async function openPage(site, problems, prepare) {
  const page = await site.browser.newPage();
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  if (prepare) {
    await page.evaluateOnNewDocument(prepare);
  }
  await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
  await until('the page is ready', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
  return page;
}

async function startToMenu(page) {
  await page.keyboard.press('Space');
  await until('the program runs', () => hook(page, () => window.kelvoxTest.phase() === 'running'));
  await endTitle(page);
}

async function saveName(page, name) {
  await page.keyboard.type(name, { delay: 60 });
  await page.keyboard.press('Enter');
}

const backAtMenu = (page) => until('the menu is back', async () => (await screenText(page)).includes('Exit The Program'), 10000);

async function withoutStorage(site, problems, step) {
  for (const [how, prepare] of Object.entries(BROKEN_STORAGE)) {
    step('IndexedDB ' + how + ': the page says the table is not kept and plays from memory');
    const page = await openPage(site, problems, prepare);
    if ((await filesNotice(page)) !== NOT_KEPT) {
      throw new Failure('the page says ' + JSON.stringify(await filesNotice(page)));
    }
    await hook(page, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, lowTable());
    await startToMenu(page);
    await playGame(page);
    await saveName(page, 'Memo');
    await backAtMenu(page);
    if (!(await table(page)).includes('Memo')) {
      throw new Failure('the name is not in the table in memory');
    }
    await page.close();
  }
}

async function fullStorage(site, problems, step) {
  step('a write that throws as a full storage does is told on the page and by the game');
  const page = await openPage(site, problems);
  await hook(page, (name, bytes) => window.kelvoxTest.writeFile(name, bytes), TABLE_FILE, lowTable());
  await startToMenu(page);
  await playGame(page);
  await hook(page, () => {
    IDBObjectStore.prototype.put = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  await saveName(page, 'Lost');
  await until('the game says the name was not saved', async () => (await screenText(page)).includes(
    'Your name could not be saved to kelvox.t40: No space left on device'), 10000);
  const told = await filesNotice(page);
  if (told !== 'cannot save kelvox.t40: the browser\'s storage for this page is full') {
    throw new Failure('the page says ' + JSON.stringify(told));
  }
  if ((await table(page)).includes('Lost')) {
    throw new Failure('the folder holds the name that was not kept');
  }

  step('after a reload the table is the one kept, as told');
  await page.reload({ waitUntil: 'load' });
  await until('the page is ready again', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
  const kept = await table(page);
  if (kept.includes('Lost') || !kept.includes('Old00')) {
    throw new Failure('the table after the reload begins ' + JSON.stringify(kept.slice(0, 60)));
  }
  return page;
}

async function clearedStorage(site, page, step) {
  step('storage cleared mid-game is told, and the next save is kept again');
  await startToMenu(page);
  await playGame(page);
  const session = await page.target().createCDPSession();
  await session.send('Storage.clearDataForOrigin', { origin: new URL(site.base).origin, storageTypes: 'indexeddb' });
  await until('the page tells the storage was cleared', async () => (await filesNotice(page)).includes('cleared'), 10000);
  await saveName(page, 'Again');
  await backAtMenu(page);
  await until('the table is kept', () => hook(page, () => !window.kelvoxTest.saving()));
  await page.reload({ waitUntil: 'load' });
  await until('the page is ready again', () => hook(page, () => window.kelvoxTest.phase() === 'ready'));
  const kept = await table(page);
  if (!kept.includes('Again') || !kept.includes('Old00')) {
    throw new Failure('the table after the reload begins ' + JSON.stringify(kept.slice(0, 60)));
  }
}

async function run() {
  const site = await openSite(SITE_DIR);
  const problems = [];
  const step = (name) => console.log('- ' + name);
  try {
    await withoutStorage(site, problems, step);
    const page = await fullStorage(site, problems, step);
    await clearedStorage(site, page, step);
  } finally {
    await site.close();
  }
  if (problems.length > 0) {
    throw new Failure('the pages reported problems:\n  ' + problems.join('\n  '));
  }
}

runTest('web storage test', run);

#!/usr/bin/env node
// The page as an installed web app in headless Chromium: its manifest passes Chromium's own
// installability check with the icons made of the game's art, its service worker keeps every
// file of the site under the version the build stamped, a reload with the network off (CDP
// emulation) asks the server for nothing and still starts the game, and a new version of the
// site is taken at the next start, its old files dropped.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Failure, openSite, until, runTest } = require('./browser');

const SITE_DIR = process.env.KELVOX_SITE_DIR;
const NEW_TITLE = 'Kelvox, the next version';

// The width and height in a PNG's header.
function pngSize(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.subarray(1, 4).toString('latin1') !== 'PNG') {
    throw new Failure(file + ' is no PNG');
  }
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The version and file list the build wrote into the service worker.
function stamped(dir) {
  const worker = fs.readFileSync(path.join(dir, 'service_worker.js'), 'utf8');
  const version = worker.match(/const VERSION = '([0-9a-f]{16})';/);
  const files = worker.match(/const FILES = \[([^\]]*)\]/);
  if (!version || !files) {
    throw new Failure('the service worker has no stamped version or file list');
  }
  return { version: version[1], files: files[1].match(/'[^']+'/g).map((f) => f.slice(1, -1)) };
}

// The caches the service worker made, with the files each holds.
const caches = (page) => page.evaluate(async () => {
  const found = {};
  for (const name of await window.caches.keys()) {
    const cache = await window.caches.open(name);
    found[name] = (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1)).sort();
  }
  return found;
});

const ready = (page) => until('the page is ready', () => page.evaluate(
  () => window.kelvoxTest !== undefined && window.kelvoxTest.phase() === 'ready').catch(() => false));

async function run() {
  // A copy of the site, which the test makes a new version of.
  const siteDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-site-'));
  fs.cpSync(SITE_DIR, siteDir, { recursive: true });
  const site = await openSite(siteDir, { viewport: { width: 390, height: 844, hasTouch: true, isMobile: true } });
  const problems = [];
  try {
    const page = await site.browser.newPage();
    page.on('pageerror', (error) => problems.push('page error: ' + error.message));
    const step = (name) => console.log('- ' + name);

    step('the service worker keeps every file of the site under the stamped version');
    const { version, files } = stamped(siteDir);
    const onDisk = fs.readdirSync(siteDir).filter((name) => name !== 'service_worker.js').sort();
    if (JSON.stringify([...files].sort()) !== JSON.stringify(onDisk)) {
      throw new Failure('the service worker lists ' + files.join(' ') + ' of ' + onDisk.join(' '));
    }
    await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
    await ready(page);
    await until('the service worker controls the page', () => page.evaluate(() => navigator.serviceWorker.controller !== null));
    const kept = await caches(page);
    if (JSON.stringify(kept) !== JSON.stringify({ ['kelvox-' + version]: [...files].sort() })) {
      throw new Failure('the caches hold ' + JSON.stringify(kept));
    }

    step("the manifest passes Chromium's installability check, with icons of 192 and 512 pixels");
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length > 0) {
      throw new Failure('not installable: ' + JSON.stringify(installabilityErrors));
    }
    const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));
    for (const icon of manifest.icons.filter((i) => i.type === 'image/png')) {
      const size = pngSize(path.join(siteDir, icon.src)).join('x');
      if (size !== icon.sizes) {
        throw new Failure(`${icon.src} is ${size}, the manifest says ${icon.sizes}`);
      }
    }
    if (!['fullscreen', 'standalone'].includes(manifest.display)) {
      throw new Failure('the manifest displays ' + manifest.display);
    }

    step('offline, a reload asks the server for nothing and the game starts');
    await page.setOfflineMode(true);
    const asked = site.requests();
    await page.reload({ waitUntil: 'load' });
    await ready(page);
    await page.click('#notice');
    await until('the program runs', () => page.evaluate(() => window.kelvoxTest.phase() === 'running'));
    await until('the first picture', () => page.evaluate(() => window.kelvoxTest.timing().firstPicture !== null));
    const sound = await page.evaluate(() => window.kelvoxTest.audio());
    if (!sound || sound.state !== 'running') {
      throw new Failure('offline, the speaker did not start: ' + JSON.stringify(sound));
    }
    if (site.requests() !== asked) {
      throw new Failure(`offline, the server was asked ${site.requests() - asked} times`);
    }

    step('a new version of the site is taken at the next start, and the old one dropped');
    await page.setOfflineMode(false);
    const index = path.join(siteDir, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>Kelvox</title>', `<title>${NEW_TITLE}</title>`));
    const worker = path.join(siteDir, 'service_worker.js');
    const newVersion = version.split('').reverse().join('');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(version, newVersion));
    await page.reload({ waitUntil: 'load' });
    await until('the new version shows', () => page.evaluate(() => document.title).then(
      (title) => title === NEW_TITLE, () => false));
    await ready(page);
    await until('only the new version is kept', async () => {
      const now = await caches(page);
      return JSON.stringify(Object.keys(now)) === JSON.stringify(['kelvox-' + newVersion]);
    }, 5000);
  } finally {
    await site.close();
    fs.rmSync(siteDir, { recursive: true, force: true });
  }
  if (problems.length > 0) {
    throw new Failure('the page reported problems:\n  ' + problems.join('\n  '));
  }
}

runTest('web app test', run);

#!/usr/bin/env node
// Figures of the web page in headless Chromium: the site's size raw and compressed, load to
// first picture, the tab's processor use on the title's final wait, the menu and a level-1 game
// (with the program's sleeps a second by length and the audio output's resumes), key to picture,
// and on a phone's viewport tap to picture and the first start offline. With
// --before OLD_SITE another build of the site is measured by turns with it, and with --window
// KELVOX DATA_DIR the window's figures from present_bench.py come in the same run. With --deep
// BIN_DIR (deep_game_script, kelvox-sim and the shape files) the diving bot's game is recorded
// and replayed on level 150, on the page (silent, as its replays are; 16x up to there) and in
// the window; on the page a probe then counts its sleeps by length, its pictures' rows, columns and
// time, and Chrome's profiler samples its thread. Each run also measures the browser's own cost of
// a canvas's animation frames, with no program (the floor under the page's figures); --deep-only
// measures the level-150 replay and the floors alone. Prints figures; asserts none.
//   NODE_PATH=build/web-test/node_modules node bench/web_page_bench.js build/site \
//     [--before OLD_SITE] [--window build/bin/kelvox build/bin] [--deep build/bin [--deep-only]]
//     [--runs N]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { openSite, until, pause, endTitle, chooseLine } = require('../tests/web/browser');

const { execFileSync } = require('child_process');

const argv = process.argv.slice(2);
function option(name, count) {
  const at = argv.indexOf(name);
  return at < 0 ? null : argv.splice(at, count + 1).slice(1);
}
const BEFORE_DIR = (option('--before', 1) || [null])[0];
const WINDOW = option('--window', 2);
const DEEP_DIR = (option('--deep', 1) || [null])[0];
// --deep-only: the level-150 replay alone (with its probe and the floors), nothing else.
const DEEP_ONLY = option('--deep-only', 0) !== null;
const RUNS = Number((option('--runs', 1) || [2])[0]);
const SITE_DIR = argv[0] || 'build/site';
// The title reaches its final wait (palette entry 0 changing every 15 ms) this long after the
// click, as in present_bench.py.
const TITLE_MS = 7000;
const LOADS = 5;
const CPU_SECONDS = 5;
// The level-1 game ticks 2.4 times a second: five seconds are a dozen ticks and some of a game's
// events, too few for a figure steadier than the clock ticks' 0.2%.
const GAME_CPU_SECONDS = 15;
const KEY_PRESSES = 20;
const TAPS = 100;
const PHONE = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const SITE_GOAL_BYTES = 500 * 1024;
const CLOCK_TICKS_PER_S = 100; // USER_HZ of /proc/PID/stat
// The diving bot's game of this many minutes reaches level DEEP_LEVEL some way before its end;
// it is measured a second after it gets there.
const DEEP_MINUTES = 4;
const DEEP_LEVEL = 150;
const DEEP_SETTLE_MS = 1000;
// The game ends some 66 s after it reaches DEEP_LEVEL: time for the share, the probe and a profile.
const DEEP_CPU_SECONDS = 10;

// The diving bot's game recorded by the simulator, and its first tick on DEEP_LEVEL (from the
// simulator's trace: the page's replay plays the same ticks).
function deepRecording(dir) {
  const binDir = path.resolve(dir);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvox-deep-'));
  for (const name of ['kelvox.ega', 'kelvox.cga']) {
    fs.copyFileSync(path.join(binDir, name), path.join(folder, name));
  }
  const script = execFileSync(path.join(binDir, 'deep_game_script'), [String(DEEP_MINUTES)],
    { cwd: folder, encoding: 'utf8' });
  fs.writeFileSync(path.join(folder, 'deep.txt'), script);
  fs.rmSync(path.join(folder, 'kelvox.t40'), { force: true }); // the replay starts with no table
  execFileSync(path.join(binDir, 'kelvox-sim'), ['--script', 'deep.txt', '--record', 'deep.rec',
    '--trace', 'trace.jsonl', '--', 'EGA'], { cwd: folder });
  const deep = fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').split('\n')
    .filter((line) => line !== '').map((line) => JSON.parse(line))
    .find((line) => line.tick !== undefined && line.level >= DEEP_LEVEL);
  const file = path.join(folder, 'deep.rec');
  console.log(`the diving bot's ${DEEP_MINUTES}-minute game: level ${deep.level} at tick ${deep.tick}`);
  return { file, text: fs.readFileSync(file, 'latin1'), tick: deep.tick, atSeconds: null };
}

function sizes(siteDir) {
  console.log(`${siteDir}: file sizes (bytes): raw, gzip -9`);
  let raw = 0;
  let packed = 0;
  let siteRaw = 0;
  let sitePacked = 0;
  for (const name of fs.readdirSync(siteDir).sort()) {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`  ${name.padEnd(20)} ${String(bytes.length).padStart(8)} ${String(gz).padStart(8)}`);
    if (name === 'kelvox.js' || name === 'kelvox.wasm') {
      raw += bytes.length;
      packed += gz;
    }
    siteRaw += bytes.length;
    sitePacked += gz;
  }
  console.log(`  kelvox.js + kelvox.wasm: ${raw} raw, ${packed} compressed`);
  console.log(`  the whole site: ${siteRaw} raw, ${sitePacked} compressed ` +
    `(${(sitePacked / 1024).toFixed(0)} KB of the goal's ${SITE_GOAL_BYTES / 1024} KB)`);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p99 = (values) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.99) - 1];

// Processor time, in clock ticks, of every thread of every Chromium process, keyed by process
// kind, thread name and id.
function chromiumThreads(browserPid) {
  const ticks = {};
  const walk = (pid) => {
    let cmdline;
    try {
      cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (error) {
      return;
    }
    const kind = (cmdline.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks[`${kind} ${name} ${task}`] = Number(fields[11]) + Number(fields[12]); // utime, stime
        fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ')
          .filter((c) => c !== '').forEach((child) => walk(Number(child)));
      } catch (error) {
        // a thread that ended meanwhile
      }
    }
  };
  walk(browserPid);
  return ticks;
}

// The tab's (renderer processes') and all of Chromium's share of one core over cpuSeconds, in
// per cent; the threads from 1% printed under what.
async function cpuShare(site, what, cpuSeconds = CPU_SECONDS) {
  const pid = site.browser.process().pid;
  const before = chromiumThreads(pid);
  const start = Date.now();
  await pause(cpuSeconds * 1000);
  const after = chromiumThreads(pid);
  const seconds = (Date.now() - start) / 1000;
  const percent = (ticks) => 100 * ticks / CLOCK_TICKS_PER_S / seconds;
  const used = Object.keys(after).map((key) => [key, after[key] - (before[key] || 0)]);
  const sum = (kind) => used.filter(([key]) => kind === null || key.startsWith(kind + ' '))
    .reduce((total, [, ticks]) => total + ticks, 0);
  const figures = { tab: percent(sum('renderer')), all: percent(sum(null)) };
  console.log(`  ${what}: the tab (renderer) ${figures.tab.toFixed(1)}%, all of Chromium ` +
    `${figures.all.toFixed(1)}% of one core over ${seconds.toFixed(0)} s; threads from 1%:`);
  used.filter(([, ticks]) => percent(ticks) >= 1)
    .sort((a, b) => b[1] - a[1])
    .forEach(([key, ticks]) => console.log(`    ${percent(ticks).toFixed(1).padStart(5)}% ${key.replace(/ \d+$/, '')}`));
  return figures;
}

// The program's sleeps by length (under 3 ms the tick's click, then the buttons' settling, the
// speaker's pumping, the tick's own wait), with the audio output's resumes and the pictures drawn,
// counted in window.kelvoxSleeps from now until read.
const SLEEP_KINDS = [[3, 'under 3 ms'], [8, '3 to 8 ms'], [9, '8 ms'], [Infinity, '9 ms and more']];
async function countSleeps(page) {
  await page.evaluate((limits) => {
    const start = () => [window.kelvoxTest.audio().resumes, window.kelvoxTest.timing().pictures];
    const [resumes, pictures] = start();
    const counts = {};
    Object.defineProperty(window, 'kelvoxSleeps', {
      configurable: true,
      get: () => Object.assign({}, counts, {
        resumes: window.kelvoxTest.audio().resumes - resumes,
        pictures: window.kelvoxTest.timing().pictures - pictures,
      }),
    });
    const sleep = Module.kelvoxSleep;
    Module.kelvoxSleep = (ms) => {
      const kind = limits.find(([below]) => ms < (below === null ? Infinity : below))[1];
      counts[kind] = (counts[kind] || 0) + 1;
      return sleep(ms);
    };
  }, SLEEP_KINDS.map(([below, kind]) => [below === Infinity ? null : below, kind]));
}

// Prints the sleeps counted since countSleeps, from the page's time startMs; the sleeps a second.
async function printSleeps(page, startMs) {
  const [wakes, nowMs] = await page.evaluate(() => [window.kelvoxSleeps, performance.now()]);
  const seconds = (nowMs - startMs) / 1000;
  const perSecond = (count) => (count / seconds).toFixed(1);
  console.log(`  the program's sleeps a second (the page's timer wakes) by length: ${SLEEP_KINDS.map(([, kind]) =>
    `${kind} ${perSecond(wakes[kind] || 0)}`).join(', ')}; audio output resumed ${perSecond(wakes.resumes)}, ` +
    `pictures ${perSecond(wakes.pictures)} a second`);
  return SLEEP_KINDS.reduce((sum, [, kind]) => sum + (wakes[kind] || 0), 0) / seconds;
}

// One site's figures in a fresh browser: loads, the title's final wait, the menu, key to
// picture and a level-1 game; the phone's figures too when phoneToo.
async function measureSite(siteDir, phoneToo, deep) {
  console.log(`${siteDir}:`);
  const figures = {};
  const site = await openSite(siteDir, { extraFiles: deep ? { 'deep.rec': deep.text } : {} });
  if (DEEP_ONLY) {
    try {
      return await deepGame(site, deep);
    } finally {
      await site.close();
    }
  }
  try {
    const page = await site.browser.newPage();
    const ready = [];
    const first = [];
    for (let i = 0; i < LOADS; i++) {
      await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
      await until('ready', () => page.evaluate(() => window.kelvoxTest.phase() === 'ready'));
      await page.click('#notice');
      await until('a picture', () => page.evaluate(() => window.kelvoxTest.timing().firstPicture !== null));
      const t = await page.evaluate(() => window.kelvoxTest.timing());
      ready.push(t.ready);
      first.push(t.firstPicture - t.started);
    }
    figures['navigation to "Click or press a key", median ms'] = median(ready);
    figures['click to first picture, median ms'] = median(first);
    const started = await page.evaluate(() => window.kelvoxTest.timing().started);
    await pause(Math.max(0, started + TITLE_MS - (await page.evaluate(() => performance.now()))));
    await countSleeps(page);
    const titleStart = await page.evaluate(() => performance.now());
    const title = await cpuShare(site, "title's final wait");
    figures["title's final wait, sleeps a second"] = await printSleeps(page, titleStart);
    figures["title's final wait, tab %"] = title.tab;
    figures["title's final wait, all of Chromium %"] = title.all;

    await endTitle(page);
    await pause(3000); // the audio output suspended after the title's last tone
    const menu = await cpuShare(site, 'Functions Menu, nothing changes');
    figures['Functions Menu, tab %'] = menu.tab;
    figures['Functions Menu, all of Chromium %'] = menu.all;

    const delays = await inputToPicture(page, KEY_PRESSES, 'keydown',
      (i) => page.keyboard.press(i % 2 === 0 ? 'ArrowDown' : 'ArrowUp'));
    figures['key to picture (menu highlight), median ms'] = median(delays);
    figures['key to picture, longest ms'] = Math.max(...delays);

    await chooseLine(page, 'Play Kelvox');
    await until('a game', () => page.evaluate(() => window.kelvoxTest.game().ticks > 1));
    await countSleeps(page);
    const ticksBefore = await page.evaluate(() => [window.kelvoxTest.game().ticks, performance.now()]);
    const game = await cpuShare(site, 'level-1 game, nobody steering', GAME_CPU_SECONDS);
    figures['level-1 game, tab %'] = game.tab;
    figures['level-1 game, all of Chromium %'] = game.all;
    const ticksAfter = await page.evaluate(() => [window.kelvoxTest.game().ticks, performance.now()]);
    const seconds = (ticksAfter[1] - ticksBefore[1]) / 1000;
    figures['level-1 game, ticks a second'] = (ticksAfter[0] - ticksBefore[0]) / seconds;
    figures['level-1 game, sleeps a second'] = await printSleeps(page, ticksBefore[1]);
    figures['level-1 game, audio resumes a second'] = (await page.evaluate(() => window.kelvoxSleeps)).resumes / seconds;
    const sound = await page.evaluate(() => window.kelvoxTest.audio());
    console.log(`  sound: ${sound.rate} Hz, lead 30 ms + reported base latency ${(sound.baseLatency * 1000).toFixed(1)} ms` +
      ` + output latency ${(sound.outputLatency * 1000).toFixed(1)} ms`);
    await page.close();
    if (deep) {
      Object.assign(figures, await deepGame(site, deep));
    }
    if (phoneToo) {
      await phone(site);
    }
  } finally {
    await site.close();
  }
  return figures;
}

// The replay of the deep game on level DEEP_LEVEL, at 1x, alone in the browser; deep.atSeconds
// becomes the program's time there, for the window.
async function deepGame(site, deep) {
  const page = await site.browser.newPage();
  await page.goto(site.base + 'index.html?test&replay=deep.rec', { waitUntil: 'load' });
  await until('the replay', () => page.evaluate(() => window.kelvoxTest.phase() === 'running'));
  await page.click('#replay-16x');
  await until(`tick ${deep.tick}`, () => page.evaluate((tick) => window.kelvoxTest.game().ticks >= tick, deep.tick),
    DEEP_MINUTES * 60000, 20);
  await page.click('#replay-1x');
  await pause(DEEP_SETTLE_MS);
  deep.atSeconds = (await page.evaluate(() => Module._web_now_ms())) / 1000;
  console.log(`  the replay at tick ${await page.evaluate(() => window.kelvoxTest.game().ticks)}, ` +
    `${deep.atSeconds.toFixed(1)} s from its start`);
  const ticksBefore = await page.evaluate(() => [window.kelvoxTest.game().ticks, performance.now()]);
  const share = await cpuShare(site, `level-${DEEP_LEVEL} game (replay, silent)`, DEEP_CPU_SECONDS);
  const ticksAfter = await page.evaluate(() => [window.kelvoxTest.game().ticks, performance.now()]);
  const probe = await probeDeep(page);
  await profilePage(page, `level-${DEEP_LEVEL} game`);
  await page.close();
  return Object.assign({
    [`level-${DEEP_LEVEL} game (replay), tab %`]: share.tab,
    [`level-${DEEP_LEVEL} game (replay), all of Chromium %`]: share.all,
    [`level-${DEEP_LEVEL} game, ticks a second`]:
      (ticksAfter[0] - ticksBefore[0]) * 1000 / (ticksAfter[1] - ticksBefore[1]),
  }, probe);
}

// What the page does in a replay over PROBE_SECONDS (after the share is measured: the counting
// costs a little): the program's sleeps by their whole milliseconds asked (the page's timer
// wakes) and how late they end, the pictures with their canvas rows and runs of rows, the time
// the program takes for each (the scaler), the putImageData calls and their time.
const PROBE_SECONDS = 5;
const PROFILE_LINES = Number(process.env.PROFILE_LINES || 12);
async function probeDeep(page) {
  await page.evaluate(() => {
    const probe = {
      sleeps: {}, late: 0, pictures: 0, rows: 0, takeMs: 0, puts: 0, putMs: 0,
      changedPixels: 0, runPixels: 0, rectPixels: 0, shown: null, width: 0, clockReads: 0,
      start: performance.now(),
    };
    window.kelvoxProbe = probe;
    const sleep = Module.kelvoxSleep;
    const take = Module._web_take_picture;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    const now = Module.kelvoxNow;
    Module.kelvoxNow = () => {
      probe.clockReads++;
      return now();
    };
    probe.stop = () => {
      Module.kelvoxNow = now;
      Module.kelvoxSleep = sleep;
      Module._web_take_picture = take;
      CanvasRenderingContext2D.prototype.putImageData = put;
    };
    Module.kelvoxSleep = (ms) => {
      const asked = Math.ceil(ms);
      const from = performance.now();
      probe.sleeps[asked] = (probe.sleeps[asked] || 0) + 1;
      return sleep(ms).then((early) => {
        probe.late += Math.max(0, performance.now() - from - asked);
        return early;
      });
    };
    // The canvas's pixels in the program's memory, as the last picture taken left them.
    let canvas = null;
    let width = 0;
    Module._web_take_picture = (...args) => {
      const from = performance.now();
      const at = take(...args);
      probe.takeMs += performance.now() - from;
      if (at !== 0) {
        const [pixels, canvasWidth, canvasHeight] = Module.HEAP32.subarray(at >> 2, (at >> 2) + 3);
        width = canvasWidth;
        canvas = new Uint32Array(Module.HEAPU8.buffer, pixels, canvasWidth * canvasHeight);
        if (!probe.shown || probe.shown.length !== canvas.length) {
          probe.shown = canvas.slice();
        }
        probe.pictures++;
      }
      return at;
    };
    // Each putImageData's rows, their pixels that changed since they were last handed over, and
    // the columns from the first changed pixel to the last.
    CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, left, top, columns, rows) {
      const from = performance.now();
      put.call(this, image, dx, dy, left, top, columns, rows);
      probe.putMs += performance.now() - from;
      probe.puts++;
      probe.rows += rows;
      probe.rectPixels += rows * columns;
      probe.width = width;
      let first = width;
      let last = -1;
      for (let y = top; y < top + rows; y++) {
        for (let x = 0; x < width; x++) {
          if (canvas[y * width + x] !== probe.shown[y * width + x]) {
            first = Math.min(first, x);
            last = Math.max(last, x);
            probe.changedPixels++;
          }
        }
      }
      probe.runPixels += rows * Math.max(0, last - first + 1);
      probe.shown.set(canvas.subarray(top * width, (top + rows) * width), top * width);
    };
  });
  await pause(PROBE_SECONDS * 1000);
  const p = await page.evaluate(() => {
    window.kelvoxProbe.stop();
    return Object.assign({}, window.kelvoxProbe, { shown: null, stop: null, end: performance.now() });
  });
  const seconds = (p.end - p.start) / 1000;
  const wakes = Object.values(p.sleeps).reduce((a, b) => a + b, 0);
  const byLength = Object.keys(p.sleeps).map(Number).sort((a, b) => a - b)
    .map((ms) => `${ms} ms ${(p.sleeps[ms] / seconds).toFixed(1)}`).join(', ');
  console.log(`  probe over ${seconds.toFixed(1)} s: sleeps a second ${(wakes / seconds).toFixed(1)} ` +
    `(by whole ms asked: ${byLength}), ending ${(p.late / Math.max(1, wakes)).toFixed(2)} ms late on average; ` +
    `the page's clock read ${(p.clockReads / seconds).toFixed(0)} times a second`);
  const per = (value) => (value / Math.max(1, p.pictures));
  console.log(`    pictures ${(p.pictures / seconds).toFixed(1)} a second, each ${per(p.rows).toFixed(0)} canvas rows ` +
    `in ${per(p.puts).toFixed(1)} runs; the program's picture (scaler) ${per(p.takeMs).toFixed(3)} ms, ` +
    `putImageData ${(p.puts / seconds).toFixed(1)} a second, ${per(p.putMs).toFixed(3)} ms a picture`);
  const share = (pixels) => (100 * pixels / Math.max(1, p.rows * p.width)).toFixed(1);
  console.log(`    of the runs' rows' pixels, ${share(p.changedPixels)}% changed; each run's columns from its ` +
    `first to its last change ${share(p.runPixels)}%; handed over ${share(p.rectPixels)}%`);
  return {
    [`level-${DEEP_LEVEL} game, sleeps a second`]: wakes / seconds,
    [`level-${DEEP_LEVEL} game, canvas rows a picture`]: per(p.rows),
    [`level-${DEEP_LEVEL} game, ms a picture (program + putImageData)`]: per(p.takeMs + p.putMs),
    [`level-${DEEP_LEVEL} game, % of those rows' pixels handed over`]: Number(share(p.rectPixels)),
  };
}

// Chrome's profiler on the page's thread over PROBE_SECONDS: how busy it is and where its
// samples fall (the program's WebAssembly, the page's script, the browser's own work).
async function profilePage(page, what) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await pause(PROBE_SECONDS * 1000);
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  let total = 0;
  profile.samples.forEach((id, i) => {
    const us = profile.timeDeltas[i + 1] || 0;
    const frame = nodes.get(id).callFrame;
    const where = frame.url === '' ? '' : ' ' + frame.url.replace(/^.*\//, '').replace(/\?.*$/, '');
    const key = (frame.functionName || '(anonymous)') + where;
    self.set(key, (self.get(key) || 0) + us);
    total += us;
  });
  const idle = self.get('(idle)') || 0;
  const busy = total - idle;
  console.log(`  ${what}, Chrome's profiler: the page's thread busy ${(100 * busy / total).toFixed(1)}% ` +
    `of ${(total / 1e6).toFixed(1)} s; of that:`);
  [...self.entries()].filter(([key]) => key !== '(idle)').sort((a, b) => b[1] - a[1]).slice(0, PROFILE_LINES)
    .forEach(([key, us]) => console.log(`    ${(100 * us / busy).toFixed(1).padStart(5)}% ${key}`));
}

// The browser's own cost of the pictures, without the program: a canvas of the page's size given
// rows new rows (0: the frames asked for, nothing drawn) at every animation frame, or at the
// first frame after each of perSecond timers a second, as the game's ticks do.
const FLOORS = [[0, 0], [2, 0], [201, 0], [0, 9], [24, 9], [120, 9], [768, 9]];
const floorName = ([rows, perSecond]) => `floor-${rows}-${perSecond}.html`;
const floorPage = ([rows, perSecond]) => `<!doctype html><body style="margin:0;overflow:hidden"><canvas width="1024" height="768"></canvas><script>
  const view = document.querySelector('canvas').getContext('2d', { alpha: false });
  const image = new ImageData(1024, 768);
  let frame = 0;
  function draw() {
    if (${rows} > 0) {
      new Uint32Array(image.data.buffer).fill(0xFF000000 | (frame++ * 0x25130B & 0xFFFFFF));
      view.putImageData(image, 0, 0, 0, ${rows === 768 ? 0 : 241}, 1024, ${rows});
    }
    if (${perSecond} === 0) {
      requestAnimationFrame(draw);
    }
  }
  if (${perSecond} === 0) {
    draw();
  } else {
    setInterval(() => requestAnimationFrame(draw), 1000 / ${perSecond});
  }
</script></body>`;

async function browserFloor() {
  // Served as the site is: a page set in about:blank costs the browser far less for the same frames.
  const floors = DEEP_ONLY ? FLOORS.filter(([, perSecond]) => perSecond > 0) : FLOORS;
  const pages = Object.fromEntries(floors.map((floor) => [floorName(floor), floorPage(floor)]));
  const site = await openSite(SITE_DIR, { extraFiles: pages });
  const figures = {};
  try {
    const page = await site.browser.newPage();
    for (const floor of floors) {
      const [rows, perSecond] = floor;
      const when = perSecond === 0 ? 'every animation frame' : `${perSecond} frames a second`;
      await page.goto(site.base + floorName(floor), { waitUntil: 'load' });
      await pause(1500);
      const share = await cpuShare(site, `the browser alone, ${rows} new rows at ${when}`);
      figures[`${rows} rows at ${when}`] = share.tab;
    }
  } finally {
    await site.close();
  }
  return figures;
}

// The window's figures, the automatic choice of presenting, from present_bench.py in one run.
function windowFigures(deep) {
  const script = path.join(__dirname, 'present_bench.py');
  const replay = deep ? ['--replay', deep.file, '--replay-at', String(deep.atSeconds)] : [];
  const output = execFileSync('python3', [script, WINDOW[0], WINDOW[1], '--runs', '1',
    '--seconds', String(CPU_SECONDS), '--automatic-only', ...replay], { encoding: 'utf8' });
  const figures = {};
  for (const line of output.split('\n')) {
    const cells = line.split('|').map((cell) => cell.trim());
    if (cells.length === 4 && cells[1].includes('% of a core')) {
      figures[cells[1].replace(', % of a core', '')] = Number(cells[2]);
    }
  }
  console.log('the window (present_bench.py, automatic choice): ' + JSON.stringify(figures));
  return figures;
}

// Lowest to highest of each figure over the runs, in a table with a column for each build.
function printTable(columns) {
  const names = Object.keys(columns);
  const rows = Object.keys(columns[names[0]][0]);
  const range = (values) => {
    const low = Math.min(...values).toFixed(1);
    const high = Math.max(...values).toFixed(1);
    return low === high ? low : `${low}-${high}`;
  };
  console.log(`| figure | ${names.join(' | ')} |`);
  console.log(`|---|${'---|'.repeat(names.length)}`);
  for (const row of rows) {
    console.log(`| ${row} | ${names.map((name) => range(columns[name].map((run) => run[row]))).join(' | ')} |`);
  }
}

async function run() {
  sizes(SITE_DIR);
  if (BEFORE_DIR) {
    sizes(BEFORE_DIR);
  }
  const columns = { [SITE_DIR]: [] };
  if (BEFORE_DIR) {
    columns[BEFORE_DIR] = [];
  }
  const windowRuns = [];
  const floorRuns = [];
  const deep = DEEP_DIR ? deepRecording(DEEP_DIR) : null;
  for (let i = 0; i < RUNS; i++) {
    columns[SITE_DIR].push(await measureSite(SITE_DIR, i === RUNS - 1, deep));
    if (BEFORE_DIR) {
      columns[BEFORE_DIR].push(await measureSite(BEFORE_DIR, false, deep));
    }
    floorRuns.push(await browserFloor());
    if (WINDOW) {
      windowRuns.push(windowFigures(deep));
    }
  }
  printTable(columns);
  const ranges = (runs) => Object.keys(runs[0]).map((row) =>
    `${row} ${Math.min(...runs.map((r) => r[row])).toFixed(1)}-${Math.max(...runs.map((r) => r[row])).toFixed(1)}`).join(', ');
  console.log('the browser alone, the tab, % of a core: ' + ranges(floorRuns));
  if (WINDOW) {
    console.log('the window, % of a core: ' + ranges(windowRuns));
  }
}

// Milliseconds from each of count inputs (made by give(i), seen as an event of type) to the
// picture drawn.
async function inputToPicture(page, count, type, give) {
  const delays = [];
  for (let i = 0; i < count; i++) {
    const before = await page.evaluate(() => window.kelvoxTest.timing().pictures);
    await page.evaluate((eventType) => {
      window.kelvoxInputAt = null;
      window.addEventListener(eventType, (event) => { window.kelvoxInputAt = event.timeStamp; }, { once: true, capture: true });
    }, type);
    await give(i);
    await until('the picture', () => page.evaluate((n) => window.kelvoxTest.timing().pictures > n, before), 5000, 5);
    delays.push(await page.evaluate(() => window.kelvoxTest.timing().lastPicture - window.kelvoxInputAt));
    await pause(100);
  }
  return delays;
}

// On a phone's viewport: a tap on the on-screen Down or Up in the menu to the picture drawn, and
// the first start with the network off once the service worker has the site.
async function phone(site) {
  const page = await site.browser.newPage();
  await page.setViewport(PHONE);
  await page.goto(site.base + 'index.html?test', { waitUntil: 'load' });
  await until('ready', () => page.evaluate(() => window.kelvoxTest.phase() === 'ready'));
  await until('the site kept offline', () => page.evaluate(() => navigator.serviceWorker.controller !== null));
  const centre = (selector) => page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  await page.touchscreen.tap(...(await centre('#notice')));
  await until('the menu', async () => {
    await page.touchscreen.tap(...(await centre('[data-key=Space]')));
    return page.evaluate(() => window.kelvoxTest.text().includes('Exit The Program'));
  }, 40000, 500);
  await pause(1000);
  const delays = await inputToPicture(page, TAPS, 'pointerdown', async (i) =>
    page.touchscreen.tap(...(await centre(i % 2 === 0 ? '[data-key=ArrowDown]' : '[data-key=ArrowUp]'))));
  console.log(`phone (${PHONE.width}x${PHONE.height}, touch): tap to picture (menu highlight, ${TAPS} taps on the on-screen keys):`);
  console.log(`  median ${median(delays).toFixed(1)} ms, p99 ${p99(delays).toFixed(1)} ms, longest ${Math.max(...delays).toFixed(1)} ms`);

  await page.setOfflineMode(true);
  const ready = [];
  const first = [];
  for (let i = 0; i < LOADS; i++) {
    await page.reload({ waitUntil: 'load' });
    await until('ready offline', () => page.evaluate(() => window.kelvoxTest.phase() === 'ready'));
    await page.touchscreen.tap(...(await centre('#notice')));
    await until('a picture offline', () => page.evaluate(() => window.kelvoxTest.timing().firstPicture !== null));
    const t = await page.evaluate(() => window.kelvoxTest.timing());
    ready.push(t.ready);
    first.push(t.firstPicture - t.started);
  }
  console.log(`  first start offline (${LOADS} reloads, network off, files from the service worker):`);
  console.log(`    navigation to "Tap to play": median ${median(ready).toFixed(0)} ms; tap to first picture: median ${median(first).toFixed(0)} ms`);
  await page.close();
}

run().catch((error) => {
  console.error(error.stack);
  process.exit(1);
});

// The browser build as an app on a phone, in headless Chromium: served by
// scripts/web-serve.sh as a phone downloads it, installable (manifest, icons, service worker),
// full screen from the first tap, asleep while the board waits, quiet in a hidden tab, asking
// to be turned upright on its side, and playable offline from its cache on a notched screen.
//
//   LUDO_WEB_DIR     the build to serve (default: <repo>/build/web); the test serves a copy
//   CHROMIUM         the browser (default: chromium on PATH)
//   LUDO_WEB_SHOTS   where the screenshots go (default: <repo>/docs)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  PHONE, ROOT, SHOTS, WEB_DIR, decodePng, launchBrowser, near, phoneGame, serveBuild, sleep,
  stayInWindow, watchErrors,
} from './phone.mjs';

const SEED = 7;
// A notched phone in portrait: the safe-area insets the page must keep clear.
const NOTCH = { top: 47, bottom: 34, left: 0, right: 0 };
const OFFLINE_MOVES = 10;
const IDLE_SECONDS = 20;
const poll = { polling: 100, timeout: 60000 }; // never 'raf': that would ask for frames

let site; // the copy of the build being served
let server, baseUrl, chrome, page, cdp, game;
const errors = [];
const lines = [];

// The build's files as the page and its worker know them: no compressed copies, no worker.
function buildFiles(dir) {
  return fs.readdirSync(dir).filter((f) => !/\.(gz|br)$/.test(f) && f !== 'sw.js').sort();
}

// The files the service worker fetches and keeps, as its FILES list names them.
function workerFiles(dir) {
  return JSON.parse(/const FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1]);
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

function decode(res) {
  const enc = res.headers['content-encoding'];
  if (enc === 'br') return zlib.brotliDecompressSync(res.body);
  if (enc === 'gzip') return zlib.gunzipSync(res.body);
  return res.body;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'sw.js')),
    `${WEB_DIR}/sw.js is missing: run scripts/web-build.sh`);
  site = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-site-'));
  fs.cpSync(WEB_DIR, site, { recursive: true, preserveTimestamps: true });
  server = await serveBuild(site);
  baseUrl = server.url;
  chrome = await launchBrowser();
  page = await chrome.browser.newPage();
  await page.setViewport(PHONE);
  await stayInWindow(page);
  // Counts the page's requests for animation frames, from before the game's first line.
  await page.evaluateOnNewDocument(() => {
    window.frameRequests = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => {
      window.frameRequests++;
      return request(f);
    };
  });
  watchErrors(page, errors, lines);
  cdp = await page.createCDPSession();
  game = phoneGame(page);
  game.lines = lines;
}, { timeout: 120000 });

after(async () => {
  if (chrome) await chrome.close();
  if (server) await server.stop();
  if (site) fs.rmSync(site, { recursive: true, force: true });
}, { timeout: 60000 });

test('the server sends each file as the build compressed it, with its type and no-cache', { timeout: 60000 }, async () => {
  const types = {
    '.html': /^text\/html/, '.js': /^text\/javascript/, '.wasm': /^application\/wasm$/,
    '.data': /^application\/octet-stream$/, '.svg': /^image\/svg\+xml$/, '.png': /^image\/png$/,
    '.webmanifest': /^application\/manifest\+json$/,
  };
  let sent = 0, whole = 0;
  for (const f of [...buildFiles(site), 'sw.js']) {
    const res = await get(baseUrl + f, { 'Accept-Encoding': 'gzip, deflate, br' });
    const want = fs.existsSync(path.join(site, `${f}.br`)) ? 'br' : fs.existsSync(path.join(site, `${f}.gz`)) ? 'gzip' : undefined;
    assert.equal(res.status, 200, f);
    assert.match(res.headers['content-type'], types[path.extname(f)], f);
    assert.equal(res.headers['content-encoding'], want, f);
    assert.equal(res.headers['cache-control'], 'no-cache', f);
    assert.ok(res.headers.etag, f);
    assert.ok(decode(res).equals(fs.readFileSync(path.join(site, f))), `${f}: what is sent is the file`);
    if (!/\.png$/.test(f)) assert.ok(want, `${f} is compressed`);
    sent += res.body.length;
    whole += fs.statSync(path.join(site, f)).size;
  }
  console.log(`# download: ${(sent / 1e6).toFixed(2)} MB compressed (${sent} bytes) of ${(whole / 1e6).toFixed(2)} MB`);
  assert.ok(sent < 1.5e6, `the compressed download is ${sent} bytes`);
  // The same sources give the same files, and the same cache name, wherever they are built:
  // none names the folder it was built in.
  for (const f of ['index.html', 'index.js', 'sw.js']) {
    assert.ok(!fs.readFileSync(path.join(site, f), 'utf8').includes(WEB_DIR), `${f} names ${WEB_DIR}`);
  }

  // What a browser asks for decides what it gets; an unchanged file is a short 304.
  const cases = [
    [{}, undefined], [{ 'Accept-Encoding': 'gzip' }, 'gzip'],
    [{ 'Accept-Encoding': 'br;q=0, gzip' }, 'gzip'], [{ 'Accept-Encoding': 'identity' }, undefined],
  ];
  for (const [headers, want] of cases) {
    const res = await get(`${baseUrl}index.wasm`, headers);
    assert.equal(res.headers['content-encoding'], want, JSON.stringify(headers));
    assert.ok(decode(res).equals(fs.readFileSync(path.join(site, 'index.wasm'))));
  }
  const first = await get(`${baseUrl}index.js`, { 'Accept-Encoding': 'gzip' });
  const again = await get(`${baseUrl}index.js`, { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  assert.equal((await get(`${baseUrl}missing.js`)).status, 404);
});

test('the page is an installable app: its manifest and icons, and a service worker keeping what the page asks for', { timeout: 120000 }, async () => {
  const from = server.requests.length;
  await page.goto(`${baseUrl}?seed=${SEED}`, { waitUntil: 'load' });
  await game.waitFor('the menu', game.menuShowing);
  await game.closeAdvertAfter('the menu started', 0);

  // The worker takes the page, with one cache holding every file of the build.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, poll);
  const kept = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const urls = await Promise.all(names.map(async (n) => (await (await caches.open(n)).keys()).map((r) => r.url)));
    return { state: reg.active.state, names, urls };
  });
  const hash = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  assert.equal(kept.state, 'activated');
  assert.deepEqual(kept.names, [hash]);
  // It keeps what it lists: the page once (as "./"), and of the icons only those the page links.
  const listed = workerFiles(site);
  assert.deepEqual(kept.urls[0].map((u) => u.slice(baseUrl.length)).sort(),
    listed.map((f) => (f === './' ? '' : f)).sort());
  assert.ok(listed.includes('./') && !listed.includes('index.html'), listed.join(' '));
  const linked = await page.$$eval('link[rel=icon]', (ls) => ls.map((l) => l.getAttribute('href')));
  for (const f of listed.filter((n) => /icon/.test(n))) assert.ok(linked.includes(f), `${f} is not linked by the page`);

  // A first visit downloads the page and each file it asks for once, and the worker, whose
  // install finds them unchanged (a 304 each); nothing else, the icons only an installing
  // browser takes included, and all of it under 600 kB as sent.
  const target = (r) => r.path.split('?')[0];
  const wanted = [...listed.map((f) => `/${f === './' ? '' : f}`), '/sw.js'].sort();
  // The server's log reaches the test through a pipe: wait, with a bound, for its line of
  // every file the visit downloaded.
  const logged = () => {
    const got = server.requests.slice(from).filter((r) => r.status === 200).map(target);
    return wanted.every((w) => got.includes(w));
  };
  for (const end = Date.now() + 10000; !logged() && Date.now() < end;) await sleep(50);
  const visit = server.requests.slice(from);
  assert.deepEqual(visit.filter((r) => r.status === 200).map(target).sort(), wanted);
  for (const r of visit) assert.ok(wanted.includes(target(r)) && [200, 304].includes(r.status), `${r.path} ${r.status}`);
  const sent = visit.reduce((n, r) => n + r.bytes, 0);
  console.log(`# first visit: ${(sent / 1e3).toFixed(0)} kB (${sent} bytes) in ${visit.length} requests: ` +
    visit.filter((r) => r.status === 200).map((r) => `${target(r)} ${r.bytes} ${r.coding}`).join(', '));
  assert.ok(sent < 600e3, `a first visit downloads ${sent} bytes`);

  const app = await cdp.send('Page.getAppManifest');
  assert.deepEqual(app.errors, [], 'the manifest parses');
  const manifest = JSON.parse(app.data);
  assert.match(manifest.display, /^(standalone|fullscreen)$/);
  assert.equal(manifest.orientation, 'portrait');
  assert.ok(manifest.name && manifest.short_name && manifest.start_url);
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  // Every icon loads as a PNG of its stated size; one may be cut to a launcher's shape.
  const icons = [...manifest.icons, { src: 'apple-touch-icon.png', sizes: '180x180', purpose: 'any' }];
  for (const icon of icons) {
    const url = new URL(icon.src, app.url).href;
    const size = await page.evaluate((u) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
      img.onerror = () => reject(new Error(`icon ${u} does not load`));
      img.src = u;
    }), url);
    assert.equal(size.join('x'), icon.sizes, icon.src);
    const png = decodePng(fs.readFileSync(path.join(site, icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes);
  }
  assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'), 'a maskable icon');
  assert.ok(manifest.icons.some((i) => i.purpose !== 'maskable' && parseInt(i.sizes, 10) >= 512));
  assert.equal(await page.$eval('link[rel=apple-touch-icon]', (l) => l.getAttribute('href')), 'apple-touch-icon.png');

  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], "Chromium's installability check");
});

test('a new build takes over: its worker fills a cache of its own and drops the old one', { timeout: 120000 }, async () => {
  const before = await page.evaluate(() => caches.keys());
  fs.appendFileSync(path.join(site, 'index.html'), '<!-- the next build -->\n');
  const files = buildFiles(site).join(',');
  const keep = workerFiles(site).filter((f) => f !== './').join(',');
  const brotli = fs.existsSync(path.join(site, 'index.wasm.br')) ? ['-DBROTLI=brotli'] : [];
  execFileSync('cmake', [`-DOUT=${site}`, `-DFILES=${files}`, `-DKEEP=${keep}`, `-DTEMPLATE=${path.join(ROOT, 'web', 'sw.js.in')}`,
    '-DGZIP=gzip', ...brotli, '-P', path.join(ROOT, 'web', 'package.cmake')], { stdio: 'ignore' });
  const next = /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  assert.notDeepEqual([next], before, 'the cache name follows the content');

  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(async (name) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === name &&
      navigator.serviceWorker.controller.state === 'activated';
  }, poll, next);
  const html = await page.evaluate(async (name) => (await (await caches.open(name)).match('./')).text(), next);
  assert.match(html, /the next build/);
});

test('the first tap takes the whole screen and still counts: it opens the board', { timeout: 120000 }, async () => {
  // On a page of its own: once a page has been full screen, headless Chromium makes its
  // touchstarts uncancelable and logs an error for each (see stayInWindow).
  const full = await chrome.browser.newPage();
  try {
    await full.setViewport(PHONE);
    await full.goto(`${baseUrl}?seed=${SEED}`, { waitUntil: 'load' });
    const g = phoneGame(full);
    g.lines = lines;
    await g.waitFor('the menu', g.menuShowing);
    await g.closeAdvertAfter('the menu started', 0);
    await g.tapWorld(g.menu, g.buttonPos(g.menuObjects, '4 Players'));
    await full.waitForFunction(() => document.fullscreenElement === document.documentElement, poll);
    await g.waitFor('the board', g.boardShowing);
  } finally {
    // Whatever happened, the other tests' page comes back to the front: a page behind
    // another gets no animation frames, and they would all time out after this one.
    await full.close();
    await page.bringToFront();
  }
});

test('a tap on "4 Players" in the window opens the board and starts the sound', { timeout: 120000 }, async () => {
  await page.evaluate(() => {
    window.audioStates = [];
    const ctx = Module.SDL2.audioContext;
    ctx.addEventListener('statechange', () => window.audioStates.push(ctx.state));
  });
  const ads = game.adsClosed;
  await game.tapWorld(game.menu, game.buttonPos(game.menuObjects, '4 Players'));
  await game.waitFor('the board', game.boardShowing);
  await game.closeAdvertAfter('"4 Players"', ads);
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
  await page.waitForFunction(() => window.audioStates.includes('running'), poll);
});

test(`the idle board asks for no animation frames and rests its sound for ${IDLE_SECONDS} s`, { timeout: 120000 }, async () => {
  await game.waitFor('a die to roll', (s) => game.boardShowing(s) && game.spots.some((p) => game.blankDieAt(s, p)));
  await page.waitForFunction(() => Module.ludoAsleep() && Module.SDL2.audioContext.state === 'suspended', poll);
  const browserCdp = await chrome.browser.target().createCDPSession();
  const cpu = async () => (await browserCdp.send('SystemInfo.getProcessInfo')).processInfo;
  const frames0 = await page.evaluate(() => window.frameRequests);
  const cpu0 = await cpu();
  const t0 = process.hrtime.bigint();
  await sleep(IDLE_SECONDS * 1000); // the span measured, not a wait for something
  const cpu1 = await cpu();
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  const frames = (await page.evaluate(() => window.frameRequests)) - frames0;
  // Each process's share of a core; the page's renderer is one of the renderers.
  const shares = (type) => cpu1.filter((p) => p.type === type).map((p) => {
    const was = cpu0.find((q) => q.id === p.id);
    return ((p.cpuTime - (was ? was.cpuTime : 0)) / seconds) * 100;
  }).sort((a, b) => b - a).map((v) => v.toFixed(2));
  console.log(`# idle board over ${seconds.toFixed(1)} s, % of a core: renderers ${shares('renderer').join(', ')}; ` +
    `GPU ${shares('GPU').join(', ')}; audio ${shares('audio.mojom.AudioService').join(', ')}`);
  assert.equal(frames, 0, 'animation frames requested by the idle board');
});

test('a tap wakes the board: the die rolls, and the turn goes on when its pause is over', { timeout: 120000 }, async () => {
  const shot = await game.waitFor('a die to roll', (s) => game.boardShowing(s) && game.spots.some((p) => game.blankDieAt(s, p)));
  const spot = game.spots.find((p) => game.blankDieAt(shot, p));
  await game.tapWorld(game.board, spot);
  await game.waitFor('the rolled die', game.rolled(spot), 10000);
  // The routine after the roll comes while the page sleeps: rings light up, or the die
  // goes blank for the next side.
  await game.waitFor('the roll taken', (s) => game.highlighted(shot, s).length > 0 ||
    game.spots.some((p) => game.blankDieAt(s, p)), 10000);
});

test('a hidden tab stops the loop and suspends the sound; both come back with the tab', { timeout: 120000 }, async () => {
  // Hidden just after a roll: the pause before the pieces light up is still to run.
  const shot = await game.waitFor('a die to roll', (s) => game.boardShowing(s) && game.spots.some((p) => game.blankDieAt(s, p)));
  await game.tapWorld(game.board, game.spots.find((p) => game.blankDieAt(shot, p)));
  const other = await chrome.browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden' && Module.ludoAsleep() &&
    Module.SDL2.audioContext.state === 'suspended', poll);
  const [frames, states] = await page.evaluate(() => [window.frameRequests, window.audioStates.length]);
  await page.bringToFront();
  await other.close();
  await page.waitForFunction((f) => document.visibilityState === 'visible' && window.frameRequests > f,
    poll, frames);
  await game.waitFor('the roll taken', (s) => game.highlighted(shot, s).length > 0 ||
    game.spots.some((p) => game.blankDieAt(s, p)), 10000);
  // The sound output runs again for the next sound: a roll.
  await game.play(1);
  await page.waitForFunction((n) => window.audioStates.slice(n).includes('running'), poll, states);
});

test('a phone on its side asks to be turned upright; tablets and desktops keep landscape', { timeout: 120000 }, async () => {
  const screens = [
    ['phone in portrait', PHONE, false],
    ['phone on its side', { ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true }, true],
    ['tablet on its side', { width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true }, false],
    ['desktop', { width: 1280, height: 800, deviceScaleFactor: 1 }, false],
  ];
  // The notice is the page's own: a second page shows it without playing.
  const side = await chrome.browser.newPage();
  await side.goto(baseUrl, { waitUntil: 'load' });
  for (const [what, viewport, notice] of screens) {
    await side.setViewport(viewport);
    const shown = await side.evaluate(() => {
      const n = document.getElementById('rotate');
      const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return getComputedStyle(n).display !== 'none' && n.contains(top) && /upright/.test(n.textContent);
    });
    assert.equal(shown, notice, what);
    if (notice) await side.screenshot({ path: path.join(SHOTS, 'web-rotate.png') });
  }
  await side.close();
  await page.bringToFront();
});

test('offline, a reload starts from the cache on a notched phone, and taps play', { timeout: 15 * 60000 }, async () => {
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: NOTCH });
  await server.stop();
  await page.setOfflineMode(true);
  const res = await page.reload({ waitUntil: 'load' });
  assert.ok(res.fromServiceWorker(), 'the page came from the service worker');
  const canvas = await page.waitForFunction(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return window.Module && Module.calledRun && { left: r.left, top: r.top, width: r.width, height: r.height };
  }, poll).then((h) => h.jsonValue());
  // The canvas keeps clear of the notch and the home bar, and draws at full density there.
  assert.deepEqual(canvas, { left: NOTCH.left, top: NOTCH.top, width: PHONE.width, height: PHONE.height - NOTCH.top - NOTCH.bottom });
  const backing = await page.$eval('#canvas', (c) => [c.width, c.height]);
  assert.deepEqual(backing, [canvas.width * PHONE.deviceScaleFactor, canvas.height * PHONE.deviceScaleFactor]);

  const notched = phoneGame(page, canvas);
  notched.lines = lines;
  await notched.waitFor('the menu offline', notched.menuShowing);
  await notched.closeAdvertAfter('the menu started', 0);
  await notched.tapWorld(notched.menu, notched.buttonPos(notched.menuObjects, '4 Players'));
  await notched.waitFor('the board offline', notched.boardShowing);
  await notched.closeAdvertAfter('"4 Players"', 1);

  // The leave dialog dims the whole screen: the strips by the notch and the home bar take the
  // colour the canvas's edge has, and get it back with the dialog gone.
  const dpr = PHONE.deviceScaleFactor;
  const strips = (s) => [s.at(30, 10 * dpr), s.at(30, (PHONE.height - 10) * dpr)];
  const edge = (s) => s.at(30, (NOTCH.top + 2) * dpr);
  const exitDialog = (s) => notched.dialogShowing(s, 'Exit Dialog', 'Yes', 'No');
  const plain = await notched.grab();
  await notched.tapWorld(notched.board, notched.buttonPos(notched.boardObjects, 'Exit Button'));
  await notched.waitFor('the leave dialog', exitDialog, 10000);
  const dimmed = await notched.grab();
  await notched.saveShot('web-notch-dialog.png');
  for (const strip of strips(dimmed)) assert.ok(near(strip, edge(dimmed), 2), `${strip} by ${edge(dimmed)}`);
  assert.ok(Math.max(...edge(dimmed)) + 10 < Math.max(...edge(plain)), 'the dim darkens the edge');
  const ads = notched.adsClosed;
  await notched.tapWorld(notched.board, notched.buttonPos(notched.boardObjects, 'No', 'Exit Dialog'));
  await notched.waitFor('the board again', (s) => notched.boardShowing(s) && !exitDialog(s), 10000);
  await notched.closeAdvertAfter('"No"', ads);
  for (const strip of strips(await notched.grab())) assert.ok(near(strip, edge(plain), 2), `${strip}`);

  let saved = false;
  const r = await notched.play(OFFLINE_MOVES, async (lit) => {
    if (!saved && lit.length > 1) {
      await notched.saveShot('web-installed.png'); // the app on a notched phone, lit pieces
      saved = true;
    }
  });
  console.log(`# offline: ${r.rolls} rolls, ${r.moves} piece moves`);
  assert.equal(r.moves, OFFLINE_MOVES);
});

test('the console shows no errors', { timeout: 10000 }, () => {
  assert.deepEqual(errors, []);
});

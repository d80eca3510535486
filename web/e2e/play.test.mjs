// Plays the browser build (build/web, from scripts/web-build.sh) in headless Chromium on a
// phone-sized portrait screen, by touch only: the menu, "4 Players", the test interstitial,
// rolls, the leave dialog, then turns until the match ends.
//
// Where to tap comes from the scene files and the same view mapping as the game: the camera
// fits the scene's "Background" sprite to the screen, and the view fills the canvas.
// What the game shows is read back from screenshots: button colours, the blank die, the
// amber ring around a piece that may move.
//
//   LUDO_WEB_DIR     the build to serve (default: <repo>/build/web)
//   CHROMIUM         the browser (default: chromium on PATH)
//   LUDO_WEB_TURNS   how many taps on pieces before stopping; 0 (the default) plays the
//                    whole match to its "Game completed" dialog
//   LUDO_WEB_SHOTS   where the screenshots go (default: <repo>/docs)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const WEB_DIR = process.env.LUDO_WEB_DIR || path.join(ROOT, 'build', 'web');
const SHOTS = process.env.LUDO_WEB_SHOTS || path.join(ROOT, 'docs');
const TURNS = Number(process.env.LUDO_WEB_TURNS || 0);
const SEED = 20240611;
// A common phone in portrait: CSS pixels and device pixel ratio.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Only stops a hung browser: a whole match runs at the game's own pace, which on a small
// machine is well over half an hour, and a match that stops moving fails on its own.
const HANG_GUARD_MS = 3 * 60 * 60 * 1000;

// ---------------------------------------------------------------------------------------------
// Scenes and the view mapping.

function loadScene(name) {
  const file = path.join(ROOT, 'assets', 'scenes', `${name}.json`);
  return JSON.parse(fs.readFileSync(file, 'utf8')).objects;
}

function object(objects, name, parent) {
  const o = objects.find((x) => x.name === name && (parent === undefined || x.parent === parent));
  assert.ok(o, `no object "${name}"${parent ? ` under "${parent}"` : ''} in the scene`);
  return o;
}

// The camera fits the Background sprite: as tall as it when the screen is wider than it,
// else as wide. The scene starts on this screen, so the view fills the canvas exactly.
function sceneView(objects, cssW, cssH) {
  const bg = object(objects, 'Background').components.find((c) => c.type === 'Sprite');
  const [bw, bh] = bg.size;
  const cam = objects.find((o) => o.components.some((c) => c.type === 'Camera' && c.main));
  const [camX, camY] = cam.position;
  const aspect = cssW / cssH;
  const ortho = aspect >= bw / bh ? bh / 2 : ((bw / bh) / aspect) * (bh / 2);
  const scale = cssH / (2 * ortho); // CSS pixels per world unit
  return {
    scale,
    toCss: ([x, y]) => ({ x: cssW / 2 + (x - camX) * scale, y: cssH / 2 - (y - camY) * scale }),
  };
}

// Screen rectangles of the test ads, as src/platform/sdl/ads_overlay.cpp lays them out, in
// device pixels of a w x h drawable.
function adLayout(w, h) {
  const s = Math.min(w / 540, h / 960);
  const cw = Math.round(Math.min(w * 0.86, h * 0.6));
  const ch = Math.round(Math.min(h * 0.72, cw * 1.5));
  const close = Math.max(44, Math.round(52 * s));
  const margin = Math.round(12 * s);
  return {
    card: { x: Math.trunc((w - cw) / 2), y: Math.trunc((h - ch) / 2), w: cw, h: ch },
    close: { x: w - margin - close, y: margin, w: close, h: close },
  };
}

// ---------------------------------------------------------------------------------------------
// Screenshots as pixels: a small PNG reader (8-bit RGB or RGBA, not interlaced).

function decodePng(buf) {
  assert.equal(buf.toString('latin1', 1, 4), 'PNG', 'screenshot is not a PNG');
  let pos = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      type = data[9];
      assert.ok(data[8] === 8 && (type === 2 || type === 6) && data[12] === 0,
        'unexpected PNG format');
    } else if (kind === 'IDAT') {
      idat.push(data);
    } else if (kind === 'IEND') {
      break;
    }
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = y * (stride + 1) + 1, row = y * stride, up = row - stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? px[row + x - bpp] : 0;
      const b = y > 0 ? px[up + x] : 0;
      const c = x >= bpp && y > 0 ? px[up + x - bpp] : 0;
      let v = raw[src + x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[row + x] = v & 255;
    }
  }
  return {
    width, height, png: buf,
    at(x, y) {
      const i = Math.round(y) * stride + Math.round(x) * bpp;
      return [px[i], px[i + 1], px[i + 2]];
    },
  };
}

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
const near = (rgb, want, tol) => rgb.every((v, i) => Math.abs(v - want[i]) <= tol);

// ---------------------------------------------------------------------------------------------
// Serving the build and the browser.

const MIME = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
};

function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': MIME[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server, browser, page, profile, baseUrl;
const consoleErrors = [];
const logLines = [];
let menu, board; // views of the two scenes on this screen
let beforeRoll = null; // the screen when the die was last tapped
const menuObjects = loadScene('Main Menu');
const boardObjects = loadScene('Ludo');

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'index.html')),
    `${WEB_DIR}/index.html is missing: run scripts/web-build.sh`);
  server = await serve(path.resolve(WEB_DIR));
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--mute-audio',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, defaultViewport: null,
    protocolTimeout: 120000,
  });
  page = await browser.newPage();
  await page.setViewport(PHONE);
  page.on('console', (m) => {
    logLines.push(m.text());
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => consoleErrors.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) consoleErrors.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  menu = sceneView(menuObjects, PHONE.width, PHONE.height);
  board = sceneView(boardObjects, PHONE.width, PHONE.height);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// ---------------------------------------------------------------------------------------------
// Reading the screen.

const dpr = PHONE.deviceScaleFactor;

async function grab() {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png', optimizeForSpeed: true })));
}

async function saveShot(name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, name), type: 'png' });
}

// The colour at a world point of a scene, in a screenshot.
function colourAt(shot, view, world) {
  const p = view.toCss(world);
  return shot.at(p.x * dpr, p.y * dpr);
}

async function timedOut(what) {
  await saveShot(`web-failed-${what.replace(/\W+/g, '-')}.png`).catch(() => {});
  assert.fail(`timed out waiting for ${what}; console:\n${logLines.slice(-20).join('\n')}`);
}

let adsClosed = 0;
// Waits until `check` passes on a screenshot. The test interstitial is closed on the way, as a
// player would, and the wait goes on from the screen behind it. The time limit only stops a
// hang; nothing here depends on how fast the game is.
async function waitFor(what, check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const shot = await grab();
    if (interstitialShowing(shot)) {
      await closeInterstitial();
    } else if (check(shot)) {
      return shot;
    }
    if (Date.now() > end) await timedOut(what);
    await sleep(200);
  }
}

// The game asks for an interstitial when the menu starts, when a player count is chosen and
// after every answer in a dialog; it comes up about a second later and takes every tap until
// it is closed. A step after one of those waits for that interstitial and closes it before it
// taps anything, so none of its taps lands on the advert.
async function closeAdvertAfter(what, adsBefore) {
  await waitFor(`the interstitial after ${what}`, () => adsClosed > adsBefore, 30000);
}

async function tapWorld(view, world) {
  const p = view.toCss(world);
  await page.touchscreen.tap(p.x, p.y);
}

const buttonPos = (objects, name, parent) => object(objects, name, parent).position;
// A point on a button's face beside its label.
const besideLabel = (objects, name, parent) => {
  const o = object(objects, name, parent);
  const sprite = o.components.find((c) => c.type === 'Sprite');
  return { at: [o.position[0] - sprite.size[0] * 0.42, o.position[1]], colour: hex(sprite.color) };
};

function menuShowing(shot) {
  const b = besideLabel(menuObjects, '4 Players');
  return near(colourAt(shot, menu, b.at), b.colour, 30);
}

function interstitialShowing(shot) {
  const l = adLayout(shot.width, shot.height);
  // Everything dimmed, and the tall white card in the middle.
  const corner = shot.at(2, shot.height - 2);
  const card = shot.at(l.card.x + l.card.w / 2, l.card.y + l.card.h * 0.03);
  return Math.max(...corner) < 30 && Math.min(...card) > 200;
}

// Taps the close button, then waits until the advert has gone, so that no later tap can reach
// the game while it is still up (or close it twice and land on the game).
async function closeInterstitial() {
  const l = adLayout(PHONE.width * dpr, PHONE.height * dpr);
  await page.touchscreen.tap((l.close.x + l.close.w / 2) / dpr, (l.close.y + l.close.h / 2) / dpr);
  const end = Date.now() + 30000;
  while (interstitialShowing(await grab())) {
    if (Date.now() > end) await timedOut('the interstitial to close');
    await sleep(100);
  }
  adsClosed++;
}

const exitButton = besideLabel(boardObjects, 'Exit Button');
const boardShowing = (shot) => near(colourAt(shot, board, exitButton.at), exitButton.colour, 30);

const dialogButton = (dialog, name) => besideLabel(boardObjects, name, dialog);
function dialogShowing(shot, dialog, a, b) {
  return [dialogButton(dialog, a), dialogButton(dialog, b)]
    .every((btn) => near(colourAt(shot, board, btn.at), btn.colour, 30));
}

const spots = ['Red', 'Blue', 'Green', 'Yellow'].map((c) => buttonPos(boardObjects, `${c} Dice Spot`));
const white = (rgb) => Math.min(...rgb) > 225;
// The die waiting for a roll shows a blank face: white where any face has a pip.
function blankDieAt(shot, spot) {
  return [[0, 0], [14, 14], [-14, 14], [14, -14], [-14, -14], [0, 22], [22, 0], [0, -22]]
    .every(([dx, dy]) => white(colourAt(shot, board, [spot[0] + dx, spot[1] + dy])));
}
function dieAt(shot, spot) {
  return [[0, 22], [22, 0], [0, -22], [-22, 0]]
    .every(([dx, dy]) => white(colourAt(shot, board, [spot[0] + dx, spot[1] + dy])));
}
// The die tapped at `spot` has rolled: its face shows pips (pieces light up), or, with none to
// move, the turn has passed and the next blank die waits at another spot.
const rolled = (spot) => (shot) => boardShowing(shot) &&
  ((dieAt(shot, spot) && !blankDieAt(shot, spot)) || spots.some((p) => p !== spot && blankDieAt(shot, p)));

// After a tap in the match: true once `took` shows on the screen; false when an interstitial
// comes up in front of the game first (the tap may be lost under it) or nothing happens for
// `timeoutMs`. Either way the caller looks at the screen again and decides anew.
async function tapTook(took, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const shot = await grab();
    if (interstitialShowing(shot)) return false;
    if (took(shot)) return true;
    if (Date.now() > end) return false;
    await sleep(100);
  }
}

// Where a piece can stand: the track's cells, the home columns and the yards.
const standPoints = boardObjects
  .filter((o) => o.name.startsWith('Cell ') || (o.name.startsWith('Start ') && /Base$/.test(o.parent || '')))
  .map((o) => o.position);
const ring = object(boardObjects, 'Border', 'Red Player I').components.find((c) => c.type === 'Sprite');
const ringColour = hex(ring.color);
const ringRadii = [ring.size[0] / 2 - ring.width * 0.75, ring.size[0] / 2 - ring.width * 0.25];
const distance = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
// A piece that may move wears a ring of the Border sprite's colour. The ring is found where,
// all round a piece, the screen is near that colour and came nearer it since `before`, the
// screen when the die was tapped (nothing else moves meanwhile): cells and yards of a similar
// colour stay as they were. Without `before`, nearness alone decides.
function ringAppeared(before, now, p) {
  let hits = 0;
  for (let k = 0; k < 16; k++) {
    const a = (k / 16) * 2 * Math.PI;
    for (const r of ringRadii) {
      const at = [p[0] + r * Math.cos(a), p[1] + r * Math.sin(a)];
      const d = distance(colourAt(now, board, at), ringColour);
      if (d < 120 && (!before || d < distance(colourAt(before, board, at), ringColour) - 50)) {
        hits++;
        break;
      }
    }
  }
  return hits >= (before ? 10 : 13);
}
const highlighted = (before, now) => standPoints.filter((p) => ringAppeared(before, now, p));

// ---------------------------------------------------------------------------------------------

test('the page loads and shows the menu full screen, sharp, without scrolling', { timeout: 120000 }, async () => {
  await page.goto(`${baseUrl}?seed=${SEED}`, { waitUntil: 'load' });
  const status = await page.$eval('#status', (e) => e.textContent);
  assert.match(status, /Loading/, 'a loading message shows until the game is ready');
  await waitFor('the menu', menuShowing);
  await closeAdvertAfter('the menu started', 0);
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {
      backing: [c.width, c.height], css: [r.width, r.height], at: [r.left, r.top],
      scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
      viewport: document.querySelector('meta[name=viewport]').content,
      touchAction: getComputedStyle(c).touchAction,
      statusShown: getComputedStyle(document.getElementById('status')).display !== 'none',
    };
  });
  assert.deepEqual(layout.css, [PHONE.width, PHONE.height], 'the canvas fills the viewport');
  assert.deepEqual(layout.at, [0, 0]);
  assert.deepEqual(layout.backing, [PHONE.width * dpr, PHONE.height * dpr],
    'the canvas draws one pixel per device pixel');
  assert.ok(layout.scroll[0] <= PHONE.width && layout.scroll[1] <= PHONE.height, 'nothing scrolls');
  assert.match(layout.viewport, /user-scalable=no/);
  assert.equal(layout.touchAction, 'none');
  assert.equal(layout.statusShown, false, 'the loading message is gone');
  await saveShot('web-menu.png');
});

test('a tap on "4 Players" starts the sound and opens the board', { timeout: 120000 }, async () => {
  const audioBefore = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  const ads = adsClosed;
  await tapWorld(menu, buttonPos(menuObjects, '4 Players'));
  await waitFor('the board', boardShowing);
  await closeAdvertAfter('"4 Players"', ads);
  const audioAfter = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  assert.notEqual(audioBefore, 'none', 'the game opened its audio');
  assert.equal(audioAfter, 'running', `sound runs after the first touch (was ${audioBefore})`);
});

test('a tap on the die rolls it', { timeout: 120000 }, async () => {
  const shot = await waitFor('a die to roll', (s) => boardShowing(s) && spots.some((p) => blankDieAt(s, p)));
  const spot = spots.find((p) => blankDieAt(shot, p));
  beforeRoll = shot;
  await tapWorld(board, spot);
  await waitFor('the rolled die', rolled(spot), 10000);
});

test('EXIT opens the leave dialog and No goes back to the match', { timeout: 120000 }, async () => {
  await waitFor('the board without overlays', boardShowing);
  await tapWorld(board, buttonPos(boardObjects, 'Exit Button'));
  await waitFor('the leave dialog', (s) => dialogShowing(s, 'Exit Dialog', 'Yes', 'No'), 10000);
  await saveShot('web-dialog.png');
  const ads = adsClosed;
  await tapWorld(board, buttonPos(boardObjects, 'No', 'Exit Dialog'));
  await waitFor('the board again', (s) => boardShowing(s) && !dialogShowing(s, 'Exit Dialog', 'Yes', 'No'), 10000);
  await closeAdvertAfter('"No"', ads);
});

test(TURNS > 0 ? `plays ${TURNS} piece moves by touch` : 'plays a whole match by touch',
  { timeout: HANG_GUARD_MS }, async () => {
    let rolls = 0, moves = 0, idle = 0;
    let completed = false;
    const recent = [];
    let tapsSinceRoll = 0;
    let boardSaved = false;
    let lastBefore = null;
    while (!completed && (TURNS === 0 || moves < TURNS)) {
      const shot = await grab();
      let acted = false;
      if (interstitialShowing(shot)) {
        await closeInterstitial();
        acted = true;
      } else if (dialogShowing(shot, 'Game Completed Dialog', 'Play again', 'Menu')) {
        completed = true;
      } else if (boardShowing(shot)) {
        const spot = spots.find((p) => blankDieAt(shot, p));
        // Without the screen before the roll (a tap on a piece that did not take), look
        // for the rings alone after a while.
        const lit = beforeRoll || idle > 20 ? highlighted(beforeRoll, shot) : [];
        if (spot) {
          beforeRoll = shot;
          await tapWorld(board, spot);
          recent.push(`roll at ${spot}`);
          if (await tapTook(rolled(spot))) {
            rolls++;
            tapsSinceRoll = 0;
            if (rolls % 25 === 0) process.stderr.write(`# ${rolls} rolls, ${moves} piece moves\n`);
          }
          acted = true;
        } else if (lit.length) {
          // The board as a player sees it: a rolled die, and the pieces that may move.
          if (!boardSaved && (lit.length > 1 || moves >= 10)) {
            await saveShot('web-board.png');
            boardSaved = true;
          }
          // Another ringed piece after a tap that did not take.
          const pick = lit[(moves + tapsSinceRoll) % lit.length];
          const before = beforeRoll;
          await tapWorld(board, pick);
          recent.push(`move ${pick} of ${lit.join(' | ')}`);
          // It took when the rings are gone: the piece walks, and no other may be picked.
          if (await tapTook((s) => highlighted(before, s).length === 0)) {
            moves++;
          } else if (++tapsSinceRoll > 4) {
            await saveShot('web-failed-stalled.png');
            if (before) fs.writeFileSync(path.join(SHOTS, 'web-failed-before.png'), before.png);
            assert.fail(`a tap on a ringed piece does not move it; last:\n${recent.slice(-8).join('\n')}`);
          }
          lastBefore = before;
          acted = true;
        }
      }
      idle = acted ? 0 : idle + 1;
      // Something always happens within a few seconds: a roll, a move, the next turn.
      if (idle >= 300) {
        await saveShot('web-failed-stalled.png');
        if (lastBefore) fs.writeFileSync(path.join(SHOTS, 'web-failed-before.png'), lastBefore.png);
        assert.fail(`the match stalled after ${rolls} rolls and ${moves} moves; last:\n${recent.slice(-8).join('\n')}`);
      }
      await sleep(100);
    }
    console.log(`# ${rolls} rolls, ${moves} piece moves, ${adsClosed} interstitials closed in all`);
    assert.ok(rolls > 0 && moves > 0, 'dice were rolled and pieces moved');
    if (TURNS === 0) {
      assert.ok(completed, 'the match ended with its dialog');
      await saveShot('web-completed.png');
    }
  });

test('the console shows no errors', () => {
  assert.deepEqual(consoleErrors, []);
});

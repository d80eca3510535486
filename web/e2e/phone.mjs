// What the browser tests share: the phone they play on, Chromium, the scenes and the view
// mapping that say where to tap, screenshots read as pixels, and a player that taps its way
// through a match.
//
// Where to tap comes from the scene files and the same view mapping as the game: the camera
// fits the scene's "Background" sprite to the canvas, and the view fills the canvas. What the
// game shows is read back from screenshots: button colours, the blank die, the amber ring
// around a piece that may move. The canvas is where the page puts it (inside the safe areas
// of a notched screen), so every position goes through its rectangle.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const WEB_DIR = path.resolve(process.env.LUDO_WEB_DIR || path.join(ROOT, 'build', 'web'));
export const SHOTS = process.env.LUDO_WEB_SHOTS || path.join(ROOT, 'docs');
export const TURNS = Number(process.env.LUDO_WEB_TURNS || 0);
// A common phone in portrait: CSS pixels and device pixel ratio.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---------------------------------------------------------------------------------------------
// Chromium.

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// Headless Chromium on a fresh profile; close() also removes the profile.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--mute-audio',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, defaultViewport: null,
    protocolTimeout: 120000,
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Serves `dir` with scripts/web-serve.sh on a free port, as a phone downloads it; resolves
// once it listens, with its URL, stop(), and the requests it has answered so far (path,
// status, bytes of the body sent and their coding), from its log.
export function serveBuild(dir) {
  const proc = spawn('bash', [path.join(ROOT, 'scripts', 'web-serve.sh'), '--dir', dir,
    '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const requests = [];
  let log = '';
  proc.stderr.on('data', (d) => {
    log += d;
    const lines = log.split('\n');
    log = lines.pop();
    for (const line of lines) {
      const m = /^web-serve: \S+ "GET (\S+) [^"]*" (\d+) (\d+) (\S+)$/.exec(line);
      if (m && requests.length < 10000) {
        requests.push({ path: m[1], status: Number(m[2]), bytes: Number(m[3]), coding: m[4] });
      } else if (!/^web-serve: \S+ ("[^"]*" \d+|code \d+)/.test(line)) {
        process.stderr.write(`${line}\n`);
      }
    }
  });
  const stop = async () => {
    if (proc.exitCode !== null || proc.signalCode !== null) return;
    const ended = new Promise((r) => proc.once('exit', r));
    proc.kill('SIGTERM');
    await ended;
  };
  return new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /open (http:\/\/\S+)/.exec(out);
      if (m) resolve({ url: m[1], stop, requests });
    });
    proc.on('exit', (code) => reject(new Error(`web-serve.sh ended (${code}): ${out}`)));
  });
}

// Keeps the page from going full screen on its first tap. Once a page has been full screen,
// headless Chromium makes every later touchstart on it uncancelable and logs an error for
// each of SDL's preventDefault calls; the tests that play keep to the browser window, and the
// app test checks full screen on a page of its own.
export async function stayInWindow(page) {
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
  });
}

// Collects what a page reports as going wrong: console errors, page errors, failed requests.
export function watchErrors(page, errors, lines) {
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) errors.push(`HTTP ${r.status()}: ${r.url()}`);
  });
}

// ---------------------------------------------------------------------------------------------
// Scenes and the view mapping.

export function loadScene(name) {
  const file = path.join(ROOT, 'assets', 'scenes', `${name}.json`);
  return JSON.parse(fs.readFileSync(file, 'utf8')).objects;
}

export function object(objects, name, parent) {
  const o = objects.find((x) => x.name === name && (parent === undefined || x.parent === parent));
  assert.ok(o, `no object "${name}"${parent ? ` under "${parent}"` : ''} in the scene`);
  return o;
}

// The camera fits the Background sprite: as tall as it when the canvas is wider than it,
// else as wide. The scene starts on this canvas, so the view fills it exactly. `canvas` is
// the canvas's rectangle in CSS pixels.
export function sceneView(objects, canvas) {
  const bg = object(objects, 'Background').components.find((c) => c.type === 'Sprite');
  const [bw, bh] = bg.size;
  const cam = objects.find((o) => o.components.some((c) => c.type === 'Camera' && c.main));
  const [camX, camY] = cam.position;
  const aspect = canvas.width / canvas.height;
  const ortho = aspect >= bw / bh ? bh / 2 : ((bw / bh) / aspect) * (bh / 2);
  const scale = canvas.height / (2 * ortho); // CSS pixels per world unit
  return {
    scale,
    toCss: ([x, y]) => ({
      x: canvas.left + canvas.width / 2 + (x - camX) * scale,
      y: canvas.top + canvas.height / 2 - (y - camY) * scale,
    }),
  };
}

// Screen rectangles of the test ads, as src/platform/sdl/ads_overlay.cpp lays them out, in
// device pixels of a w x h drawable.
export function adLayout(w, h) {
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

export function decodePng(buf) {
  assert.equal(buf.toString('latin1', 1, 4), 'PNG', 'not a PNG');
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

export const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
export const near = (rgb, want, tol) => rgb.every((v, i) => Math.abs(v - want[i]) <= tol);

// ---------------------------------------------------------------------------------------------
// The game on a page: reading the screen and tapping it.

const menuObjects = loadScene('Main Menu');
const boardObjects = loadScene('Ludo');

// A point on a button's face below its label (and its key cap), and the face's colour.
const onFace = (objects, name, parent) => {
  const o = object(objects, name, parent);
  const sprite = o.components.find((c) => c.type === 'Sprite');
  return { at: [o.position[0], o.position[1] - sprite.size[1] * 0.38], colour: hex(sprite.color) };
};
const exitButton = onFace(boardObjects, 'Exit Button');
const spots = ['Red', 'Blue', 'Green', 'Yellow'].map((c) => object(boardObjects, `${c} Dice Spot`).position);
const white = (rgb) => Math.min(...rgb) > 225;
// Where a piece can stand: the track's cells, the home columns and the yards.
const standPoints = boardObjects
  .filter((o) => o.name.startsWith('Cell ') || (o.name.startsWith('Start ') && /Base$/.test(o.parent || '')))
  .map((o) => o.position);
const ring = object(boardObjects, 'Border', 'Red Player I').components.find((c) => c.type === 'Sprite');
const ringColour = hex(ring.color);
const ringRadii = [ring.size[0] / 2 - ring.width * 0.75, ring.size[0] / 2 - ring.width * 0.25];
// Pieces at rest on one square are drawn fanned out around it, each with its ring, scaled
// down to fit (the board's look, fanSlot): a small grid of `spacing`, rows filled left to
// right, a short last row centred. The places a ring can be, with its radii there: every
// stand point alone, and every slot of two to four pieces sharing it.
const token = object(boardObjects, 'Red Player I').components.find((c) => c.type === 'Sprite');
const cell = Math.hypot(...[0, 1].map((i) => object(boardObjects, 'Cell 06-01').position[i] -
  object(boardObjects, 'Cell 06-00').position[i]));
const fanSlot = (k, n) => {
  const cols = Math.ceil(Math.sqrt(n)), rows = Math.ceil(n / cols);
  const spacing = (1.4 * cell) / cols;
  const row = Math.floor(k / cols), col = k % cols;
  const inRow = row === rows - 1 ? n - row * cols : cols;
  return { dx: (col - 0.5 * (inRow - 1)) * spacing, dy: (0.5 * (rows - 1) - row) * spacing, spacing };
};
const ringPlaces = standPoints.flatMap((p) => [{ at: p, radii: ringRadii }].concat(
  [2, 3, 4].flatMap((n) => Array.from({ length: n }, (_, k) => {
    const f = fanSlot(k, n);
    const scale = Math.min(1, (0.98 * f.spacing) / token.size[0]);
    return { at: [p[0] + f.dx, p[1] + f.dy], radii: ringRadii.map((r) => r * scale) };
  }))));
const distance = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);

// The game on `page`, with the canvas at `canvas` (CSS pixels; the whole phone by default).
export function phoneGame(page, canvas = { left: 0, top: 0, width: PHONE.width, height: PHONE.height }) {
  const dpr = PHONE.deviceScaleFactor;
  const menu = sceneView(menuObjects, canvas);
  const board = sceneView(boardObjects, canvas);
  const g = { menu, board, menuObjects, boardObjects, adsClosed: 0, lines: [] };

  g.grab = async () =>
    decodePng(Buffer.from(await page.screenshot({ type: 'png', optimizeForSpeed: true })));
  g.saveShot = async (name) => {
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, name), type: 'png' });
  };
  // The colour at a world point of a scene, in a screenshot.
  g.colourAt = (shot, view, world) => {
    const p = view.toCss(world);
    return shot.at(p.x * dpr, p.y * dpr);
  };
  g.tapWorld = async (view, world) => {
    const p = view.toCss(world);
    await page.touchscreen.tap(p.x, p.y);
  };
  g.buttonPos = (objects, name, parent) => object(objects, name, parent).position;

  g.menuShowing = (shot) => {
    const b = onFace(menuObjects, '4 Players');
    return near(g.colourAt(shot, menu, b.at), b.colour, 30);
  };
  g.boardShowing = (shot) => near(g.colourAt(shot, board, exitButton.at), exitButton.colour, 30);
  g.dialogShowing = (shot, dialog, a, b) =>
    [onFace(boardObjects, a, dialog), onFace(boardObjects, b, dialog)]
      .every((btn) => near(g.colourAt(shot, board, btn.at), btn.colour, 30));

  // The interstitial dims everything, puts a tall white card in the middle and its close
  // button, a white cross, in the top right corner (where the game's own dimmed cards, how
  // to play, have nothing white).
  const adRect = () => adLayout(canvas.width * dpr, canvas.height * dpr);
  g.interstitialShowing = (shot) => {
    const l = adRect();
    const x0 = canvas.left * dpr, y0 = canvas.top * dpr;
    const corner = shot.at(x0 + 2, y0 + canvas.height * dpr - 2);
    const card = shot.at(x0 + l.card.x + l.card.w / 2, y0 + l.card.y + l.card.h * 0.03);
    const cross = shot.at(x0 + l.close.x + l.close.w / 2, y0 + l.close.y + l.close.h / 2);
    return Math.max(...corner) < 30 && Math.min(...card) > 200 && Math.min(...cross) > 200;
  };
  const timedOut = async (what) => {
    await g.saveShot(`web-failed-${what.replace(/\W+/g, '-')}.png`).catch(() => {});
    assert.fail(`timed out waiting for ${what}; console:\n${g.lines.slice(-20).join('\n')}`);
  };
  // Taps the close button, then waits until the advert has gone, so that no later tap can
  // reach the game while it is still up. The game ignores taps in the first 0.3 s of an
  // advert (they were meant for the board beneath), so a tap that lands in that moment is
  // tapped again, as a player would, once the advert has stayed up well past it; a tap the
  // game has taken closes it within a frame or two.
  g.closeInterstitial = async () => {
    const l = adRect();
    const tap = () => page.touchscreen.tap(canvas.left + (l.close.x + l.close.w / 2) / dpr,
      canvas.top + (l.close.y + l.close.h / 2) / dpr);
    await tap();
    const end = Date.now() + 30000;
    let tapped = Date.now();
    while (g.interstitialShowing(await g.grab())) {
      if (Date.now() > end) await timedOut('the interstitial to close');
      if (Date.now() - tapped > 2000) {
        await tap();
        tapped = Date.now();
      }
      await sleep(100);
    }
    g.adsClosed++;
  };
  // Waits until `check` passes on a screenshot (it may be async). The test interstitial is
  // closed on the way, as a player would, and the wait goes on from the screen behind it.
  // The time limit only stops a hang; nothing here depends on how fast the game is.
  g.waitFor = async (what, check, timeoutMs = 60000) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const shot = await g.grab();
      if (g.interstitialShowing(shot)) await g.closeInterstitial();
      else if (await check(shot)) return shot;
      if (Date.now() > end) await timedOut(what);
      await sleep(200);
    }
  };
  // The game asks for an interstitial when the menu starts, when a player count is chosen
  // and after every answer in a dialog; it comes up about a second later and takes every tap
  // until it is closed. A step after one of those waits for that interstitial and closes it
  // before it taps anything, so none of its taps lands on the advert.
  g.closeAdvertAfter = (what, adsBefore) =>
    g.waitFor(`the interstitial after ${what}`, () => g.adsClosed > adsBefore, 30000);
  // After a tap in the match: true once `took` shows on the screen; false when an
  // interstitial comes up in front of the game first (the tap may be lost under it) or
  // nothing happens for `timeoutMs`. Either way the caller looks at the screen again.
  g.tapTook = async (took, timeoutMs = 20000) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const shot = await g.grab();
      if (g.interstitialShowing(shot)) return false;
      if (took(shot)) return true;
      if (Date.now() > end) return false;
      await sleep(100);
    }
  };

  g.spots = spots;
  // The die waiting for a roll shows a blank face: white where any face has a pip.
  g.blankDieAt = (shot, spot) =>
    [[0, 0], [14, 14], [-14, 14], [14, -14], [-14, -14], [0, 22], [22, 0], [0, -22]]
      .every(([dx, dy]) => white(g.colourAt(shot, board, [spot[0] + dx, spot[1] + dy])));
  g.dieAt = (shot, spot) =>
    [[0, 22], [22, 0], [0, -22], [-22, 0]]
      .every(([dx, dy]) => white(g.colourAt(shot, board, [spot[0] + dx, spot[1] + dy])));
  // The die tapped at `spot` has rolled: its face shows pips (pieces light up), or, with
  // none to move, the turn has passed and the next blank die waits at another spot.
  g.rolled = (spot) => (shot) => g.boardShowing(shot) &&
    ((g.dieAt(shot, spot) && !g.blankDieAt(shot, spot)) || spots.some((p) => p !== spot && g.blankDieAt(shot, p)));

  // A piece that may move wears a ring of the Border sprite's colour, where the piece is drawn
  // (alone on its square, or fanned out with others). The ring is found where,
  // all round a piece, the screen is near that colour and came nearer it since `before`, the
  // screen when the die was tapped (nothing else moves meanwhile): cells and yards of a
  // similar colour stay as they were. Without `before`, nearness alone decides.
  const ringAppeared = (before, now, { at: p, radii }) => {
    let hits = 0;
    for (let k = 0; k < 16; k++) {
      const a = (k / 16) * 2 * Math.PI;
      for (const r of radii) {
        const at = [p[0] + r * Math.cos(a), p[1] + r * Math.sin(a)];
        const d = distance(g.colourAt(now, board, at), ringColour);
        if (d < 120 && (!before || d < distance(g.colourAt(before, board, at), ringColour) - 50)) {
          hits++;
          break;
        }
      }
    }
    return hits >= (before ? 10 : 13);
  };
  g.highlighted = (before, now) =>
    ringPlaces.filter((place) => ringAppeared(before, now, place)).map((place) => place.at);
  g.beforeRoll = null; // the screen when the die was last tapped

  // Taps the blank die, or a piece wearing the ring, until `turns` piece moves (0: until the
  // match ends with its dialog). `onLit(lit, moves)` sees each screen with pieces to move.
  g.play = async (turns, onLit = async () => {}) => {
    let rolls = 0, moves = 0, idle = 0, tapsSinceRoll = 0;
    let completed = false, lastBefore = null;
    const recent = [];
    while (!completed && (turns === 0 || moves < turns)) {
      const shot = await g.grab();
      let acted = false;
      if (g.interstitialShowing(shot)) {
        await g.closeInterstitial();
        acted = true;
      } else if (g.dialogShowing(shot, 'Game Completed Dialog', 'Play again', 'Menu')) {
        completed = true;
      } else if (g.boardShowing(shot)) {
        const spot = spots.find((p) => g.blankDieAt(shot, p));
        // Without the screen before the roll (a tap on a piece that did not take), look
        // for the rings alone after a while.
        const lit = g.beforeRoll || idle > 20 ? g.highlighted(g.beforeRoll, shot) : [];
        if (spot) {
          g.beforeRoll = shot;
          await g.tapWorld(board, spot);
          recent.push(`roll at ${spot}`);
          if (await g.tapTook(g.rolled(spot))) {
            rolls++;
            tapsSinceRoll = 0;
            if (rolls % 25 === 0) process.stderr.write(`# ${rolls} rolls, ${moves} piece moves\n`);
          }
          acted = true;
        } else if (lit.length) {
          await onLit(lit, moves);
          // Another ringed piece after a tap that did not take.
          const pick = lit[(moves + tapsSinceRoll) % lit.length];
          const before = g.beforeRoll;
          await g.tapWorld(board, pick);
          recent.push(`move ${pick} of ${lit.join(' | ')}`);
          // It took when the rings are gone: the piece walks, and no other may be picked.
          if (await g.tapTook((s) => g.highlighted(before, s).length === 0)) {
            moves++;
          } else if (++tapsSinceRoll > 4) {
            await g.saveShot('web-failed-stalled.png');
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
        await g.saveShot('web-failed-stalled.png');
        if (lastBefore) fs.writeFileSync(path.join(SHOTS, 'web-failed-before.png'), lastBefore.png);
        assert.fail(`the match stalled after ${rolls} rolls and ${moves} moves; last:\n${recent.slice(-8).join('\n')}`);
      }
      await sleep(100);
    }
    return { rolls, moves, completed };
  };
  return g;
}

// Plays the browser build (build/web, from scripts/web-build.sh) in headless Chromium on a
// phone-sized portrait screen, by touch only: the menu, "4 Players", the test interstitial,
// rolls, the leave dialog, then turns until the match ends. The build is served by
// scripts/web-serve.sh; phone.mjs says where to tap and reads the screen.
//
//   LUDO_WEB_DIR     the build to serve (default: <repo>/build/web)
//   CHROMIUM         the browser (default: chromium on PATH)
//   LUDO_WEB_TURNS   how many taps on pieces before stopping; 0 (the default) plays the
//                    whole match to its "Game completed" dialog
//   LUDO_WEB_SHOTS   where the screenshots go (default: <repo>/docs)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  PHONE, TURNS, WEB_DIR, hex, launchBrowser, near, object, phoneGame, serveBuild, stayInWindow,
  watchErrors,
} from './phone.mjs';

const SEED = 20240611;
// Only stops a hung browser: a whole match runs at the game's own pace, which on a small
// machine is well over half an hour, and a match that stops moving fails on its own.
const HANG_GUARD_MS = 3 * 60 * 60 * 1000;
const dpr = PHONE.deviceScaleFactor;

let server, chrome, page, game;
const consoleErrors = [];
const logLines = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'index.html')),
    `${WEB_DIR}/index.html is missing: run scripts/web-build.sh`);
  server = await serveBuild(WEB_DIR);
  chrome = await launchBrowser();
  page = await chrome.browser.newPage();
  await page.setViewport(PHONE);
  await stayInWindow(page);
  watchErrors(page, consoleErrors, logLines);
  game = phoneGame(page);
  game.lines = logLines;
}, { timeout: 120000 });

after(async () => {
  if (chrome) await chrome.close();
  if (server) await server.stop();
}, { timeout: 60000 });

test('the page loads and shows the menu full screen, sharp, without scrolling', { timeout: 120000 }, async () => {
  await page.goto(`${server.url}?seed=${SEED}`, { waitUntil: 'load' });
  const status = await page.$eval('#status', (e) => e.textContent);
  assert.match(status, /Loading/, 'a loading message shows until the game is ready');
  await game.waitFor('the menu', game.menuShowing);
  await game.closeAdvertAfter('the menu started', 0);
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
  await game.saveShot('web-menu.png');
  // How to play, over the menu: its button opens it, a tap anywhere closes it.
  const panel = object(game.menuObjects, 'Panel', 'Help/Card');
  const plain = [panel.position[0] + 200, panel.position[1] - 340];
  const card = (s) => !game.menuShowing(s) &&
    near(game.colourAt(s, game.menu, plain), hex('#fafafa'), 12);
  await game.tapWorld(game.menu, game.buttonPos(game.menuObjects, 'How To Play'));
  await game.waitFor('how to play over the menu', card, 10000);
  await game.tapWorld(game.menu, [0, 0]);
  await game.waitFor('the menu again', (s) => game.menuShowing(s) && !card(s), 10000);
});

test('a tap on "4 Players" starts the sound and opens the board', { timeout: 120000 }, async () => {
  // The sound output rests whenever nothing plays, so it is its changes that tell.
  const audioBefore = await page.evaluate(() => {
    const ctx = Module.SDL2?.audioContext;
    window.audioStates = [];
    ctx?.addEventListener('statechange', () => window.audioStates.push(ctx.state));
    return ctx?.state ?? 'none';
  });
  const ads = game.adsClosed;
  await game.tapWorld(game.menu, game.buttonPos(game.menuObjects, '4 Players'));
  await game.waitFor('the board', game.boardShowing);
  await game.closeAdvertAfter('"4 Players"', ads);
  assert.notEqual(audioBefore, 'none', 'the game opened its audio');
  const states = await page.evaluate(() => window.audioStates);
  assert.ok(audioBefore === 'running' || states.includes('running'),
    `sound runs after the first touch (was ${audioBefore}, then ${states.join(', ')})`);
});

test('a tap on the die rolls it', { timeout: 120000 }, async () => {
  const shot = await game.waitFor('a die to roll', (s) => game.boardShowing(s) && game.spots.some((p) => game.blankDieAt(s, p)));
  const spot = game.spots.find((p) => game.blankDieAt(shot, p));
  game.beforeRoll = shot;
  await game.tapWorld(game.board, spot);
  await game.waitFor('the rolled die', game.rolled(spot), 10000);
});

test('EXIT opens the leave dialog and No goes back to the match', { timeout: 120000 }, async () => {
  const exitDialog = (s) => game.dialogShowing(s, 'Exit Dialog', 'Yes', 'No');
  await game.waitFor('the board without overlays', game.boardShowing);
  await game.tapWorld(game.board, game.buttonPos(game.boardObjects, 'Exit Button'));
  await game.waitFor('the leave dialog', exitDialog, 10000);
  await game.saveShot('web-dialog.png');
  const ads = game.adsClosed;
  await game.tapWorld(game.board, game.buttonPos(game.boardObjects, 'No', 'Exit Dialog'));
  await game.waitFor('the board again', (s) => game.boardShowing(s) && !exitDialog(s), 10000);
  await game.closeAdvertAfter('"No"', ads);
});

test('? beside EXIT and the H key open how to play; a tap or Escape closes it', { timeout: 120000 }, async () => {
  const panel = object(game.boardObjects, 'Panel', 'Help/Card');
  const plain = [panel.position[0] + 200, panel.position[1] - 340]; // the card, clear of its text
  const card = (s) => !game.boardShowing(s) &&
    near(game.colourAt(s, game.board, plain), hex('#fafafa'), 12);
  const board = (s) => game.boardShowing(s) && !card(s);
  await game.waitFor('the board', board);
  await game.tapWorld(game.board, game.buttonPos(game.boardObjects, 'Help Button'));
  await game.waitFor('how to play, by touch', card, 10000);
  await game.saveShot('web-help.png');
  await game.tapWorld(game.board, [0, 0]); // anywhere
  await game.waitFor('the board, after a tap on the card', board, 10000);
  await page.keyboard.press('KeyH');
  await game.waitFor('how to play, by H', card, 10000);
  await page.keyboard.press('Escape');
  await game.waitFor('the board, after Escape', board, 10000);
});

test('the speaker beside EXIT and the M key mute and unmute', { timeout: 120000 }, async () => {
  const at = game.buttonPos(game.boardObjects, 'Sound Button');
  // The icon's white pixels: the crossed-out speaker has fewer than the one with its waves.
  const icon = (s) => {
    let white = 0;
    for (let dx = -16; dx <= 16; dx += 2) {
      for (let dy = -16; dy <= 16; dy += 2) {
        if (Math.min(...game.colourAt(s, game.board, [at[0] + dx, at[1] + dy])) > 225) white++;
      }
    }
    return white;
  };
  const sounding = icon(await game.waitFor('the board', game.boardShowing));
  await game.tapWorld(game.board, at);
  await game.waitFor('the speaker crossed out', (s) => game.boardShowing(s) && icon(s) < sounding, 10000);
  await game.saveShot('web-muted.png');
  await page.keyboard.press('KeyM');
  await game.waitFor('the speaker with its waves', (s) => game.boardShowing(s) && icon(s) === sounding, 10000);
});

test(TURNS > 0 ? `plays ${TURNS} piece moves by touch` : 'plays a whole match by touch',
  { timeout: HANG_GUARD_MS }, async () => {
    let boardSaved = false;
    const r = await game.play(TURNS, async (lit, moves) => {
      // The board as a player sees it: a rolled die, and the pieces that may move.
      if (!boardSaved && (lit.length > 1 || moves >= 10)) {
        await game.saveShot('web-board.png');
        boardSaved = true;
      }
    });
    console.log(`# ${r.rolls} rolls, ${r.moves} piece moves, ${game.adsClosed} interstitials closed in all`);
    assert.ok(r.rolls > 0 && r.moves > 0, 'dice were rolled and pieces moved');
    if (TURNS === 0) {
      assert.ok(r.completed, 'the match ended with its dialog');
      await game.saveShot('web-completed.png');
    }
  });

test('the console shows no errors', { timeout: 10000 }, () => {
  assert.deepEqual(consoleErrors, []);
});

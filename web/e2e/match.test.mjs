// A shared match in the browser: a #match= link opens it in watch mode and plays it to its
// end (a tap pauses it, the speed button speeds it up), its game-completed dialog offers the
// match as a link again, and a damaged link is said over the menu. The code comes from a
// record of the desktop build (LUDO_BINARY, default build/default/ludo).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  PHONE, ROOT, WEB_DIR, launchBrowser, phoneGame, serveBuild, sleep, stayInWindow, watchErrors,
} from './phone.mjs';

const LUDO = process.env.LUDO_BINARY || path.join(ROOT, 'build', 'default', 'ludo');
const dpr = PHONE.deviceScaleFactor;

let server, chrome, code;
const consoleErrors = [];

before(async () => {
  assert.ok(fs.existsSync(LUDO), `${LUDO} is missing: build the desktop game first`);
  const record = path.join(os.tmpdir(), `ludo-match-${process.pid}.jsonl`);
  execFileSync(LUDO, ['--headless', '--quiet', '--players', '2', '--seed', '7', '--autoplay',
    '--max-seconds', '100000', '--record', record], { stdio: 'ignore' });
  code = execFileSync(LUDO, ['--share', record]).toString().split('\n')[0];
  fs.rmSync(record, { force: true });
  server = await serveBuild(WEB_DIR);
  chrome = await launchBrowser();
});

after(async () => {
  if (chrome) await chrome.close();
  if (server) await server.stop();
});

async function openPage(hash, lines) {
  const page = await chrome.browser.newPage();
  await page.setViewport(PHONE);
  await stayInWindow(page);
  watchErrors(page, consoleErrors, lines);
  await page.goto(`${server.url}${hash}`, { waitUntil: 'load' });
  return page;
}

async function until(what, check, ms) {
  const end = Date.now() + ms;
  while (!(await check())) {
    assert.ok(Date.now() < end, `timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The progress bar along the bottom edge, in device pixels, as a string of its colours.
async function progressBar(game) {
  const shot = await game.grab();
  const y = PHONE.height * dpr - 3;
  let row = '';
  for (let x = 0; x < PHONE.width * dpr; x += 9) row += shot.at(x, y).join(',') + ';';
  return row;
}

test('a #match= link plays the match to its end: a tap pauses, the speed button speeds up', { timeout: 600000 }, async () => {
  const lines = [];
  const page = await openPage(`#match=${code}`, lines);
  const game = phoneGame(page);
  game.lines = lines;
  await game.waitFor('the board', game.boardShowing);
  // A tap anywhere pauses: the progress bar (its clock moves every second while the match
  // plays) stands still for a second and a half.
  await page.touchscreen.tap(PHONE.width / 2, PHONE.height / 2);
  let held = await progressBar(game);
  let since = Date.now();
  await until('the bar to stand still', async () => {
    const now = await progressBar(game);
    if (now !== held) [held, since] = [now, Date.now()];
    return Date.now() - since >= 1500;
  }, 15000);
  await page.touchscreen.tap(PHONE.width / 2, PHONE.height / 2);
  // The speed button sits right above the bar's right end: 1x, 2x, 4x, 8x.
  for (let i = 0; i < 3; ++i) await page.touchscreen.tap(PHONE.width - 22, PHONE.height - 38);
  await until('the end of the match', () => lines.some((l) => /watch: the match has ended/.test(l)), 420000);
  await game.saveShot('web-watched.png');

  // Its game-completed dialog offers the same match as a link.
  await until('"Share this match"', () => page.$eval('#share', (e) => !e.hidden), 10000);
  await page.browserContext().overridePermissions(server.url, ['clipboard-read', 'clipboard-write']);
  await page.tap('#share button');
  const want = `${server.url.replace(/\/$/, '')}/#match=${code}`;
  await until('the link', () => page.evaluate(() =>
    document.querySelector('#share button').textContent !== 'Share this match'), 10000);
  const shown = await page.evaluate(async () => {
    const box = document.querySelector('#share input');
    return box.hidden ? navigator.clipboard.readText() : box.value;
  });
  assert.equal(shown.replace('/index.html#', '/#'), want);
  await page.close();
});

test('a damaged #match= link is said over the menu', { timeout: 120000 }, async () => {
  const lines = [];
  const broken = code.slice(0, 10) + (code[10] === 'A' ? 'B' : 'A') + code.slice(11);
  const page = await openPage(`#match=${broken}`, lines);
  const game = phoneGame(page);
  game.lines = lines;
  // Read before anything is tapped: a tap closes the notice, and the menu's first advert may
  // need one before the menu shows.
  await until('the notice', () => page.$eval('#notice', (e) => !e.hidden), 60000);
  assert.match(await page.$eval('#notice', (e) => e.textContent), /cannot be played: it is damaged/);
  await game.waitFor('the menu', game.menuShowing);
  await page.close();
});

test('the console shows no errors but the damaged link', () => {
  assert.deepEqual(consoleErrors.filter((e) => !/--match: the code is damaged/.test(e)), []);
});

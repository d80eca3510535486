// Plays the browser build by ear: a whole two-player match with the keyboard alone, hearing
// only what a screen reader hears. Everything the test knows of the game comes from Chromium's
// accessibility tree (CDP Accessibility.getFullAXTree): the live regions' sentences, the
// labelled canvas, the dialog's buttons. It never looks at pixels or into the game.
//
//   LUDO_WEB_DIR     the build to serve (default: <repo>/build/web)
//   CHROMIUM         the browser (default: chromium on PATH)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { WEB_DIR, launchBrowser, serveBuild, sleep, watchErrors } from './phone.mjs';

const SEED = 7;
// Only stops a hung browser: a whole match goes at the game's own pace (a few minutes).
const MATCH_GUARD_MS = 60 * 60 * 1000;
// How long a sentence may take to follow a key; a game that says nothing for this long is stuck.
const QUIET_LIMIT_MS = 30000;

let server, chrome, page, cdp;
const consoleErrors = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'index.html')),
    `${WEB_DIR}/index.html is missing: run scripts/web-build.sh`);
  server = await serveBuild(WEB_DIR);
  chrome = await launchBrowser();
  page = await chrome.browser.newPage();
  // A desktop: a keyboard, no touch screen.
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  watchErrors(page, consoleErrors, []);
  cdp = await page.target().createCDPSession();
  await cdp.send('Accessibility.enable');
});

after(async () => {
  if (chrome) await chrome.close();
  if (server) await server.stop();
});

// ---------------------------------------------------------------------------------------------
// The page as the accessibility tree has it.

const prop = (node, name) => node.properties?.find((p) => p.name === name)?.value?.value;

async function tree() {
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const text = (n) => {
    if (n.role?.value === 'StaticText') return n.name?.value ?? '';
    return (n.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(text).join('');
  };
  // Each live region's lines: its paragraphs, oldest first.
  const region = (politeness) => {
    const root = nodes.find((n) => prop(n, 'live') === politeness && !n.ignored);
    if (!root) return null;
    return (root.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(text)
      .filter((t) => t.length > 0);
  };
  return { nodes, byId, polite: region('polite'), assertive: region('assertive') };
}

// What has been said so far, as one value to tell a change by.
const heard = (t) => JSON.stringify([t.polite, t.assertive]);
const last = (lines) => (lines && lines.length ? lines[lines.length - 1] : '');

// Waits until the tree shows `ok`; fails after `ms` with what was heard last.
async function until(what, ok, ms = QUIET_LIMIT_MS) {
  const end = Date.now() + ms;
  for (;;) {
    const t = await tree();
    if (ok(t)) return t;
    if (Date.now() > end) {
      assert.fail(`waited ${ms} ms for ${what}; heard: ${JSON.stringify(t.polite)} / ${JSON.stringify(t.assertive)}`);
    }
    await sleep(100);
  }
}

// Presses `key` until something new is said (a key may come while the game still guards
// against it: a dialog's first moments, an advert's), and returns the tree then.
async function pressUntilHeard(key, before, ok = () => true) {
  const end = Date.now() + QUIET_LIMIT_MS;
  const was = heard(before);
  for (;;) {
    await page.keyboard.press(key);
    const wait = Date.now() + 3000;
    while (Date.now() < wait) {
      const t = await tree();
      if (heard(t) !== was && ok(t)) return t;
      await sleep(100);
    }
    assert.ok(Date.now() < end, `"${key}" was never answered; heard: ${was}`);
  }
}

const advertUp = (t) => last(t.assertive).startsWith('Advert. ');

// Closes the advert when one is up, with Escape (which waits out its first moments).
async function closeAdvert(t) {
  if (!advertUp(t)) return t;
  return pressUntilHeard('Escape', t, (n) => last(n.assertive).startsWith('Advert closed'));
}

// ---------------------------------------------------------------------------------------------

test('the page names the game and speaks the menu', { timeout: 120000 }, async () => {
  await page.goto(`${server.url}?seed=${SEED}`, { waitUntil: 'load' });
  let t = await until('the menu', (n) => (n.polite ?? []).some((l) => l.startsWith('Main menu.')), 60000);
  const canvas = t.nodes.find((n) => n.role?.value === 'application');
  assert.ok(canvas, 'the canvas is an application');
  assert.match(canvas.name?.value ?? '', /Space rolls/, 'its label says how to play');
  assert.equal(prop(canvas, 'focused'), true, 'the game has the focus');
  assert.ok(t.polite !== null && t.assertive !== null, 'a polite and an assertive live region');
  t = await closeAdvert(t);
});

test('a whole two-player match by keyboard and by ear', { timeout: MATCH_GUARD_MS }, async () => {
  let t = await tree();
  t = await pressUntilHeard('Digit2', t, (n) => (n.polite ?? []).some((l) => l.startsWith('2 players: Red and Green.')));
  t = await closeAdvert(t);

  // W says where the side to move's pieces are.
  t = await pressUntilHeard('KeyW', t, (n) => last(n.polite).startsWith('Red pieces: '));
  assert.equal(last(t.polite), 'Red pieces: 1 in base; 2 in base; 3 in base; 4 in base.');

  // Escape opens the exit dialog: said at once, its buttons named; it is left with "No".
  t = await pressUntilHeard('Escape', t, (n) => last(n.assertive).startsWith('Leave this match?'));
  assert.equal(last(t.assertive), 'Leave this match? Y for yes, N for no.');
  const dialog = t.nodes.find((n) => n.role?.value === 'dialog' && !n.ignored);
  assert.equal(dialog?.name?.value, 'Leave this match?');
  const names = (dialog.childIds ?? []).map((id) => t.byId.get(id))
    .filter((n) => n?.role?.value === 'button').map((n) => n.name?.value);
  assert.deepEqual(names, ['Yes', 'No'], 'the dialog buttons are named');
  // The answer has its own key (N or Escape, whichever the dialog takes); a dialog only
  // takes keys once it has shown for a moment, so the key is pressed until it is answered.
  t = await pressUntilHeard('Escape', t, (n) => last(n.polite) === 'Back to the match.');
  t = await until('the advert after the answer', advertUp);
  t = await closeAdvert(t);
  const game = t.nodes.find((n) => n.role?.value === 'application');
  assert.equal(prop(game, 'focused'), true, 'focus is still on the game');

  // The match itself: roll when told to, move the first piece said to be able to.
  let rolls = 0, moves = 0;
  for (;;) {
    if (last(t.assertive).startsWith('Game completed')) break;
    if (advertUp(t)) {
      t = await closeAdvert(t);
      continue;
    }
    const said = last(t.polite);
    const can = /can move\.$/.test(said) ? /Pieces? ([1-4])/.exec(said) : null;
    if (/Roll with Space\.$|rolls again\.$/.test(said)) {
      t = await pressUntilHeard('Space', t);
      rolls++;
    } else if (can) {
      t = await pressUntilHeard(`Digit${can[1]}`, t);
      moves++;
    } else {
      // Something is under way (a walk, the pause before the pieces glow): wait to hear it.
      const was = heard(t);
      t = await until('the game to go on', (n) => heard(n) !== was);
    }
  }
  console.log(`# ${rolls} rolls, ${moves} moves by keyboard`);
  assert.match(last(t.assertive), /^Game completed: 1st (Red|Green), 2nd (Red|Green)\./);
  assert.ok(rolls > 10 && moves > 4);
  const done = t.nodes.find((n) => n.role?.value === 'dialog' && !n.ignored);
  assert.equal(done?.name?.value, 'Game completed!');
  const buttons = (done.childIds ?? []).map((id) => t.byId.get(id))
    .filter((n) => n?.role?.value === 'button').map((n) => n.name?.value);
  assert.deepEqual(buttons, ['Play again', 'Menu']);

  // A screen reader presses a dialog's button by its name: "Play again" starts a new match.
  const again = await page.$('::-p-aria(Play again)');
  assert.ok(again, 'the button is found by its accessible name');
  const was = heard(t);
  await again.evaluate((b) => b.click());
  t = await until('a new match', (n) => heard(n) !== was &&
    (n.polite ?? []).slice(-3).some((l) => l.startsWith('2 players: Red and Green.')));
  t = await until('the dialog gone', (n) => !n.nodes.some((x) => x.role?.value === 'dialog' && !x.ignored));
});

test('Q on the menu quits, and the page says how to play again', { timeout: 120000 }, async () => {
  await page.goto(`${server.url}?seed=${SEED}`, { waitUntil: 'load' });
  let t = await until('the menu', (n) => last(n.polite).startsWith('Main menu.'), 60000);
  t = await until('the menu\'s advert', advertUp);
  t = await closeAdvert(t);
  t = await pressUntilHeard('KeyQ', t, (n) => last(n.assertive).startsWith('Thanks for playing.'));
});

test('the console shows no errors', () => {
  assert.deepEqual(consoleErrors, []);
});

// Frames the browser build draws a second while it animates, in headless Chromium on a phone
// screen: the game plays itself (?autoplay) and every animation frame in which the page drew
// with WebGL is counted, in slices of 250 ms. Prints the median over the slices that drew at
// least once (a walk, a tumbling die) as frames a second, and the whole span's average.
//   node bench/web_walk.mjs [SECONDS]     (build/web must exist: scripts/web-build.sh)
import { launchBrowser, serveBuild, PHONE, sleep, WEB_DIR } from '../web/e2e/phone.mjs';

const seconds = Number(process.argv[2] || 20);
const server = await serveBuild(WEB_DIR);
const chrome = await launchBrowser();
try {
  const page = await chrome.browser.newPage();
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(() => {
    window.drawnAt = [];
    let drew = false;
    for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype])
      for (const name of ['drawArrays', 'drawElements']) {
        const real = proto[name];
        proto[name] = function (...args) {
          drew = true;
          return real.apply(this, args);
        };
      }
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => request((t) => {
      drew = false;
      f(t);
      if (drew) window.drawnAt.push(performance.now());
    });
  });
  await page.goto(`${server.url}?seed=1&players=4&autoplay&ads=off`, { waitUntil: 'load' });
  await sleep(5000); // the menu, the board's start
  const from = await page.evaluate(() => performance.now());
  await sleep(seconds * 1000);
  const times = await page.evaluate((t0) => window.drawnAt.filter((t) => t >= t0), from);
  const slices = new Array(Math.ceil((seconds * 1000) / 250)).fill(0);
  for (const t of times) {
    const i = Math.floor((t - from) / 250);
    if (i < slices.length) slices[i]++;
  }
  const busy = slices.filter((n) => n > 0).sort((a, b) => a - b);
  const median = busy.length ? busy[Math.floor(busy.length / 2)] * 4 : 0;
  console.log(`${median} ${(times.length / seconds).toFixed(1)} ${busy.length} ${slices.length}`);
} finally {
  await chrome.close();
  await server.stop();
}

// The page's half of the game's idle loop; runs inside the game's module before main().
//
// After a frame with nothing to do the game calls Module.ludoSleep(seconds, quiet): the main
// loop pauses, so the page asks the browser for no animation frames at all, until one of these
// wakes it: a touch, click or key (SDL or the page has queued the input; the next frame takes
// it), a resize, the time the game said its next routine or advert is due, or the tab showing
// again. When no sound plays (quiet) the sound output rests too: the browser then stops mixing
// silence many times a second. While the tab is hidden the loop stays stopped and the sound
// output is suspended, whatever plays.
// Module.ludoHold(true) keeps the loop stopped while the page changes the screen (going
// full screen), so that a tap made meanwhile is taken on the screen it ends on.
(function () {
  var asleep = false; // the main loop is paused
  var timer = 0;
  var holds = 0;
  var restTimer = 0;
  var rested = false; // the sound output was suspended here, to be resumed on waking

  function hidden() {
    return document.visibilityState === 'hidden';
  }

  function audioContext() {
    return Module['SDL2'] && Module['SDL2'].audioContext;
  }

  function restSound() {
    clearTimeout(restTimer);
    restTimer = 0;
    var ctx = audioContext();
    if (ctx && ctx.state === 'running') {
      rested = true;
      ctx.suspend().catch(function () {});
    }
  }

  function wakeSound() {
    clearTimeout(restTimer);
    restTimer = 0;
    var ctx = audioContext();
    if (rested && ctx) ctx.resume().catch(function () {});
    rested = false;
  }

  function stop() {
    if (!asleep) Module['pauseMainLoop']();
    asleep = true;
    clearTimeout(timer);
    timer = 0;
  }

  function wake() {
    if (!asleep || holds > 0 || hidden()) return;
    clearTimeout(timer);
    timer = 0;
    asleep = false;
    wakeSound();
    Module['resumeMainLoop']();
  }

  Module['ludoSleep'] = function (seconds, quiet) {
    stop();
    if (seconds >= 0) timer = setTimeout(wake, Math.ceil(seconds * 1000));
    // The last sound's end may still be on its way out: let it finish first.
    if (quiet && !restTimer && !rested) restTimer = setTimeout(restSound, 300);
  };

  Module['ludoHold'] = function (on) {
    holds = Math.max(0, holds + (on ? 1 : -1));
    if (holds > 0) stop();
    else wake();
  };

  Module['ludoAsleep'] = function () {
    return asleep;
  };

  // A click also comes from a screen reader pressing one of the page's own buttons.
  ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'mouseup', 'keydown',
   'keyup', 'click'].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });
  window.addEventListener('resize', wake);
  window.addEventListener('orientationchange', wake);
  document.addEventListener('fullscreenchange', wake);

  document.addEventListener('visibilitychange', function () {
    if (hidden()) {
      stop();
      restSound();
    } else {
      // Draw at once: the screen may have changed meanwhile.
      wake();
    }
  });
})();

// Runs inside the game's module before main().
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // Draw with WebGL. SDL's software framebuffer in the browser is the canvas's CSS size, so
  // on a high-density screen it would fill only a corner of the canvas, and blurred.
  if (!('LUDO_SOFTWARE_RENDER' in ENV)) ENV['LUDO_ACCELERATED_RENDER'] = '1';
});

// Runs inside the game's module before main().
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // Draw with WebGL. SDL's software framebuffer in the browser is the canvas's CSS size, so
  // on a high-density screen it would fill only a corner of the canvas, and blurred.
  if (!('LUDO_SOFTWARE_RENDER' in ENV)) ENV['LUDO_ACCELERATED_RENDER'] = '1';
  // The canvas keeps its pixels between frames, so a frame draws only the rectangles that
  // changed (a walking piece, the die) instead of the whole screen, which costs a software
  // WebGL (and a phone's battery) several times more.
  var canvas = Module['canvas'];
  if (canvas && !canvas.ludoKeepsPixels) {
    var getContext = canvas.getContext.bind(canvas);
    canvas.getContext = function (type, attributes) {
      if (String(type).indexOf('webgl') === 0)
        attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
      return getContext(type, attributes);
    };
    canvas.ludoKeepsPixels = true;
  }
});

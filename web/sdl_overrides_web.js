// Where emscripten's SDL 1.2 emulation (library_sdl.js) falls short of what the game expects
// of SDL, mended for the page without changing the game. Linked with --js-library.
var MoxSdlOverrides = {
  // The emulation ignores colour keys; the key colour's pixels become transparent on the
  // sheet's canvas instead, so that drawing the sheet leaves them out as SDL does.
  SDL_SetColorKey__deps: ['$SDL'],
  SDL_SetColorKey: function(surf, flag, key) {
    if (!(flag & 0x00020000 /* SDL_SRCCOLORKEY of these headers */)) return 0;
    var data = SDL.surfaces[surf];
    var image = data.ctx.getImageData(0, 0, data.width, data.height);
    var pixels = new Uint32Array(image.data.buffer);
    var opaqueKey = (key | 0xff000000) >>> 0;  // the emulation's pixels are RGBA bytes
    for (var i = 0; i < pixels.length; i++) {
      if (pixels[i] === opaqueKey) pixels[i] = 0;
    }
    data.ctx.putImageData(image, 0, 0);
    return 0;
  },

  // Missing from the emulation. Pictures are taken by the name of the open file, which the
  // emulation finds among the pictures the browser decoded while the page loaded.
  SDL_RWFromFP__deps: ['$SDL', '$FS', 'fileno'],
  SDL_RWFromFP: function(fp, autoclose) {
    var stream = FS.getStream(_fileno(fp));
    if (!stream) return 0;
    SDL.rwops.push({ filename: stream.path, mimetype: Browser.getMimetype(stream.path),
                     fp: autoclose ? fp : 0 });
    return SDL.rwops.length - 1;
  },

  // The emulation's own frees its last stream and then hands out id 0, which reads as NULL.
  SDL_FreeRW__deps: ['$SDL', 'fclose'],
  SDL_FreeRW: function(id) {
    var rwops = SDL.rwops[id];
    if (rwops && rwops.fp) _fclose(rwops.fp);
    SDL.rwops[id] = null;
    while (SDL.rwops.length > 1 && SDL.rwops[SDL.rwops.length - 1] === null) SDL.rwops.pop();
  },

  // Without an image decoder in the module the emulation reads pictures from files only; a
  // picture in memory (the window's icon, which the page shows itself) fails quietly.
  SDL_LoadBMP_RW__deps: ['$SDL', 'IMG_Load_RW', 'SDL_FreeRW'],
  SDL_LoadBMP_RW: function(id, freeSrc) {
    var rwops = SDL.rwops[id];
    if (rwops && rwops.filename === undefined) {
      if (freeSrc) _SDL_FreeRW(id);
      return 0;
    }
    return _IMG_Load_RW(id, freeSrc);
  },

  // The emulation keeps no message; the failure lines name their cause as on the desktop.
  SDL_SetError__deps: ['$SDL', '$formatString'],
  SDL_SetError: function(format, varargs) {
    if (SDL.errorMessage) _free(SDL.errorMessage);
    SDL.errorMessage = allocateUTF8(intArrayToString(formatString(format, varargs)));
    return -1;
  },

  // The emulation would say "SDL_Quit called (and ignored)" in the transcript.
  SDL_Quit: function() {},

  // Locking the screen copies the whole canvas out and back; refused, the game blits the
  // board as SDL would, with the same pixels. A picture being loaded is not read back from
  // its canvas, as the emulation does for code that reads pixels without a lock: the game
  // locks every surface whose pixels it reads, and each lock reads the canvas afresh.
  SDL_LockSurface__deps: ['$SDL', '$lockSurfaceOfEmulation'],
  SDL_LockSurface: function(surf) {
    if (surf === SDL.screen) return -1;
    if (SDL.loadingPicture) {
      SDL.surfaces[surf].locked++;
      return 0;
    }
    return lockSurfaceOfEmulation(surf);
  },
  $lockSurfaceOfEmulation: LibraryManager.library.SDL_LockSurface,
  $lockSurfaceOfEmulation__deps: LibraryManager.library.SDL_LockSurface__deps || [],

  IMG_Load_RW__deps: ['$SDL', '$loadPictureOfEmulation'],
  IMG_Load_RW: function(id, freeSrc) {
    SDL.loadingPicture = true;
    try {
      return loadPictureOfEmulation(id, freeSrc);
    } finally {
      SDL.loadingPicture = false;
    }
  },
  $loadPictureOfEmulation: LibraryManager.library.IMG_Load_RW,
  $loadPictureOfEmulation__deps: LibraryManager.library.IMG_Load_RW__deps || [],

  // Each pause is a browser timer, which fires late by a millisecond or more (at least 4 ms
  // once timers nest); over the 180 pauses of a roll that would add a fifth. The next pause
  // is shortened by the last one's lateness, so that a run of pauses lasts as on the desktop.
  SDL_Delay__deps: ['$SDL', '$safeSetTimeout'],
  SDL_Delay: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      var wanted = Math.max(0, ms - (SDL.pauseLateness || 0));
      var wakeAt = performance.now() + wanted;
      safeSetTimeout(function() {
        var late = performance.now() - wakeAt;
        // A page in the background or a busy machine is a stall, not a late timer.
        SDL.pauseLateness = late > 0 && late < 50 ? late : 0;
        wakeUp();
      }, wanted);
    });
  },

  // The screen is the page's canvas, so every drawing is shown already; the page only learns
  // that a whole frame is complete.
  SDL_UpdateRect: function(surf, x, y, w, h) {
    if (Module['onFrame']) Module['onFrame']();
  },
};

autoAddDeps(MoxSdlOverrides, '$SDL');
mergeInto(LibraryManager.library, MoxSdlOverrides);

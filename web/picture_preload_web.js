// The pictures of the game folder, decoded while the page loads (--pre-js). The emulation's
// own preloading decodes them one after another on the page's thread when it first draws
// each; createImageBitmap decodes them all at once, off that thread, with the colours left as
// the files hold them, which keeps every pixel of the native game's frames.
Module['preloadPlugins'] = [{
  'canHandle': function(name) {
    return typeof createImageBitmap !== 'undefined' && /\.(jpg|jpeg|bmp|png)$/i.test(name);
  },
  'handle': function(bytes, name, onload, onerror) {
    createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
      .then(function(picture) {
        // Read by the emulation's IMG_Load_RW, which draws it onto the picture's canvas.
        Module['preloadedImages'][name] = picture;
        if (onload) onload(bytes);
      }, function() {
        if (onerror) onerror();
      });
  },
}].concat(Module['preloadPlugins'] || []);

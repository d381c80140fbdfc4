// The pictures of the game folder, decoded while the page loads (--pre-js). The emulation's
// own preloading decodes them one after another on the page's thread when it first draws
// each; createImageBitmap decodes them all at once, off that thread, with the colours left as
// the files hold them, which keeps every pixel of the native game's frames.
// The pictures arrive as views of one package. Making a Blob of each cost the page's thread
// about as much as decoding them; one Blob of the package, sliced, costs that once.
var packageBlobs = new WeakMap();
function pictureBlob(bytes) {
  var whole = packageBlobs.get(bytes.buffer);
  if (!whole) {
    whole = new Blob([bytes.buffer]);
    packageBlobs.set(bytes.buffer, whole);
  }
  return whole.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
}

Module['preloadPlugins'] = [{
  'canHandle': function(name) {
    return typeof createImageBitmap !== 'undefined' && /\.(jpg|jpeg|bmp|png)$/i.test(name);
  },
  'handle': function(bytes, name, onload, onerror) {
    createImageBitmap(pictureBlob(bytes), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
      .then(function(picture) {
        // Read by the emulation's IMG_Load_RW, which draws it onto the picture's canvas.
        Module['preloadedImages'][name] = picture;
        if (onload) onload(bytes);
      }, function() {
        if (onerror) onerror();
      });
  },
}].concat(Module['preloadPlugins'] || []);

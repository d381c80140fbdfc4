// The pictures of the game folder, decoded while the page loads (--pre-js). The emulation's
// own preloading decodes them one after another on the page's thread when it first draws
// each. Here the bitmaps, uncompressed 24-bit rows, are copied onto a canvas of their own at
// once (their pixels are the file's bytes, so nothing can differ); any other picture, the
// JPEG board among them, is decoded by createImageBitmap off that thread, with the colours
// left as the file holds them, which keeps every pixel of the native game's frames.

// A canvas with the pixels of a plain bitmap (BI_RGB, 24 bits, either row order); null for
// any other file, which the browser then decodes.
function plainBitmapCanvas(bytes) {
  if (bytes.length < 54 || bytes[0] !== 0x42 || bytes[1] !== 0x4d) return null;
  var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  var start = view.getUint32(10, true);
  var width = view.getInt32(18, true);
  var height = view.getInt32(22, true);
  var rows = Math.abs(height);
  if (view.getUint32(14, true) < 40 || view.getUint16(28, true) !== 24 ||
      view.getUint32(30, true) !== 0 || width <= 0 || rows === 0 || width * rows > (1 << 24)) {
    return null;
  }
  var stride = Math.floor((24 * width + 31) / 32) * 4;
  if (start + stride * rows > bytes.length) return null;
  var canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = rows;
  var context = canvas.getContext('2d');
  var image = context.createImageData(width, rows);
  var pixels = image.data;
  for (var y = 0; y < rows; y++) {
    var from = start + (height > 0 ? rows - 1 - y : y) * stride;
    var to = y * width * 4;
    for (var x = 0; x < width; x++, from += 3, to += 4) {
      pixels[to] = bytes[from + 2];
      pixels[to + 1] = bytes[from + 1];
      pixels[to + 2] = bytes[from];
      pixels[to + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
  return canvas;
}

// Decoded by the browser, off the page's thread.
function decodePicture(bytes, name, onload, onerror) {
  createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
    .then(function(picture) {
      Module['preloadedImages'][name] = picture;
      if (onload) onload(bytes);
    }, function() {
      if (onerror) onerror();
    });
}

// What IMG_Load_RW of the emulation draws onto a loaded picture's canvas, by the file's name.
Module['preloadPlugins'] = [{
  'canHandle': function(name) {
    return typeof createImageBitmap !== 'undefined' && /\.(jpg|jpeg|bmp|png)$/i.test(name);
  },
  'handle': function(bytes, name, onload, onerror) {
    if (!/\.bmp$/i.test(name)) {
      decodePicture(bytes, name, onload, onerror);
      return;
    }
    // Once the package's other pictures have gone to the browser's decoder (a microtask, not
    // a timer, which a page in the background would hold back).
    queueMicrotask(function() {
      var bitmap = plainBitmapCanvas(bytes);
      if (!bitmap) {
        decodePicture(bytes, name, onload, onerror);
        return;
      }
      Module['preloadedImages'][name] = bitmap;
      if (onload) onload(bytes);
    });
  },
}].concat(Module['preloadPlugins'] || []);

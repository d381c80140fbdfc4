// What the browser's storage holds, looked at before the game folder is read from it
// (--pre-js): without IndexedDB (a browser that refuses it, some private windows) the game
// plays without keeping its files; an entry that emscripten's IDBFS cannot read (a timestamp
// that is no date, say, on which it would stop without a word) is set aside first: moved whole
// into a database of its own, under its path and the time it was found, and the rest is read.

var MOX_SET_ASIDE_DB = 'mox-set-aside';

function moxEntryReadable(entry) {
  if (!entry || !(entry['timestamp'] instanceof Date) || isNaN(entry['timestamp'].getTime())) return false;
  var mode = entry['mode'];
  if (typeof mode !== 'number') return false;
  if (FS.isDir(mode)) return true;
  return FS.isFile(mode) && ArrayBuffer.isView(entry['contents']);
}

// done(missing, setAside): missing is why the storage cannot be used (or null), setAside the
// paths of the entries moved away.
function moxCheckStorage(folder, done) {
  var idb = typeof indexedDB !== 'undefined' ? indexedDB : null;
  var request;
  try {
    if (!idb) throw new Error('IndexedDB fehlt');
    request = idb.open(folder);
  } catch (e) {
    done(String(e), []);
    return;
  }
  request.onerror = function(event) {
    event.preventDefault();
    done(String(request.error), []);
  };
  request.onsuccess = function() {
    var db = request.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) {
      db.close();
      done(null, []);
      return;
    }
    var bad = [];
    var transaction = db.transaction(['FILE_DATA'], 'readonly');
    transaction.objectStore('FILE_DATA').openCursor().onsuccess = function(event) {
      var cursor = event.target.result;
      if (!cursor) return;
      if (!moxEntryReadable(cursor.value)) bad.push({ path: cursor.primaryKey, entry: cursor.value });
      cursor.continue();
    };
    transaction.oncomplete = function() {
      if (!bad.length) {
        db.close();
        done(null, []);
        return;
      }
      moxSetAside(db, bad, function(error) {
        db.close();
        done(error, bad.map(function(b) { return String(b.path); }));
      });
    };
    transaction.onerror = function(event) {
      event.preventDefault();
      db.close();
      done(String(transaction.error), []);
    };
  };
}

// Kept first, then taken out of the game's store: a failure between the two loses nothing.
function moxSetAside(db, bad, done) {
  var request = indexedDB.open(MOX_SET_ASIDE_DB, 1);
  request.onupgradeneeded = function() { request.result.createObjectStore('entries'); };
  request.onerror = function(event) {
    event.preventDefault();
    done(String(request.error));
  };
  request.onsuccess = function() {
    var keep = request.result;
    var found = new Date().toISOString();
    var kept = keep.transaction(['entries'], 'readwrite');
    bad.forEach(function(b) { kept.objectStore('entries').put(b.entry, found + ' ' + b.path); });
    kept.oncomplete = function() {
      keep.close();
      var removed = db.transaction(['FILE_DATA'], 'readwrite');
      bad.forEach(function(b) { removed.objectStore('FILE_DATA').delete(b.path); });
      removed.oncomplete = function() { done(null); };
      removed.onerror = function(event) {
        event.preventDefault();
        done(String(removed.error));
      };
    };
    kept.onerror = function(event) {
      event.preventDefault();
      keep.close();
      done(String(kept.error));
    };
  };
}

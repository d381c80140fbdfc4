// data/log.txt in the browser's storage is shared by every tab of the site, and each tab
// keeps its own copy in memory: a plain save would put one tab's copy over the lines another
// tab saved meanwhile. The log only ever grows, so a save adds the lines this tab appended
// since it last read or saved the log to the stored log, in one storage transaction, and the
// rest of data/ is saved as before without the log. (--pre-js, after storage_web.js. The
// entries' fields are quoted as IDBFS stores them, so that a minifier keeps their names.)
var MOX_LOG = MOX_FOLDER + '/' + Module['fileNames']['Log'];

// Emscripten runs the preRun list from its end: this is in place before the storage is read.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var savedLength = 0;  // the bytes of the local log that the storage already holds

  function localLog() {
    try {
      return FS.readFile(MOX_LOG);
    } catch (e) {
      return null;
    }
  }

  function withoutLog(set) {
    delete set.entries[MOX_LOG];
    return set;
  }

  // Adds the local log's new bytes to the stored log; the local file becomes the stored one
  // followed by anything the game appended while the storage answered.
  function saveLog(mount, done) {
    var local = localLog();
    if (!local) return done(null);
    var added = local.length >= savedLength ? local.subarray(savedLength) : local;
    if (!added.length) return done(null);
    IDBFS.getDB(mount.mountpoint, function(error, db) {
      if (error) return done(error);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return done(e);
      }
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var merged;
      store.get(MOX_LOG).onsuccess = function(event) {
        var stored = event.target.result;
        var before = stored && stored['contents'] ? stored['contents'] : new Uint8Array(0);
        merged = new Uint8Array(before.length + added.length);
        merged.set(before);
        merged.set(added, before.length);
        store.put({ 'timestamp': new Date(), 'mode': FS.stat(MOX_LOG).mode, 'contents': merged }, MOX_LOG);
      };
      transaction.oncomplete = function() {
        var now = localLog() || local;
        var whole = new Uint8Array(merged.length + now.length - local.length);
        whole.set(merged);
        whole.set(now.subarray(local.length), merged.length);
        FS.writeFile(MOX_LOG, whole);
        savedLength = merged.length;
        done(null);
      };
      transaction.onerror = function(event) {
        event.preventDefault();
        done(transaction.error || 'the log could not be saved');
      };
    });
  }

  var syncfs = IDBFS.syncfs;
  IDBFS.syncfs = function(mount, populate, callback) {
    if (populate) {
      return syncfs(mount, populate, function(error) {
        var log = localLog();
        savedLength = log ? log.length : 0;
        callback(error);
      });
    }
    saveLog(mount, function(logError) {
      IDBFS.getLocalSet(mount, function(error, local) {
        if (error) return callback(error);
        IDBFS.getRemoteSet(mount, function(error, remote) {
          if (error) return callback(error);
          IDBFS.reconcile(withoutLog(local), withoutLog(remote), function(error) {
            callback(error || logError);
          });
        });
      });
    });
  };
});

// The game folder of the page (--pre-js): /mox with the pictures in gfx/ and data/ kept in the
// browser's storage (IndexedDB), so that data/player.dat and data/log.txt outlast the page as
// the player's game folder keeps them on the desktop. The board files are shipped with the
// site and put into data/ afresh on every start, so a new version of the site brings its board.
var MOX_FOLDER = '/mox';
var MOX_DATA = MOX_FOLDER + '/data';
var MOX_SHIPPED_DATA = '/shipped/data';

Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  FS.mkdirTree(MOX_DATA);
  addRunDependency('mox-storage');
  // The page is told what became of the storage (storageNotice(kind, detail)); without it the
  // game keeps data/ in memory only.
  var notice = Module['storageNotice'] || function() {};
  moxCheckStorage(MOX_DATA, function(missing, setAside) {
    if (setAside.length) notice('set-aside', setAside);
    if (missing) {
      Module['storageMissing'] = true;
      notice('missing', missing);
      removeRunDependency('mox-storage');
      return;
    }
    FS.mount(IDBFS, {}, MOX_DATA);
    FS.syncfs(true, function(error) {
      if (error) {
        FS.unmount(MOX_DATA);
        Module['storageMissing'] = true;
        notice('missing', String(error));
      }
      removeRunDependency('mox-storage');
    });
  });
  // Once the storage is read and the shipped files are unpacked.
  addOnPreMain(function() {
    FS.readdir(MOX_SHIPPED_DATA).forEach(function(name) {
      if (name === '.' || name === '..') return;
      FS.writeFile(MOX_DATA + '/' + name, FS.readFile(MOX_SHIPPED_DATA + '/' + name));
    });
  });
});

// Writes data/ back into the browser's storage; done(error) when it is there.
Module['saveGameFolder'] = function(done) {
  if (Module['storageMissing']) {
    if (done) done(null);
    return;
  }
  FS.syncfs(false, function(error) { if (done) done(error); });
};
Module['gameFolder'] = MOX_FOLDER;
// The game finds its folder from the path it was started by, as on the desktop.
Module['thisProgram'] = MOX_FOLDER + '/' + Module['fileNames']['Game'];

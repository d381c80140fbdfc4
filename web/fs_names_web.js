// The file system's calls by their own names on the module's FS (--pre-js): Closure Compiler
// renames them, and the page (and its tests) call them from outside the module.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  FS['readFile'] = FS.readFile;
  FS['writeFile'] = FS.writeFile;
  FS['readdir'] = FS.readdir;
  FS['unlink'] = FS.unlink;
  FS['rename'] = FS.rename;
  FS['stat'] = FS.stat;
  FS['chdir'] = FS.chdir;
  FS['mkdir'] = FS.mkdir;
  FS['mkdirTree'] = FS.mkdirTree;
  FS['analyzePath'] = FS.analyzePath;
  FS['syncfs'] = FS.syncfs;
});

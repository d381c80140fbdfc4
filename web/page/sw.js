// Keeps every file of the site, so that once loaded the game starts without a network.
// The build writes the version and the file list; a new build fills a cache of its own.
// Scripts and styles have their content's hash in their names, so a page finds only the files
// of its own build: the one before stays kept until the next build arrives, for a page that
// was still loading from it.
const CACHE = 'mox-{{VERSION}}';
const FILES = {{FILES}};
// A name with its content's hash never changes: the copy the page has just fetched (in the
// browser's HTTP cache, or still arriving) is the one to keep, never fetched a second time.
// The others (the page, the icons) are asked about past that cache, which may still hold the
// last build's.
const VERSIONED = /\.[0-9a-f]{{{HASH_DIGITS}}}\.\w+$/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) =>
      new Request(file, { cache: VERSIONED.test(file) ? 'force-cache' : 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => {
      const others = keys.filter((key) => key.startsWith('mox-') && key !== CACHE);
      // The newest other build (its cache the last one opened before this) is kept.
      return Promise.all(others.slice(0, -1).map((key) => caches.delete(key)));
    })
    .then(() => self.clients.claim()));
});

// A newer build still installing when a page is asked for: the page waits for it (a while at
// most), so the first reload after the one that found the update shows it however soon it
// comes. Resolves whether the newer build took over.
const WAIT_FOR_UPDATE_MS = 10000;
function newerBuild() {
  const worker = self.registration.installing || self.registration.waiting;
  if (!worker) return Promise.resolve(false);
  return new Promise((resolve) => {
    const check = () => {
      if (worker.state === 'activated' || worker.state === 'redundant') resolve(worker.state === 'activated');
    };
    worker.addEventListener('statechange', check);
    check();
    setTimeout(() => resolve(false), WAIT_FOR_UPDATE_MS);
  });
}

// The newest build's cache: the one opened last.
async function newestCache() {
  const keys = (await caches.keys()).filter((key) => key.startsWith('mox-'));
  return caches.open(keys.length ? keys[keys.length - 1] : CACHE);
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const navigation = event.request.mode === 'navigate';
  event.respondWith((navigation ? newerBuild() : Promise.resolve(false))
    .then((updated) => (updated ? newestCache() : caches.open(CACHE)))
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || caches.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});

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

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true })
      .then((hit) => hit || caches.match(event.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(event.request))));
});

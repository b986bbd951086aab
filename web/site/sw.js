// The page's service worker: keeps the page's own files, so that it works
// offline once loaded. tools/build-web writes the list of files and the
// version, which names the cache: a new build's files replace the old ones.
const kVersion = 'MARBROOK_VERSION';
const kFiles = MARBROOK_FILES;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(kVersion)
      .then((cache) => cache.addAll(kFiles))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== kVersion).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The page's files from the cache, the page itself whatever its query; the
// network only for what the cache lacks.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches
      .open(kVersion)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((cached) => cached || fetch(event.request)),
  );
});

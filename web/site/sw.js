// SPDX-License-Identifier: GPL-3.0-or-later
// Offline: every file of the site is kept at the first visit and served from the cache, so the
// page starts and works without a network. A new build has a new list, and so a new cache.
'use strict';
importScripts('files.js');  // self.TAVIK_FILES, self.TAVIK_VERSION

const CACHE = 'tavik-' + self.TAVIK_VERSION;

self.addEventListener('install', (e) => {
    e.waitUntil(caches.open(CACHE).then((c) => c.addAll(self.TAVIK_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
    e.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
    if (e.request.method !== 'GET') return;
    e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((hit) => hit || fetch(e.request)));
});

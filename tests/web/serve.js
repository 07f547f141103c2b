// SPDX-License-Identifier: GPL-3.0-or-later
// A static file server on 127.0.0.1 for the browser tests: the site folder as any web server
// would serve it, with the types a browser needs (application/wasm above all).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm', '.json': 'application/json', '.svg': 'image/svg+xml',
    '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
};

// Resolves with { server, url, requests } once listening on a free port.
function serve(root) {
    const requests = [];
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://127.0.0.1');
        let file = path.join(root, decodeURIComponent(url.pathname));
        if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
        if (file.endsWith('/')) file += 'index.html';
        requests.push(url.pathname);
        fs.readFile(file, (err, data) => {
            if (err) { res.writeHead(404).end(); return; }
            res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                'Cache-Control': 'no-cache' });
            res.end(data);
        });
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
        resolve({ server, url: `http://127.0.0.1:${server.address().port}/`, requests })));
}

module.exports = { serve };

if (require.main === module) {
    serve(path.resolve(process.argv[2] || '.')).then(({ url }) => console.log(`serving on ${url}`));
}

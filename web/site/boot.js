// SPDX-License-Identifier: GPL-3.0-or-later
// Begins fetching and compiling the module while the browser is still reading the page; the
// page's scripts, which run once it has been read, take the compiled module (app.js).
'use strict';
self.tavikCompiled = WebAssembly.compileStreaming(fetch('tavik.wasm', { credentials: 'same-origin' }));
self.tavikCompiled.catch(() => { /* app.js compiles the fetched bytes instead */ });

// SPDX-License-Identifier: GPL-3.0-or-later
// Prepended to the module and to the test programs (--pre-js). Under Node the WebAssembly is
// read from beside the script: Node's own fetch does not take a file path.
if (typeof process === 'object' && process.versions && process.versions.node &&
    !Module['wasmBinary']) {
    Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Appended to the module (--post-js): the JavaScript API over the bindings.
//
//   Module.renderRun(iniText, seed, texts, options) -> { samples, rate, bits, shown, messages }
//     A whole run on the simulated device, as fast as it renders: the samples every buffer
//     queued (Uint8Array: unsigned 8-bit at 8000 Hz, or signed 16-bit little-endian at 48000 Hz)
//     and each text shown. options.textFile names the word or QSO file of modes 2 and 3 (a path
//     in the module's file system, or a name under /tavik/words or /tavik/qsos).
//   Module.loadProgramFolder(path)  (Node only) copies words/, qsos/ and voice.iwv of a folder
//     on disk into /tavik, where the program looks for them.
Module['programDir'] = '/tavik/';

Module['renderRun'] = function (iniText, seed, texts, options) {
    options = options || {};
    const FS = Module['FS'];
    const work = '/run-' + (Module['runCount'] = (Module['runCount'] || 0) + 1);
    FS.mkdir(work);
    try {
        return Module['renderRunRaw'](String(iniText), seed >>> 0, texts >>> 0,
            options.textFile || '', Module['programDir'], work);
    } finally {
        for (const name of FS.readdir(work)) {
            if (name !== '.' && name !== '..') FS.unlink(work + '/' + name);
        }
        FS.rmdir(work);
    }
};

Module['loadProgramFolder'] = function (path) {
    const fs = require('fs');
    const FS = Module['FS'];
    const into = Module['programDir'];
    const copy = (from, to) => FS.writeFile(to, fs.readFileSync(from));
    FS.mkdirTree(into);
    for (const folder of ['words', 'qsos']) {
        FS.mkdirTree(into + folder);
        for (const name of fs.readdirSync(path + '/' + folder)) {
            copy(path + '/' + folder + '/' + name, into + folder + '/' + name);
        }
    }
    if (fs.existsSync(path + '/voice.iwv')) copy(path + '/voice.iwv', into + 'voice.iwv');
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the static site together beside the module (tavik.js, tavik.wasm): the page's files, the
// icon, the shipped word and QSO files, the voice file, the translations as JSON, files.json
// (the program's files the page loads) and files.js (every file, for the service worker's cache,
// with a version that changes whenever a file does).
//   node site.js SOURCE_DIR NATIVE_PROGRAM_DIR SITE_DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const [source, native, site] = process.argv.slice(2);
const copy = (from, to) => {
    fs.mkdirSync(path.dirname(path.join(site, to)), { recursive: true });
    fs.copyFileSync(from, path.join(site, to));
};
for (const name of fs.readdirSync(path.join(source, 'web/site'))) {
    copy(path.join(source, 'web/site', name), name);
}
copy(path.join(source, 'data/desktop/org.tavik.tavik.svg'), 'icon.svg');
const programFiles = [];
for (const folder of ['words', 'qsos']) {
    for (const name of fs.readdirSync(path.join(source, 'data', folder)).filter((n) => n.endsWith('.txt')).sort()) {
        copy(path.join(source, 'data', folder, name), `${folder}/${name}`);
        programFiles.push(`${folder}/${name}`);
    }
}
const voice = path.join(native, 'voice.iwv');
if (fs.existsSync(voice)) {
    copy(voice, 'voice.iwv');
    programFiles.push('voice.iwv');
}
for (const help of ['tavik-help.html', 'tavik-help.de.html']) {
    if (fs.existsSync(path.join(source, 'data/help', help))) copy(path.join(source, 'data/help', help), help);
}
fs.mkdirSync(path.join(site, 'translations'), { recursive: true });
for (const ts of fs.readdirSync(path.join(source, 'qt/translations')).filter((n) => n.endsWith('.ts'))) {
    execFileSync(process.execPath, [path.join(source, 'web/tools/translations.js'),
        path.join(source, 'qt/translations', ts), path.join(site, 'translations', ts.replace(/\.ts$/, '.json'))]);
}
fs.writeFileSync(path.join(site, 'files.json'), JSON.stringify({ files: programFiles }));

const all = [];
const walk = (dir) => {
    for (const e of fs.readdirSync(path.join(site, dir), { withFileTypes: true })) {
        const rel = dir ? `${dir}/${e.name}` : e.name;
        if (e.isDirectory()) walk(rel);
        else if (!['sw.js', 'files.js'].includes(rel)) all.push(rel);
    }
};
walk('');
all.sort();
const hash = crypto.createHash('sha256');
for (const f of all) hash.update(f).update(fs.readFileSync(path.join(site, f)));
fs.writeFileSync(path.join(site, 'files.js'), '// SPDX-License-Identifier: GPL-3.0-or-later\n' +
    `self.TAVIK_FILES = ${JSON.stringify(['./', ...all])};\n` +
    `self.TAVIK_VERSION = ${JSON.stringify(hash.digest('hex').slice(0, 16))};\n`);

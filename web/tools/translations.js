// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's Qt translations (.ts) as the page's JSON: { context: { source: text } },
// every finished translation; run at build time.
//   node translations.js tavik_de.ts out.json
'use strict';
const fs = require('fs');

const [from, to] = process.argv.slice(2);
const xml = fs.readFileSync(from, 'utf8');
const decode = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'").replace(/&#x([0-9a-fA-F]+);/g, (m, h) => String.fromCodePoint(parseInt(h, 16)))
    .replace(/&#([0-9]+);/g, (m, d) => String.fromCodePoint(parseInt(d, 10))).replace(/&amp;/g, '&');
const out = {};
for (const context of xml.matchAll(/<context>([\s\S]*?)<\/context>/g)) {
    const name = decode(/<name>([\s\S]*?)<\/name>/.exec(context[1])[1]);
    const table = out[name] = out[name] || {};
    for (const m of context[1].matchAll(/<message[^>]*>([\s\S]*?)<\/message>/g)) {
        const source = /<source>([\s\S]*?)<\/source>/.exec(m[1]);
        const translation = /<translation(?![^>]*type="(?:unfinished|vanished|obsolete)")[^>]*>([\s\S]*?)<\/translation>/.exec(m[1]);
        if (source && translation && translation[1] !== '') table[decode(source[1])] = decode(translation[1]);
    }
}
fs.writeFileSync(to, JSON.stringify(out));

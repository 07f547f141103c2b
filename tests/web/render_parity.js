// SPDX-License-Identifier: GPL-3.0-or-later
// The module's renderRun against tavik-cli: for each seeded configuration of the table, the
// samples and the shown texts of the WebAssembly program equal those of the native command
// line, byte for byte.
//   node render_parity.js SITE/tavik.js NATIVE_PROGRAM_FOLDER
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [modulePath, nativeDir] = process.argv.slice(2);
const cli = path.join(nativeDir, 'tavik-cli');

// name, settings as tavik.ini lines, seed, texts, text file (under the program folder), and for
// one row the largest difference of a 16-bit sample allowed: a voice clip resampled to 48 kHz by
// libsoxr, whose filter is designed with the C library's functions (musl's in WebAssembly,
// glibc's natively), comes out one step apart in a few samples.
const ROWS = [
    ['letter groups with voice cues', ['[Settings]', 'OpMode=0', 'Voice=1'], 11, 6],
    ['letter groups, plain spacing, 20 WPM, 1000 Hz',
        ['[Settings]', 'OpMode=0', 'Voice=0', 'Farns=0', 'Wpm=20', 'Freq=1000', 'WdLen=5'], 12, 8],
    ['grid squares with voice cues', ['[Settings]', 'OpMode=1', 'Voice=1', 'Wpm=18'], 13, 5],
    ['word file, text before', ['[Settings]', 'OpMode=2', 'TxtMode=0'], 14, 6, 'words/wd_common.txt'],
    ['word file, word by word', ['[Settings]', 'OpMode=2', 'TxtMode=1'], 15, 6, 'words/wd_phrases.txt'],
    ['word file, text after', ['[Settings]', 'OpMode=2', 'TxtMode=2'], 16, 6, 'words/wd_calls.txt'],
    ['QSO file, Next after every line', ['[Settings]', 'OpMode=3'], 17, 4, 'qsos/qs_basic.txt'],
    ['Farnsworth: 8 WPM with characters at 25',
        ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=8', 'Farns=1', '[Tavik]', 'CharWpm=25'], 18, 4],
    ['time limit of one minute', ['[Settings]', 'OpMode=0', 'Voice=1', 'TimeLimit=1'], 19, 0],
    ['shaped keying, Blackman-Harris, free tone',
        ['[Settings]', 'OpMode=0', 'Voice=0', '[Tavik]', 'Keying=2', 'RampMs=8', 'Tone=730'], 20, 6],
    ['high quality with every band condition',
        ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=22', '[Tavik]', 'Quality=1', 'Keying=1',
            'Noise=1', 'Snr=3', 'Bandwidth=500', 'Qsb=2', 'Qrn=2', 'Qrm=3', 'Agc=1'], 21, 5],
    ['high quality with voice cues and noise',
        ['[Settings]', 'OpMode=1', 'Voice=1', '[Tavik]', 'Quality=1', 'Noise=1', 'Snr=12'], 22, 3,
        undefined, 1],
    ['classic sound with band conditions, no level control',
        ['[Settings]', 'OpMode=0', 'Voice=0', '[Tavik]', 'Noise=1', 'Snr=0', 'Qsb=1', 'Agc=0',
            'Bandwidth=250'], 23, 5],
    ['learning course, two characters emphasised', ['[Settings]', 'OpMode=0', 'Voice=1',
        'LrnNum=4', 'EmphLast=1'], 24, 6],
    ['weak characters drill with the speed ladder',
        ['[Settings]', 'OpMode=0', 'Voice=0', '[Tavik]', 'Drill=1', 'Ladder=1'], 25, 6],
    ['confused pairs drill', ['[Settings]', 'OpMode=0', 'Voice=1', '[Tavik]', 'Drill=2'], 26, 5],
    ['instant recognition with its answer pause and the voice',
        ['[Settings]', 'OpMode=0', 'Voice=1', '[Tavik]', 'Drill=3'], 27, 8],
];

// The samples of a WAV file: its data chunk.
function wavData(bytes) {
    let at = 12;
    while (at + 8 <= bytes.length) {
        const id = bytes.toString('latin1', at, at + 4);
        const size = bytes.readUInt32LE(at + 4);
        if (id === 'data') return bytes.subarray(at + 8, at + 8 + size);
        at += 8 + size + (size & 1);
    }
    throw new Error('no data chunk');
}

// How many 16-bit samples differ, and by how much at most.
function samplesApart(a, b) {
    let count = 0;
    let largest = 0;
    for (let i = 0; i + 1 < a.length; i += 2) {
        const d = Math.abs(a.readInt16LE(i) - b.readInt16LE(i));
        if (d !== 0) ++count;
        largest = Math.max(largest, d);
    }
    return { count, largest };
}

function nativeRun(ini, seed, texts, textFile) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavik-parity-'));
    try {
        fs.writeFileSync(path.join(dir, 'tavik.ini'), ini);
        // A history of its own, which does not exist: a drill starts from a new learner.
        const args = ['--config', path.join(dir, 'tavik.ini'), '--history',
            path.join(dir, 'tavik-history.sqlite'), '--seed', String(seed), '--show',
            '--quiet', '-o', path.join(dir, 'run.wav')];
        if (texts > 0) args.push('--texts', String(texts));
        if (textFile) args.push('--file', textFile);
        const out = execFileSync(cli, args, { encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] });
        const shown = out.split('\n').filter((line) => line !== '');
        return { samples: wavData(fs.readFileSync(path.join(dir, 'run.wav'))), shown };
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

async function main() {
    const createTavik = require(path.resolve(modulePath));
    const tavik = await createTavik();
    tavik.loadProgramFolder(nativeDir);
    let passed = 0;
    let failed = 0;
    for (const [name, lines, seed, texts, textFile, tolerance] of ROWS) {
        const ini = lines.join('\n') + '\n';
        const native = nativeRun(ini, seed, texts, textFile);
        const web = tavik.renderRun(ini, seed, texts,
            { textFile: textFile ? tavik.programDir + textFile : '' });
        try {
            assert.ok(web.started, 'the run started: ' + web.messages.join(' | '));
            assert.ok(native.samples.length > 0, 'tavik-cli rendered samples');
            assert.deepStrictEqual(web.shown.map((t) => Buffer.from(t, 'utf8').toString('latin1')),
                native.shown, 'shown texts');
            assert.strictEqual(web.samples.length, native.samples.length, 'number of bytes');
            const apart = tolerance ? samplesApart(Buffer.from(web.samples), native.samples) : 0;
            if (tolerance) {
                assert.ok(apart.largest <= tolerance, `samples ${apart.largest} steps apart`);
            } else {
                assert.strictEqual(Buffer.from(web.samples).compare(native.samples), 0,
                    'the samples differ');
            }
            console.log(`ok ${name}: ${web.samples.length} bytes at ${web.rate} Hz, ` +
                `${web.shown.length} texts shown` +
                (tolerance ? `, ${apart.count} samples one step apart` : ''));
            ++passed;
        } catch (e) {
            console.log(`FAILED ${name}: ${e.message}`);
            ++failed;
        }
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});

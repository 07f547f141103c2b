// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the browser front end in headless Chromium (docs/performance.md): the code a first
// visit downloads, compressed; the time from navigation until START is ready; START to the
// first sample played; the rendering speed against the native tavik-cli; and, with --minutes N,
// a run of N minutes in real time while the page's main thread is kept busy (30 ms of work in
// every 50), counting the worklet's underruns.
//   node tools/measure-web.js [--visits N] [--minutes N] [--site build-web/site] [--native build/bin]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..');
const arg = (name, fallback) => {
    const i = process.argv.indexOf(name);
    return i > 0 ? process.argv[i + 1] : fallback;
};
const site = path.resolve(arg('--site', path.join(root, 'build-web/site')));
const native = path.resolve(arg('--native', path.join(root, 'build/bin')));
const minutes = Number(arg('--minutes', '0'));
const visits = Number(arg('--visits', '7'));
const { chromium } = require(path.join(root, 'web/node_modules/playwright-core'));
const { serve } = require(path.join(root, 'tests/web/serve.js'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function codeSize() {
    // The code: everything but the help pages, the voice file and the word and QSO lists.
    const code = fs.readdirSync(site).filter((n) => /\.(js|wasm|html|css|webmanifest)$/.test(n) && !n.startsWith('tavik-help'));
    let raw = 0;
    let gz = 0;
    let br = 0;
    for (const n of code) {
        const b = fs.readFileSync(path.join(site, n));
        raw += b.length;
        gz += zlib.gzipSync(b, { level: 9 }).length;
        br += zlib.brotliCompressSync(b).length;
    }
    return { files: code.length, raw, gzip: gz, brotli: br };
}

async function main() {
    console.log('code (JS + WebAssembly with SQLite, page, styles; voice and lists apart):', codeSize());
    const { server, url } = await serve(site);
    const browser = await chromium.launch({
        executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
        headless: true,
        args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    try {
        const ready = [];
        const settled = [];
        const firstSound = [];
        for (let i = 0; i < visits; ++i) {
            const context = await browser.newContext();  // a first visit each time
            const page = await context.newPage();
            await page.goto(url + '?seed=7');
            await page.waitForFunction(() => document.body.dataset.settled === 'true');
            // The page's own marks, from the navigation's start: START enabled, and the files and
            // the stored history in (which START waits for if pressed before them).
            const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
            ready.push(marks['tavik-ready']);
            settled.push(marks['tavik-settled']);
            await page.evaluate(() => tavik.program.loadSettings('[Settings]\nOpMode=0\nVoice=0\n'));
            // START to the first sample: the frame the worklet began the first buffer at, against
            // the context's clock when START was pressed, plus the context's output latency.
            const ms = await page.evaluate(() => new Promise((resolve) => {
                const ctx = tavik.audio.contextOf(8000);
                const done = tavik.audio.onDone;
                let pressed;
                tavik.audio.onDone = (id, start, end) => {
                    tavik.audio.onDone = done;
                    done(id, start, end);
                    resolve(1000 * (start / ctx.sampleRate - pressed + (ctx.outputLatency || ctx.baseLatency || 0)));
                };
                document.getElementById('startStop').addEventListener('click', () => { pressed = ctx.currentTime; }, { once: true, capture: true });
                document.getElementById('startStop').click();
            }));
            firstSound.push(ms);
            await context.close();
        }
        console.log(`ready for START after navigation: median ${median(ready).toFixed(0)} ms, ` +
            `longest ${Math.max(...ready).toFixed(0)} ms (${visits} first visits); the lists, the voice and the ` +
            `history in: median ${median(settled).toFixed(0)} ms, longest ${Math.max(...settled).toFixed(0)} ms`);
        console.log(`START to the first sample: median ${median(firstSound).toFixed(1)} ms, ` +
            `longest ${Math.max(...firstSound).toFixed(1)} ms`);

        // Rendering: one seeded run of letter groups with band conditions, in the page and natively.
        const ini = '[Settings]\nOpMode=0\nVoice=1\n[Tavik]\nNoise=1\nQsb=1\nQrm=2\n';
        const texts = 300;
        const page = await (await browser.newContext()).newPage();
        await page.goto(url);
        await page.waitForFunction(() => document.body.dataset.ready === 'true');
        // Chromium compiles the module with its baseline compiler first and optimises it in the
        // background: a first run warms it up, then the optimised code is measured.
        await page.evaluate((i) => tavik.module.renderRun(i, 3, 30), ini);
        await page.waitForTimeout(3000);
        const web = await page.evaluate(([i, n]) => {
            const t0 = performance.now();
            const run = tavik.module.renderRun(i, 11, n);
            return { ms: performance.now() - t0, samples: run.samples.length };
        }, [ini, texts]);
        const dir = fs.mkdtempSync('/tmp/tavik-measure-');
        fs.writeFileSync(path.join(dir, 'tavik.ini'), ini);
        const t0 = process.hrtime.bigint();
        execFileSync(path.join(native, 'tavik-cli'), ['--config', path.join(dir, 'tavik.ini'), '--seed', '11',
            '--texts', String(texts), '-o', path.join(dir, 'run.wav'), '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
        const nativeMs = Number(process.hrtime.bigint() - t0) / 1e6;
        fs.rmSync(dir, { recursive: true, force: true });
        const seconds = web.samples / 8000;
        console.log(`rendering ${seconds.toFixed(0)} s of sound: WebAssembly ${web.ms.toFixed(0)} ms ` +
            `(${(seconds * 1000 / web.ms).toFixed(0)}x real time), native ${nativeMs.toFixed(0)} ms: ` +
            `${(nativeMs / web.ms).toFixed(2)} of native speed`);

        if (minutes > 0) {
            await page.evaluate(() => tavik.program.loadSettings('[Settings]\nOpMode=0\nVoice=1\n'));
            await page.reload();
            await page.waitForFunction(() => document.body.dataset.ready === 'true');
            await page.evaluate(() => {
                // The main thread busy: 30 ms of work in every 50 ms.
                setInterval(() => { const end = performance.now() + 30; while (performance.now() < end); }, 50);
                document.getElementById('startStop').click();
            });
            await page.waitForTimeout(minutes * 60000);
            const v = await page.evaluate(() => ({ gaps: tavik.view.gaps, stopped: tavik.view.stopped, t: tavik.audio.contextOf(8000).currentTime }));
            console.log(`${minutes} min with the main thread busy: ${JSON.stringify(v)}`);
        }
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((e) => { console.error(e); process.exit(1); });

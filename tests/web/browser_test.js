// SPDX-License-Identifier: GPL-3.0-or-later
// The page in headless Chromium (Debian's, found on PATH; nothing downloads a browser), driven
// by playwright-core over a static server on 127.0.0.1. Every wait is for the event it needs,
// bounded.
//   node browser_test.js SITE_DIR SCREENSHOT_DIR NATIVE_PROGRAM_DIR
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));
const { serve } = require('./serve.js');

const [siteDir, shotDir = os.tmpdir(), nativeDir] = process.argv.slice(2);
const BOUND = 30000;

function findChromium() {
    for (const name of ['chromium', 'chromium-browser']) {
        try { return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim(); } catch (e) { /* next */ }
    }
    throw new Error('no chromium on PATH');
}

const FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const results = [];
async function test(name, body) {
    const began = Date.now();
    try {
        await body();
        results.push([name, true]);
        console.log(`ok ${name} (${Date.now() - began} ms)`);
    } catch (e) {
        results.push([name, false]);
        console.log(`FAILED ${name}: ${e.stack || e}`);
    }
}

// Ready for START, and with the files and the stored history in that START does not wait for.
async function ready(page) {
    await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.settled === 'true',
        null, { timeout: BOUND });
}

// Settings for a short, known run, loaded as an imported tavik.ini would be.
async function loadSettings(page, lines) {
    await page.evaluate((text) => {
        tavik.program.loadSettings(text);
        localStorage.setItem('tavik.ini', tavik.program.settingsText());
    }, lines.join('\n') + '\n');
}

// The program's runs in the history, as the Progress figures give them.
async function historyRuns(page) {
    return page.evaluate(() => (JSON.parse(tavik.program.progressJson() || '{}').runs || []));
}

// In a browser of its own, with storage of its own: a first visit.
async function firstVisit(url, body) {
    const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: FLAGS });
    try {
        const p = await (await browser.newContext()).newPage();
        await p.goto(url);
        await ready(p);
        await body(p);
    } finally {
        await browser.close();
    }
}

async function main() {
    const { server, url } = await serve(path.resolve(siteDir));
    const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'tavik-chromium-'));
    const context = await chromium.launchPersistentContext(userData, {
        executablePath: findChromium(), headless: true, args: FLAGS,
        ignoreDefaultArgs: ['--mute-audio'],
    });
    const errors = [];
    const watch = (page) => {
        page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
        page.on('pageerror', (e) => errors.push(e.message));
    };
    const page = context.pages()[0] || await context.newPage();
    watch(page);
    const SEED = 4242;
    try {
        await test('the page loads with no console error', async () => {
            await page.goto(url + `?seed=${SEED}`);
            await ready(page);
            assert.deepStrictEqual(errors, []);
            assert.strictEqual(await page.textContent('#startStop'), 'START');
        });

        await test('the first start offers the Koch course, from the keyboard; free practice is kept and not asked again', async () => {
            await page.waitForSelector('#courseOffer[open]', { timeout: BOUND });
            assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'courseYes');
            assert.match(await page.textContent('#courseText'), /K and M/);
            const before = await page.evaluate(() => tavik.program.settingsText());
            await page.keyboard.press('Tab');
            assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'courseNo');
            await page.keyboard.press('Enter');
            assert.strictEqual(await page.isVisible('#courseOffer'), false);
            assert.strictEqual(await page.evaluate(() => tavik.program.settingsText()), before, 'free practice keeps the settings');
            await page.reload();
            await ready(page);
            assert.strictEqual(await page.evaluate(() => document.getElementById('courseOffer').open), false);
        });

        await test('Escape answers the offer with free practice; the course started later introduces its characters once and is kept', async () => {
            await firstVisit(url, async (p) => {
                await p.waitForSelector('#courseOffer[open]', { timeout: BOUND });
                const free = await p.textContent('#status');
                await p.keyboard.press('Escape');
                assert.strictEqual(await p.isVisible('#courseOffer'), false);
                assert.strictEqual(await p.textContent('#status'), free);
                await p.evaluate(() => { document.getElementById('settings').open = true; });
                await p.click('#startCourse');
                const status = await p.textContent('#status');
                assert.match(status, /^Random Letter Groups · 20 WPM characters, \d+ WPM overall · .* · Koch 2: K M · 0 texts sent$/, status);
                assert.match(await p.evaluate(() => tavik.program.settingsText()), /CheckCopy=1/);
                // The first START sends, shows and names the lesson's new characters before its groups.
                await p.click('#startStop');
                await p.waitForSelector('#introduced:not([hidden])', { timeout: BOUND });
                assert.strictEqual(await p.textContent('#introduced'),
                    'New in this lesson: K, M. Each is sent, shown and named 3 times before the groups.');
                await p.click('#startStop');
                await p.waitForFunction(() => tavik.view.stopped, null, { timeout: BOUND });
                await p.reload();
                await ready(p);
                assert.strictEqual(await p.evaluate(() => document.getElementById('courseOffer').open), false);
                assert.match(await p.textContent('#status'), /Koch 2: K M/);
                await p.click('#startStop');
                await p.waitForFunction(() => !tavik.view.stopped, null, { timeout: BOUND });
                assert.strictEqual(await p.isVisible('#introduced'), false, 'introduced once');
                // A checked run of the course: its result says what the course decides, line by line.
                await p.waitForFunction(() => tavik.view.painted.trim() !== '', null, { timeout: BOUND });
                await p.focus('#copy');
                await p.keyboard.type((await p.evaluate(() => tavik.view.painted.trim())) + ' ');
                await p.click('#startStop');
                await p.waitForSelector('#courseDecision', { timeout: BOUND });
                const decision = await p.textContent('#courseDecision');
                assert.match(decision, /^Stay with these characters for now; R comes next once every line below is met\.\n/, decision);
                assert.match(decision, /^Not yet: [KM]: heard \d+ times; 20 are needed\.$/m, decision);
                const de = JSON.parse(fs.readFileSync(path.join(siteDir, 'translations/tavik_de.json'), 'utf8'))['tavik::RunResultDialog'];
                await p.selectOption('#language', 'de');
                await p.waitForFunction(() => document.documentElement.lang === 'de', null, { timeout: BOUND });
                const german = await p.textContent('#courseDecision');
                assert.ok(german.startsWith(de['Stay with these characters for now; %1 comes next once every line below is met.'].replace('%1', 'R')), german);
                assert.ok(german.includes('\n' + de['Not yet: %1'].replace('%1', '')), german);
            });
        });

        await test('the status line names the mode and the characters practised, and counts the texts', async () => {
            const rows = [
                { name: 'a Koch lesson', settings: ['OpMode=0', 'LrnNum=5', 'Farns=0', 'Wpm=25', 'Freq=600', 'TimeLimit=0'],
                    codes: ['K', 'M', 'R', 'S', 'U'], tavik: ['Drill=0'],
                    line: 'Random Letter Groups · 25 WPM · 600 Hz · Koch 5: K M R S U · 0 texts sent' },
                { name: 'characters picked by hand', settings: ['OpMode=0', 'LrnNum=5', 'Farns=0', 'Wpm=25', 'Freq=600', 'TimeLimit=0'],
                    codes: ['A', 'I'], tavik: ['Drill=0'],
                    line: 'Random Letter Groups · 25 WPM · 600 Hz · 2 characters: A I · 0 texts sent' },
                { name: 'a drill over the groups', settings: ['OpMode=0', 'Farns=1', 'Wpm=10', 'Freq=800', 'LrnNum=2', 'TimeLimit=0'],
                    codes: ['K', 'M'], tavik: ['Drill=2'],
                    line: 'Random Letter Groups · Drill: Confused Pairs · 15 WPM characters, 10 WPM overall · 800 Hz · Koch 2: K M · 0 texts sent' },
                { name: 'a word file with a time limit', settings: ['OpMode=2', 'Farns=0', 'Wpm=25', 'Freq=600', 'TimeLimit=3'],
                    codes: ['K'], tavik: ['Drill=0'],
                    line: 'Rand Word/Phrase File · 25 WPM · 600 Hz · 0 texts sent · time limit 3 min' },
            ];
            for (const row of rows) {
                await loadSettings(page, ['[Settings]', ...row.settings, '[Codes]', ...row.codes.map((c) => `Code_${c}=1`),
                    '[Tavik]', ...row.tavik]);
                await page.evaluate(() => render());
                assert.strictEqual(await page.textContent('#status'), row.line, row.name);
            }
            // While a timed run plays: the texts sent whole and the time left.
            await loadSettings(page, ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=40', 'Farns=0', 'WdLen=1', 'TimeLimit=1', 'LrnNum=2',
                '[Codes]', 'Code_K=1', 'Code_M=1', '[Tavik]', 'CheckCopy=0', 'Drill=0']);
            await page.click('#startStop');
            await page.waitForFunction(() => /· [1-9]\d* texts? sent · 0:[0-5]\d left$/.test(document.getElementById('status').textContent),
                null, { timeout: BOUND });
            await page.click('#startStop');
            await page.waitForFunction(() => tavik.view.stopped, null, { timeout: BOUND });
            assert.match(await page.textContent('#status'), /time limit 1 min$/);
        });

        await test('START is ready before the voice file and the lists are in, and waits for them', async () => {
            // A browser of its own, without the service worker, whose fetch of the voice file is
            // held until START has been pressed.
            const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: FLAGS });
            try {
                const p = await (await browser.newContext({ serviceWorkers: 'block' })).newPage();
                watch(p);
                let hold;
                const held = new Promise((resolve) => { hold = resolve; });
                await p.route('**/voice.iwv', (route) => hold(route));
                await p.goto(url + `?seed=${SEED}`);
                await p.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: BOUND });
                const route = await held;
                assert.strictEqual(await p.evaluate(() => document.body.dataset.settled), undefined);
                await p.waitForSelector('#courseOffer[open]', { timeout: BOUND });
                await p.keyboard.press('Escape');  // a first visit: free practice
                await p.click('#startStop');
                assert.strictEqual(await p.evaluate(() => tavik.view.stopped), true, 'START waits for the voice file');
                await route.continue();
                await p.waitForFunction(() => tavik.view && !tavik.view.stopped, null, { timeout: BOUND });
                await p.click('#startStop');
                await p.waitForFunction(() => tavik.view.stopped, null, { timeout: BOUND });
            } finally {
                await browser.close();
            }
        });

        await test('a typed copy is marked and scored, and goes into the history', async () => {
            await loadSettings(page, ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=40', 'Farns=0', 'WdLen=1',
                '[Tavik]', 'CheckCopy=1']);
            // A fresh program with the same seed sends what renderRun sends.
            await page.reload();
            await ready(page);
            const sent = await page.evaluate(() => tavik.module.renderRun(tavik.program.settingsText(), tavik.seed, 3).shown);
            await page.click('#startStop');
            // The first letter group is heard once it is shown; the copy gives it right.
            await page.waitForFunction(() => tavik.view.painted.trim() !== '', null, { timeout: BOUND });
            await page.focus('#copy');
            await page.keyboard.type(sent[0] + ' ');
            await page.click('#startStop');
            await page.waitForFunction(() => tavik.view.result, null, { timeout: BOUND });
            const view = await page.evaluate(() => tavik.view);
            assert.ok(view.result.correct >= 1, JSON.stringify(view.result).slice(0, 300));
            const marks = await page.textContent('#marks');
            assert.ok(marks.includes(sent[0]), marks);
            assert.ok(/\./.test(marks), marks);
            assert.match(await page.textContent('#result'), /accuracy/);
            await page.waitForFunction(() => tavik.program.progressJson() !== '', null, { timeout: BOUND });
            await page.evaluate(() => tavik.historyKept);
        });

        await test('instant recognition marks each answer under its character and tables the answers in the result', async () => {
            await loadSettings(page, ['[Settings]', 'OpMode=0', 'Voice=0', 'LrnNum=2', 'TimeLimit=0',
                '[Codes]', 'Code_K=1', 'Code_M=1', '[Tavik]', 'CheckCopy=1', 'Drill=3']);
            await page.reload();
            await ready(page);
            const asked = await page.evaluate(() => tavik.module.renderRun(tavik.program.settingsText(), tavik.seed, 3).shown);
            // The wrong answer to the second is the third character: typed before the third is
            // sent, it must count against the second, not as the third copied early.
            assert.notStrictEqual(asked[1], asked[2], `the seed asks two different characters: ${asked}`);
            await page.click('#startStop');
            await page.focus('#copy');
            // Answered once heard, answered wrong, then let go by: each mark comes with the
            // character shown.
            const rows = [
                { name: 'right', typed: asked[0], mark: 'Right', green: true },
                { name: 'wrong', typed: asked[2], mark: `Wrong: you typed ${asked[2]}`, green: false },
                { name: 'missed', typed: '', mark: 'Missed', green: false },
            ];
            for (const [i, row] of rows.entries()) {
                await page.waitForFunction(() => tavik.view.recognition?.mark === 'asking' && tavik.view.recognition.answering,
                    null, { timeout: BOUND });
                assert.strictEqual(await page.isHidden('#recognitionMark'), true, `${row.name}: no mark while asking`);
                assert.strictEqual(await page.textContent('#painted'), '', `${row.name}: not shown before the answer`);
                if (row.typed) await page.keyboard.type(row.typed);
                await page.waitForFunction((want) => document.getElementById('recognitionMark').textContent === want,
                    row.mark, { timeout: BOUND });
                assert.strictEqual(await page.textContent('#painted'), asked[i], row.name);
                assert.strictEqual(await page.evaluate(() => document.getElementById('recognitionMark').classList.contains('right')),
                    row.green, row.name);
                if (row.typed) await page.keyboard.type(' ');
            }
            await page.click('#startStop');
            await page.waitForSelector('#recognitionTable', { timeout: BOUND });
            assert.deepStrictEqual(await page.$$eval('#recognitionTable thead th', (ths) => ths.map((th) => th.textContent)),
                ['Character', 'Shown', 'In time', 'Slow', 'Wrong', 'Missed', 'Median response']);
            const table = await page.$$eval('#recognitionTable tbody tr', (trs) => trs.map((tr) => Array.from(tr.cells, (c) => c.textContent)));
            const cell = (character, column) => Number(table.find((cells) => cells[0] === character)?.[column] ?? 0);
            const total = (column) => table.reduce((sum, cells) => sum + Number(cells[column]), 0);
            const text = `${JSON.stringify(asked)} ${JSON.stringify(table)}`;
            assert.strictEqual(cell(asked[0], 2) + cell(asked[0], 3), 1, `the right answer: ${text}`);
            assert.strictEqual(total(2) + total(3), 1, `one right: ${text}`);
            assert.strictEqual(cell(asked[1], 4), 1, `the wrong one: ${text}`);
            assert.strictEqual(total(4), 1, `one wrong: ${text}`);
            assert.ok(cell(asked[2], 5) >= 1, `the missed one: ${text}`);
            assert.strictEqual(total(1), total(2) + total(3) + total(4) + total(5), `each shown is counted once: ${text}`);
            assert.match(table.find((cells) => cells[0] === asked[0])[6], /^\d+\.\d\d s$/, `its response time: ${text}`);
            // The captions are the desktop's, in the learner's language.
            const de = JSON.parse(fs.readFileSync(path.join(siteDir, 'translations/tavik_de.json'), 'utf8'));
            await page.selectOption('#language', 'de');
            await page.waitForFunction(() => document.documentElement.lang === 'de', null, { timeout: BOUND });
            assert.strictEqual(await page.textContent('#recognitionTable caption'), de['tavik::RunResultDialog']['Instant recognition']);
            assert.strictEqual(await page.textContent('#recognitionMark'), de['tavik::PracticeView'].Missed);
            await page.selectOption('#language', 'en');
        });

        await test('a copy on paper is checked, scored by its errors alone, or skipped, as the learner chooses', async () => {
            const rows = [
                { name: 'errors only', runs: 1, act: async (sent) => {
                    await page.click('#paperErrors');
                    await page.waitForSelector('#paperDialog[open]', { timeout: BOUND });
                    assert.match(await page.textContent('#paperQuestion'), new RegExp(`of the ${sent} characters`));
                    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'paperErrorCount');
                    await page.keyboard.type('1');
                    await page.keyboard.press('Enter');
                    assert.strictEqual(await page.isVisible('#paperDialog'), false);
                }, check: (run, sent) => {
                    assert.strictEqual(run.sent, sent);
                    assert.strictEqual(run.accuracy, (sent - 1) / sent, 'one error of the characters sent');
                } },
                { name: 'errors only, cancelled, then skipped', runs: 0, act: async () => {
                    await page.click('#paperErrors');
                    await page.waitForSelector('#paperDialog[open]', { timeout: BOUND });
                    await page.keyboard.press('Escape');
                    assert.strictEqual(await page.isVisible('#paperErrors'), true, 'the copy still waits');
                    await page.click('#skipCopy');
                } },
                { name: 'typed in after the run and checked', runs: 1, act: async () => {
                    const sent = await page.evaluate(() => tavik.view.painted.trim());
                    await page.focus('#copy');
                    await page.keyboard.type(sent.slice(0, 1));
                    await page.click('#check');
                    await page.waitForFunction(() => tavik.view.result, null, { timeout: BOUND });
                    assert.match(await page.textContent('#result'), /accuracy/);
                }, check: (run, sent) => assert.strictEqual(run.sent, sent) },
            ];
            for (const row of rows) {
                await loadSettings(page, ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=40', 'Farns=0', 'WdLen=1', 'TimeLimit=0',
                    'TxtMode=0', '[Tavik]', 'CheckCopy=1']);
                const before = (await historyRuns(page)).length;
                await page.click('#startStop');
                await page.waitForFunction(() => tavik.view.painted.trim() !== '', null, { timeout: BOUND });
                await page.click('#startStop');  // nothing typed: a copy from paper
                await page.waitForSelector('#paperErrors:not([hidden])', { timeout: BOUND });
                assert.strictEqual(await page.isVisible('#check'), true, row.name);
                assert.strictEqual(await page.isVisible('#skipCopy'), true, row.name);
                assert.match(await page.textContent('#copyHint'), /Copied on paper/, row.name);
                assert.strictEqual(await page.getAttribute('#copy', 'placeholder'), 'Your paper copy');
                const sent = await page.evaluate(() => tavik.view.copy.sentCharacters);
                assert.ok(sent > 0, row.name);
                await row.act(sent);
                await page.waitForFunction(() => !tavik.view.copy.open, null, { timeout: BOUND });
                assert.strictEqual(await page.isVisible('#paperErrors'), false, row.name);
                const runs = await historyRuns(page);
                assert.strictEqual(runs.length, before + row.runs, row.name);
                if (row.check) row.check(runs[runs.length - 1], sent);
            }
            await page.evaluate(() => tavik.historyKept);
        });

        await test('the exported history is the desktop\'s: tavik-cli reads it', async () => {
            const bytes = await page.evaluate(() => Array.from(wholeHistory()));
            const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavik-history-'));
            try {
                const file = path.join(dir, 'tavik-history.sqlite');
                fs.writeFileSync(file, Buffer.from(bytes));
                const out = execFileSync(path.join(nativeDir, 'tavik-cli'), ['--stats', '--csv', '--history', file],
                    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
                assert.ok(out.trim().split('\n').length >= 2, out);
            } finally {
                fs.rmSync(dir, { recursive: true, force: true });
            }
        });

        await test('settings and history survive a reload', async () => {
            await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
            await page.reload();
            await ready(page);
            const after = await page.evaluate(() => ({ ini: tavik.program.settingsText(), progress: JSON.parse(tavik.program.progressJson() || '{}') }));
            assert.match(after.ini, /CheckCopy=1/);
            assert.match(after.ini, /Wpm=40/);
            assert.ok(after.progress.runs && after.progress.runs.length >= 1, 'the run is in the history');
        });

        await test('Progress shows the runs, days, characters and confusions, each plot with its table', async () => {
            await page.evaluate(() => { document.getElementById('progressPanel').open = true; });
            await page.waitForSelector('#progressRuns tbody tr', { timeout: BOUND });
            const got = await page.evaluate(() => {
                const rows = (id) => Array.from(document.querySelectorAll(`#${id} tbody tr`))
                    .map((r) => Array.from(r.children).map((c) => c.textContent));
                const headers = (id) => Array.from(document.querySelectorAll(`#${id} thead th`))
                    .map((h) => h.getAttribute('scope'));
                const plots = Array.from(document.querySelectorAll('#progress svg.plot')).map((svg) => ({
                    label: svg.getAttribute('aria-label'), role: svg.getAttribute('role'),
                    describedBy: !!document.getElementById(svg.getAttribute('aria-describedby')),
                }));
                const cells = Array.from(document.querySelectorAll('#confusionMap tbody td'))
                    .reduce((sum, c) => sum + Number(c.textContent || 0), 0);
                return {
                    p: JSON.parse(tavik.program.progressJson()), plots, cells,
                    runs: rows('progressRuns'), days: rows('progressDays'),
                    characters: rows('progressCharacters'), confusions: rows('progressConfusions'),
                    headers: ['progressRuns', 'progressDays', 'progressCharacters', 'progressConfusions', 'confusionMap'].map(headers),
                    mapColumns: document.querySelectorAll('#confusionMap thead th').length,
                    worst: document.querySelectorAll('#worstConfusions li').length,
                };
            });
            const { p } = got;
            assert.ok(p.runs.length >= 1 && p.characters.length >= 1, JSON.stringify(p).slice(0, 300));
            assert.deepStrictEqual(got.runs.map((r) => Number(r[0])), p.runs.map((_, i) => i + 1));
            assert.deepStrictEqual(got.runs.map((r) => r[4]), p.runs.map((r) => String(r.sent)));
            assert.deepStrictEqual(got.days.map((r) => r[0]), p.days.map((d) => d.day));
            assert.deepStrictEqual(got.characters.map((r) => r[0]), p.characters.map((c) => c.character));
            assert.deepStrictEqual(got.characters.map((r) => r[6]), p.characters.map((c) => `${c.box} of ${p.boxCount}`));
            assert.strictEqual(got.confusions.length, p.confusions.length);
            assert.strictEqual(got.cells, p.confusions.reduce((sum, c) => sum + c.count, 0), 'the heat map holds every confusion');
            assert.strictEqual(got.mapColumns, p.map.characters.length);
            assert.strictEqual(got.worst, Math.min(8, p.confusions.length));
            for (const h of got.headers) assert.ok(h.length > 0 && h.every((s) => s === 'col'), JSON.stringify(got.headers));
            assert.strictEqual(got.plots.length, 3);
            for (const plot of got.plots) {
                assert.strictEqual(plot.role, 'img');
                assert.ok(plot.label && plot.describedBy, JSON.stringify(plot));
            }
        });

        await test('importing a history adds its runs once, and a file that is not one changes nothing', async () => {
            // A history of the desktop's: one checked run of tavik-cli.
            const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavik-import-'));
            const desktop = path.join(dir, 'tavik-history.sqlite');
            try {
                fs.writeFileSync(path.join(dir, 'copy.txt'), 'kmkm mkmk\n');
                execFileSync(path.join(nativeDir, 'tavik-cli'), ['--no-config', '--mode', '0', '--texts', '2', '--seed', '5',
                    '--check', path.join(dir, 'copy.txt'), '--history', desktop, '--quiet'], { stdio: 'ignore' });
                const runs = () => page.evaluate(() => JSON.parse(tavik.program.progressJson()).runs.map((r) => r.started));
                const importFile = async (file) => {
                    await page.evaluate(() => { document.getElementById('historyImported').textContent = ''; });
                    await page.setInputFiles('#importHistory', file);
                    await page.waitForFunction(() => document.getElementById('historyImported').textContent !== '', null, { timeout: BOUND });
                    await page.evaluate(() => tavik.historyKept);
                    return page.textContent('#historyImported');
                };
                await page.evaluate(() => { document.getElementById('progressPanel').open = true; });
                const before = await runs();
                assert.match(await importFile(desktop), /1 runs added, 0 were here already/);
                const merged = await runs();
                assert.strictEqual(merged.length, before.length + 1);
                assert.deepStrictEqual([...merged].sort(), merged, 'the runs in the order they started');
                assert.strictEqual(await page.locator('#progressRuns tbody tr').count(), merged.length, 'the tables show it at once');
                assert.match(await importFile(desktop), /0 runs added, 1 were here already/);
                assert.deepStrictEqual(await runs(), merged);
                const whole = await page.evaluate(() => tavik.program.progressJson());
                assert.match(await importFile({ name: 'notes.sqlite', mimeType: 'application/octet-stream', buffer: Buffer.from('Monday: K and M mixed up\n') }),
                    /not a Tavik practice history\. Your history is as it was/);
                assert.strictEqual(await page.evaluate(() => tavik.program.progressJson()), whole);
                // What was taken in is kept in the browser.
                await page.reload();
                await ready(page);
                assert.deepStrictEqual(await runs(), merged);
            } finally {
                fs.rmSync(dir, { recursive: true, force: true });
            }
        });

        await test('Progress exports every character sent as the desktop\'s CSV', async () => {
            const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavik-csv-'));
            try {
                await page.evaluate(() => { document.getElementById('progressPanel').open = true; });
                const saved = async (button, name) => {
                    const [download] = await Promise.all([page.waitForEvent('download', { timeout: BOUND }), page.click(button)]);
                    assert.strictEqual(download.suggestedFilename(), name);
                    const file = path.join(dir, name);
                    await download.saveAs(file);
                    return file;
                };
                const csv = fs.readFileSync(await saved('#exportCsv', 'tavik-history.csv'), 'utf8');
                // The same history read by the native program gives the same CSV.
                const history = await saved('#exportHistory', 'tavik-history.sqlite');
                const native = execFileSync(path.join(nativeDir, 'tavik-cli'), ['--stats', '--csv', '--history', history], { encoding: 'utf8' });
                const lines = csv.trimEnd().split('\n');
                assert.strictEqual(lines[0], native.split('\n')[0]);
                const p = await page.evaluate(() => JSON.parse(tavik.program.progressJson()));
                const sent = p.characters.reduce((sum, c) => sum + c.sent, 0);
                assert.ok(sent > 0, 'the history holds characters sent');
                assert.strictEqual(lines.length - 1, sent, 'a row for each character sent');
                assert.strictEqual(csv, native);
            } finally {
                fs.rmSync(dir, { recursive: true, force: true });
            }
        });

        await test('the learner\'s own QSO file waits for Next after each line, shown in the text box', async () => {
            await loadSettings(page, ['[Settings]', 'OpMode=3', 'Wpm=40', 'TxtMode=0', 'TimeLimit=1', '[Tavik]', 'CheckCopy=0']);
            await page.evaluate(() => { document.getElementById('settings').open = true; });
            await page.setInputFiles('#ownFile', { name: 'my qso.txt', mimeType: 'text/plain',
                buffer: Buffer.from('CQ DE DL1AB\nDL1AB DE K1XY\nTNX 73\n') });
            await page.waitForFunction(() => document.getElementById('textFile').value.endsWith('my_qso.txt'), null, { timeout: BOUND });
            await page.click('#startStop');
            await page.waitForSelector('#next:not([hidden])', { timeout: BOUND });
            assert.ok((await page.inputValue('#textBox')).trim().length > 0, 'the first line is shown');
            // Nothing plays while the line waits for Next, and the time left still counts down.
            const left = await page.textContent('#status');
            assert.match(left, /:\d\d left$/);
            await page.waitForFunction((before) => document.getElementById('status').textContent !== before,
                left, { timeout: BOUND });
            assert.match(await page.textContent('#status'), /:\d\d left$/);
            // Ctrl+Enter gives the next line (drawn from the file: it may be the same one again),
            // which is sent and then waits for Next in turn.
            await page.keyboard.press('Control+Enter');
            assert.strictEqual(await page.isHidden('#next'), true);
            await page.waitForSelector('#next:not([hidden])', { timeout: BOUND });
            assert.ok((await page.inputValue('#textBox')).trim().length > 0);
            await page.keyboard.press('F8');
            await page.waitForFunction(() => tavik.view.stopped, null, { timeout: BOUND });
        });

        await test('a dialog keeps its rules: bad grid bounds keep Output options open with its warning', async () => {
            await page.evaluate(() => { document.getElementById('settings').open = true; });
            await page.click('#open-output');
            await page.fill('#ctl-3043', 'zz');
            assert.strictEqual(await page.inputValue('#ctl-3043'), 'ZZ', 'typed letters become capitals');
            await page.click('dialog #ctl-1');
            assert.match(await page.textContent('dialog [role=alert]'), /Grid Boundaries must be two letters/);
            assert.strictEqual(await page.inputValue('#ctl-3043'), 'CM', 'the faulty edit gets its opening text back');
            await page.click('dialog #ctl-2');
            assert.strictEqual(await page.isVisible('dialog'), false);
        });

        await test('a recording chosen in Output options downloads as the run\'s WAV file', async () => {
            await loadSettings(page, ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=30', '[Tavik]', 'CheckCopy=0']);
            await page.evaluate(() => { document.getElementById('settings').open = true; });
            await page.click('#open-output');
            await page.click('#ctl-3046');  // Generate Wave Output Files
            assert.strictEqual(await page.isChecked('#ctl-3046'), true);
            await page.click('dialog #ctl-1');
            await page.click('#startStop');
            await page.waitForFunction(() => tavik.view.painted.trim() !== '', null, { timeout: BOUND });
            await page.click('#startStop');
            await page.waitForSelector('#download:not([disabled])', { timeout: BOUND });
            const [download] = await Promise.all([page.waitForEvent('download', { timeout: BOUND }), page.click('#download')]);
            const file = await download.path();
            const bytes = fs.readFileSync(file);
            assert.strictEqual(bytes.toString('latin1', 0, 4), 'RIFF');
            assert.strictEqual(bytes.toString('latin1', 8, 12), 'WAVE');
            assert.ok(bytes.length > 1000, `${bytes.length} bytes`);
        });

        await test('the page starts offline after one visit', async () => {
            await page.evaluate(() => navigator.serviceWorker.ready);
            await page.reload();
            await ready(page);
            await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: BOUND });
            await context.setOffline(true);
            try {
                await page.reload();
                await ready(page);
                await page.click('#startStop');
                await page.waitForFunction(() => tavik.view && !tavik.view.stopped, null, { timeout: BOUND });
                await page.click('#startStop');
            } finally {
                await context.setOffline(false);
            }
        });

        await test('German loads from the desktop\'s translations', async () => {
            await page.selectOption('#language', 'de');
            await page.waitForFunction(() => document.documentElement.lang === 'de', null, { timeout: BOUND });
            const de = JSON.parse(fs.readFileSync(path.join(siteDir, 'translations/tavik_de.json'), 'utf8'));
            assert.strictEqual(await page.textContent('#settings > summary'), de['tavik::MainWindow']['&Settings'].replace(/&(.)/g, '$1'));
            assert.strictEqual(await page.textContent('#copyLabel'), de['tavik::CopyField']['Your copy']);
            await page.evaluate(() => { document.getElementById('progressPanel').open = true; });
            await page.waitForFunction((runs) => document.getElementById('progressRunsPage-title')?.textContent === runs,
                de['tavik::ProgressWindow'].Runs, { timeout: BOUND });
            assert.strictEqual(await page.textContent('#progressCharacters thead th:last-child'), de['tavik::ProgressWindow'].Box);
            assert.strictEqual(await page.textContent('#paperErrors'), de['tavik::CopyArea']['Errors only...']);
            const status = await page.textContent('#status');
            assert.ok(status.includes(de['tavik::TemplateDialog']['Random Letter Groups']), status);
            assert.ok(status.includes(de['tavik::MainWindow']['%1 texts sent'].replace('%1', '')), status);
            // The program's messages, fixed lines and the dialogs' warnings alike.
            const M = de['tavik::Messages'];
            await loadSettings(page, ['[Settings]', 'OpMode=2', 'Voice=0', '[Tavik]', 'CheckCopy=0']);
            await page.evaluate(() => tavik.program.setTextFile('/tavik/words/none.txt'));
            await page.click('#startStop');
            await page.waitForFunction(() => document.getElementById('messages').textContent !== '', null, { timeout: BOUND });
            const told = await page.textContent('#messages');
            assert.ok(told.startsWith(M['File not opened!\n'].trim()), told);
            await page.evaluate(() => tavik.program.setTextFile(document.getElementById('textFile').value));
            await page.evaluate(() => { document.getElementById('settings').open = true; });
            await page.click('#open-output');
            await page.fill('#ctl-3043', 'zz');
            await page.click('dialog #ctl-1');
            assert.strictEqual(await page.textContent('dialog [role=alert]'), M[Object.keys(M).find((k) => k.startsWith('Grid Boundaries'))]);
            await page.click('dialog #ctl-2');
            await page.selectOption('#language', 'en');
        });

        await test('at 360 px every control is shown within the width', async () => {
            await page.setViewportSize({ width: 360, height: 740 });
            // The copy area with the buttons of a copy from paper shown.
            await loadSettings(page, ['[Settings]', 'OpMode=0', 'Voice=0', 'Wpm=40', 'Farns=0', 'WdLen=1', '[Tavik]', 'CheckCopy=1']);
            await page.click('#startStop');
            await page.waitForFunction(() => tavik.view.painted.trim() !== '', null, { timeout: BOUND });
            await page.click('#startStop');
            await page.waitForSelector('#paperErrors:not([hidden])', { timeout: BOUND });
            await page.evaluate(() => { document.getElementById('settings').open = true; document.getElementById('progressPanel').open = true; });
            await page.screenshot({ path: path.join(shotDir, 'tavik-web-360.png'), fullPage: true });
            const outside = await page.evaluate(() => Array.from(document.querySelectorAll('button, input, select, summary, textarea'))
                .filter((e) => e.offsetParent !== null)
                .map((e) => ({ id: e.id || e.textContent, r: e.getBoundingClientRect() }))
                .filter((x) => x.r.left < 0 || x.r.right > 360 || x.r.width === 0 || (x.r.height < 24))
                .map((x) => `${x.id} ${Math.round(x.r.left)}..${Math.round(x.r.right)} h${Math.round(x.r.height)}`));
            assert.deepStrictEqual(outside, []);
            await page.click('#skipCopy');
            await page.setViewportSize({ width: 1280, height: 720 });
        });

        await test('axe-core finds no serious violation', async () => {
            // The page's policy runs no script but its own, so axe runs in a browser of its own
            // that sets the policy aside.
            const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: FLAGS });
            try {
                const p = await (await browser.newContext({ bypassCSP: true })).newPage();
                await p.goto(url);
                await ready(p);
                await p.evaluate(() => { document.getElementById('settings').open = true; document.getElementById('progressPanel').open = true; });
                await p.addScriptTag({ path: path.join(__dirname, '../../web/node_modules/axe-core/axe.min.js') });
                const found = await p.evaluate(async () => {
                    const r = await window.axe.run(document);
                    return r.violations.filter((v) => ['serious', 'critical'].includes(v.impact))
                        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
                });
                assert.deepStrictEqual(found, []);
            } finally {
                await browser.close();
            }
        });

        await test('no console error on the way', async () => {
            assert.deepStrictEqual(errors, []);
        });
    } finally {
        await context.close();
        server.close();
        fs.rmSync(userData, { recursive: true, force: true });
    }
    const passed = results.filter((r) => r[1]).length;
    console.log(`${passed} passed, ${results.length - passed} failed`);
    process.exit(passed === results.length ? 0 : 1);
}

main().catch((e) => { console.error(e); process.exit(1); });

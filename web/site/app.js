// SPDX-License-Identifier: GPL-3.0-or-later
// The page: loads the module and the program's files, keeps the settings and the history in the
// browser's storage, forwards every command and every report of the worklet to the program and
// draws its view afterwards. Nothing of the practice is decided here.
'use strict';

const tavik = {
    module: null, program: null, audio: new PageAudio(), view: null, files: [], lang: 'en',
    tr: {}, ready: false, recording: null, wake: null,
};
window.tavik = tavik;

const PROGRAM_DIR = '/tavik/';
const DATA_DIR = '/data/';
const CONFIG = DATA_DIR + 'tavik.ini';
const HISTORY = DATA_DIR + 'tavik-history.sqlite';
const COURSE = DATA_DIR + 'tavik-course.ini';  // the lesson reached, beside the history
const $ = (id) => document.getElementById(id);

// ---- Translations: the desktop program's, by context and source text ----------------------
function t(context, source) {
    const table = tavik.tr[context];
    return (table && table[source]) || source;
}
const plain = (s) => s.replace(/&(.)/g, '$1');
window.tavikTr = t;

// A message of the program in the learner's language, as the desktop translates it: the
// longest fixed text that begins at each place and ends where a line does; any other line from
// a pattern whose %1 is filled with its part, translated in turn; anything else (a path, the
// system's reason) stays.
function translatedMessage(whole) {
    const table = tavik.tr['tavik::Messages'];
    if (!table) return whole;
    const known = Object.keys(table);
    const line = (text, depth) => {
        if (table[text] !== undefined) return table[text];
        if (depth > 2) return text;
        for (const source of known) {
            const at = source.indexOf('%1');
            if (at < 0 || source.includes('\n')) continue;
            const before = source.slice(0, at);
            const after = source.slice(at + 2);
            if (text.length <= before.length + after.length || !text.startsWith(before) || !text.endsWith(after)) continue;
            return fill(table[source], [line(text.slice(before.length, text.length - after.length), depth + 1)]);
        }
        return text;
    };
    let out = '';
    let at = 0;
    while (at < whole.length) {
        let best = '';
        for (const source of known) {
            if (source.includes('%1') || source.length <= best.length || !whole.startsWith(source, at)) continue;
            const end = at + source.length;
            if (!source.endsWith('\n') && end < whole.length && whole[end] !== '\n') continue;
            best = source;
        }
        if (best) {
            out += table[best];
            at += best.length;
            continue;
        }
        let end = whole.indexOf('\n', at);
        if (end < 0) end = whole.length;
        out += line(whole.slice(at, end), 0);
        if (end < whole.length) out += '\n';
        at = end + 1;
    }
    return out;
}
window.tavikMessage = translatedMessage;

// ---- The browser's storage: settings in localStorage, the history file in IndexedDB ---------
function openStore() {
    return new Promise((resolve, reject) => {
        const r = indexedDB.open('tavik', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('files');
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
    });
}
async function storeGet(key) {
    const db = await openStore();
    return new Promise((resolve, reject) => {
        const r = db.transaction('files').objectStore('files').get(key);
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
    });
}
async function storePut(key, value) {
    const db = await openStore();
    return new Promise((resolve, reject) => {
        const tx = db.transaction('files', 'readwrite');
        tx.objectStore('files').put(value, key);
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
    });
}

function readFile(path) {
    try { return tavik.module.FS.readFile(path); } catch (e) { return null; }
}
// The history file after the program has written to it (each text is written as it is scored),
// into IndexedDB; tavik.historyKept settles once it is there.
const HISTORY_COPY = '/tmp/tavik-history.sqlite';
function wholeHistory() {
    return tavik.program.copyHistory(HISTORY_COPY) ? readFile(HISTORY_COPY) : null;
}
function keepHistory() {
    const bytes = wholeHistory();
    if (!bytes) return tavik.historyKept;
    tavik.historyKept = Promise.resolve(tavik.historyKept).then(() => storePut('tavik-history.sqlite', bytes));
    return tavik.historyKept;
}
function keepSettings() {
    localStorage.setItem('tavik.ini', tavik.program.settingsText());
    const course = readFile(COURSE);
    if (course) localStorage.setItem('tavik-course.ini', new TextDecoder().decode(course));
}

function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- Drawing the view -----------------------------------------------------------------------
function render() {
    const v = tavik.view = JSON.parse(tavik.program.viewJson());
    $('startStop').textContent = t('tavik::MainWindow', v.caption);
    $('startStop').setAttribute('aria-pressed', String(!v.stopped));
    $('next').hidden = !v.nextVisible;
    $('painted').textContent = v.painted.trimEnd();
    renderRecognitionMark(v.recognition);
    $('textBox').hidden = !v.textBoxVisible;
    if ($('textBox').value !== v.textBox) $('textBox').value = v.textBox;
    for (const m of v.messages) showMessage(m.text);
    $('introduced').hidden = !v.introduced;
    $('introduced').textContent = v.introduced
        ? fill(t('tavik::MainWindow', 'New in this lesson: %1. Each is sent, shown and named %2 times before the groups.'),
            [v.introduced.characters, v.introduced.repeats])
        : '';
    const copy = v.copy;
    $('copyArea').hidden = !(v.checking || copy.open || v.result);
    if (document.activeElement !== $('copy') || !copy.open) $('copy').value = copy.text;
    renderCopyButtons(copy, !!v.result);
    const shown = v.result ? v.result.shownTexts : copy.scored;
    $('marks').textContent = shown.map((x) => `${x.sent}\n${x.copied}\n${x.marks}`).join('\n\n');
    renderResult(v.result);
    $('status').textContent = statusLine(v);
    if (v.stopped) releaseWakeLock(); else takeWakeLock();
    // While the last text's copy is awaited, time alone may end the wait; while a timed run
    // plays, the time left counts down.
    const ticking = (copy.ended && !v.result) || (!v.stopped && v.timed);
    if (ticking && !tavik.ticker) tavik.ticker = setInterval(() => { tavik.program.tick(); render(); }, 250);
    if (!ticking && tavik.ticker) { clearInterval(tavik.ticker); tavik.ticker = null; }
    if (v.stopped && tavik.wasRunning) runEnded();
    tavik.wasRunning = !v.stopped;
    if (copy.scored.length !== tavik.scoredCount || (v.result && !tavik.resultKept)) {
        tavik.scoredCount = copy.scored.length;
        tavik.resultKept = !!v.result;
        keepHistory();
    }
}

// Instant recognition marks the answer below the character, at once: green when right.
function renderRecognitionMark(r) {
    const P = 'tavik::PracticeView';
    const mark = $('recognitionMark');
    const text = !r || r.mark === 'asking' ? ''
        : r.mark === 'right' ? t(P, 'Right')
            : r.mark === 'wrong' ? fill(t(P, 'Wrong: you typed %1'), [r.answer]) : t(P, 'Missed');
    mark.hidden = !text;
    mark.classList.toggle('right', r?.mark === 'right');
    if (mark.textContent !== text) mark.textContent = text;
}

// Fills %1, %2 ... in one pass, so that an argument is never read as a place of its own.
const fill = (text, args) => text.replace(/%(\d)/g, (m, n) => (args[n - 1] === undefined ? m : String(args[n - 1])));
window.tavikFill = fill;

// The status line from the program's parts, in the desktop's words.
function statusLine(v) {
    return v.status.map((p) => fill(t(p.caption ? 'tavik::TemplateDialog' : 'tavik::MainWindow', p.text), p.args))
        .join(' · ');
}

// Once the run has ended, its copy waits: Check and Skip, and for a copy from paper (nothing
// typed) the number of errors alone.
function renderCopyButtons(copy, resulted) {
    const C = 'tavik::CopyArea';
    const waiting = copy.ended && !resulted;
    $('check').hidden = !waiting;
    $('skipCopy').hidden = !waiting;
    $('paperErrors').hidden = !(waiting && copy.paper);
    $('copyHint').hidden = !waiting;
    $('copyHint').textContent = !waiting ? ''
        : copy.paper ? t(C, 'Copied on paper? Type your copy here and press Check, or give only the number of errors.')
            : t(C, 'The practice has ended: finish your copy of the last text. Enter, Check or a pause of two seconds ends it.');
    $('copy').placeholder = waiting && copy.paper ? t(C, 'Your paper copy') : t(C, 'Your copy');
}

// "Errors only...": how many of the characters sent were copied wrong or missed.
function askPaperErrors() {
    const sent = tavik.view.copy.sentCharacters;
    const P = 'tavik::PaperErrorsDialog';
    $('paperQuestion').textContent = fill(t(P, 'How many of the %1 characters sent did you copy wrong or miss?'), [sent]);
    $('paperErrorCount').max = String(sent);
    $('paperErrorCount').value = '0';
    $('paperDialog').showModal();
    $('paperErrorCount').select();
}
function paperErrorsGiven() {
    const sent = tavik.view.copy.sentCharacters;
    const n = Math.min(sent, Math.max(0, Math.round(Number($('paperErrorCount').value) || 0)));
    $('paperDialog').close();
    command(() => tavik.program.selfScore(n))();
    keepHistory();
}

// The first start offers the Koch course, once: the answer is kept with the settings.
function offerCourse() {
    const json = tavik.program.courseOfferJson();
    if (!json) return;
    const offer = JSON.parse(json);
    const M = 'tavik::MainWindow';
    $('courseText').textContent = offer.kept
        ? fill(t(M, 'Your Koch course is kept at %1 characters: %2.\nCarry on where you were, or practise freely?'), [offer.lesson, offer.names])
        : t(M, 'The Koch course starts with two characters, K and M, sent at 20 WPM in groups of five, and checks what you type. It adds the next character when you copy well enough.\nStart the Koch course, or practise freely?');
    $('courseYes').textContent = plain(t(M, offer.kept ? '&Carry on the course' : '&Start the Koch course'));
    $('courseNo').textContent = plain(t(M, '&Free practice'));
    $('courseOffer').showModal();
    $('courseYes').focus();
}
function answerCourseOffer(course) {
    if (!tavik.program.courseOfferJson()) return;  // answered already
    tavik.program.answerCourseOffer(course);
    if ($('courseOffer').open) $('courseOffer').close();
    keepSettings();
    render();
}

function showMessage(text) {
    const p = document.createElement('p');
    p.textContent = translatedMessage(text).replace(/\n+$/, '');
    $('messages').replaceChildren(p);
}

function renderResult(r) {
    const box = $('result');
    if (!r) { box.replaceChildren(); return; }
    const C = 'tavik::RunResultDialog';
    const pct = (x) => `${Math.round(x * 1000) / 10} %`;
    const p = document.createElement('p');
    p.textContent = fill(t(C, '%1 of %2 characters copied right: accuracy %3, character error rate %4.'),
        [r.correct, r.sent_characters ?? r.sentCharacters, pct(r.accuracy), pct(r.character_error_rate ?? 0)]);
    const q = document.createElement('p');
    q.textContent = fill(t(C, '%1 wrong, %2 missed, %3 extra.'), [r.substituted, r.missed, r.extra]);
    box.replaceChildren(p, q);
    if (r.recognition) box.append(recognitionTable(r.recognition));
    if (r.course) {
        const c = document.createElement('p');
        c.className = 'lines';
        c.id = 'courseDecision';
        c.textContent = courseDecisionText(r.course);
        box.append(c);
        if (r.course.moveOn) {
            const b = document.createElement('button');
            b.type = 'button';
            b.id = 'addNext';
            b.textContent = t(C, 'Add the next character');
            b.addEventListener('click', command(() => {
                if (tavik.program.addNextCharacter()) keepSettings();
            }));
            box.append(b);
        }
    }
}

// Instant recognition's answers, each character's row.
function recognitionTable(rows) {
    const C = 'tavik::RunResultDialog';
    const table = document.createElement('table');
    table.id = 'recognitionTable';
    const caption = table.createCaption();
    caption.textContent = t(C, 'Instant recognition');
    const head = table.createTHead().insertRow();
    for (const h of ['Character', 'Shown', 'In time', 'Slow', 'Wrong', 'Missed', 'Median response']) {
        const th = document.createElement('th');
        th.scope = 'col';
        th.textContent = t(C, h);
        head.append(th);
    }
    const body = table.createTBody();
    for (const r of rows) {
        const tr = body.insertRow();
        const th = document.createElement('th');
        th.scope = 'row';
        th.textContent = r.character;
        tr.append(th);
        const seconds = r.medianResponse === null ? '-' : `${r.medianResponse.toFixed(2)} s`;
        for (const x of [r.shown, r.inTime, r.slow, r.wrong, r.missed, seconds]) tr.insertCell().textContent = String(x);
    }
    return table;
}

// The course's decision in the desktop's words: what it advises, then each line it checked.
function courseDecisionText(d) {
    const C = 'tavik::RunResultDialog';
    let text = d.orderComplete || !d.next ? d.summary
        : fill(t(C, d.moveOn ? 'Ready for the next character, %1.'
            : 'Stay with these characters for now; %1 comes next once every line below is met.'), [d.next]);
    for (const check of d.checks) {
        text += '\n' + fill(t(C, check.met ? 'Met: %1' : 'Not yet: %1'), [courseLine(check, d)]);
    }
    return text;
}
function courseLine(c, d) {
    const C = 'tavik::RunResultDialog';
    const pc = (n) => fill(t(C, '%1 %'), [n]);
    switch (c.kind) {
        case 'character':
            if (c.count < d.copies) return fill(t(C, '%1: heard %2 times; %3 are needed.'), [c.character, c.count, d.copies]);
            if (!c.met) return fill(t(C, '%1: %2 over its last %3; %4 is needed.'), [c.character, pc(c.percent), d.copies, pc(c.needed)]);
            return fill(t(C, '%1: %2 over its last %3; the offer holds down to %4.'), [c.character, pc(c.percent), d.copies, pc(d.holdPercent)]);
        case 'every':
            return fill(t(C, 'Every character: %1 or more over its last %2.'), [pc(c.needed), d.copies]);
        case 'everyOther':
            return fill(t(C, 'Every other character: %1 or more over its last %2.'), [pc(c.needed), d.copies]);
        case 'lesson':
            return c.met ? fill(t(C, 'The lesson: %1 over its newest %2 characters.'), [pc(c.percent), c.count])
                : fill(t(C, 'The lesson: %1 over its newest %2 characters; %3 is needed.'), [pc(c.percent), c.count, pc(c.needed)]);
        default:
            return c.words;
    }
}

async function runEnded() {
    await keepHistory();
    const wav = newestRecording();
    $('download').disabled = !wav;
    tavik.recording = wav;
}

// The recorder numbers its files in the program folder's wavfiles/.
const RECORDINGS = PROGRAM_DIR + 'wavfiles/';
function newestRecording() {
    let names = [];
    try { names = tavik.module.FS.readdir(RECORDINGS).filter((n) => /\.wav$/i.test(n)).sort(); } catch (e) { /* none yet */ }
    return names.length ? RECORDINGS + names[names.length - 1] : null;
}

async function takeWakeLock() {
    if (tavik.wake || !navigator.wakeLock) return;
    tavik.wake = 'asking';
    try { tavik.wake = await navigator.wakeLock.request('screen'); } catch (e) { tavik.wake = null; }
}
function releaseWakeLock() {
    if (tavik.wake && tavik.wake.release) tavik.wake.release();
    tavik.wake = null;
}

// ---- Commands -------------------------------------------------------------------------------
function command(f) {
    return (...args) => {
        if (!tavik.ready) return;
        $('messages').replaceChildren();
        f(...args);
        render();
    };
}
function startStop() {
    if (!tavik.ready) return;
    tavik.audio.unlock();  // within the tap itself, as browsers want
    whenSettled(command(() => tavik.program.startStop()))();
}
const next = command(() => tavik.program.next());

function wire() {
    $('startStop').addEventListener('click', startStop);
    $('next').addEventListener('click', next);
    $('check').addEventListener('click', command(() => tavik.program.checkCopy()));
    $('skipCopy').addEventListener('click', command(() => tavik.program.skipCopy()));
    $('paperErrors').addEventListener('click', askPaperErrors);
    $('paperOk').addEventListener('click', paperErrorsGiven);
    $('paperCancel').addEventListener('click', () => $('paperDialog').close());
    $('paperErrorCount').addEventListener('keydown', (e) => {
        if (e.key === 'Enter') { e.preventDefault(); paperErrorsGiven(); }
    });
    $('courseYes').addEventListener('click', () => answerCourseOffer(true));
    $('courseNo').addEventListener('click', () => answerCourseOffer(false));
    // Closed without an answer (Escape) it is answered as the desktop's No: free practice.
    $('courseOffer').addEventListener('close', () => answerCourseOffer(false));
    $('startCourse').addEventListener('click', command(() => {
        tavik.program.beginCourse();
        keepSettings();
    }));
    $('copy').addEventListener('beforeinput', (e) => {
        if (!tavik.view || !tavik.view.copy.open) return;
        if (e.inputType === 'deleteContentBackward') {
            e.preventDefault();
            command(() => tavik.program.erase())();
        } else if (e.inputType.startsWith('insert') && e.data) {
            e.preventDefault();
            command(() => tavik.program.typed(e.data))();
        } else if (e.inputType.startsWith('delete') || e.inputType.startsWith('insert')) {
            e.preventDefault();  // only typing at the end and backspace edit the copy
        }
    });
    document.addEventListener('keydown', (e) => {
        if (document.querySelector('dialog[open]')) return;  // a dialog's keys are its own
        if (e.key === 'F8') {
            e.preventDefault();
            startStop();
        } else if (e.key === 'Enter' && e.ctrlKey) {
            e.preventDefault();
            if (tavik.view && tavik.view.nextVisible) next();
            else if (tavik.view && tavik.view.copy.ended) command(() => tavik.program.checkCopy())();
        } else if (e.key === 'Escape' && tavik.view && !tavik.view.stopped) {
            startStop();
        }
    });
    document.addEventListener('pointerdown', () => tavik.audio.unlock(), { once: true });
    document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden' && tavik.ready) keepSettings();
    });
    $('textFile').addEventListener('change', () => tavik.program.setTextFile($('textFile').value));
    $('ownFile').addEventListener('change', async () => {
        const f = $('ownFile').files[0];
        if (!f) return;
        const path = DATA_DIR + 'own-' + f.name.replace(/[^A-Za-z0-9._-]/g, '_');
        tavik.module.FS.writeFile(path, new Uint8Array(await f.arrayBuffer()));
        const o = new Option(f.name, path, true, true);
        $('textFile').append(o);
        tavik.program.setTextFile(path);
    });
    $('exportSettings').addEventListener('click', () => download('tavik.ini', tavik.program.settingsText(), 'text/plain'));
    $('importSettings').addEventListener('change', async () => {
        const f = $('importSettings').files[0];
        if (!f) return;
        const text = new TextDecoder('latin1').decode(await f.arrayBuffer());
        command(() => tavik.program.loadSettings(text))();
        keepSettings();
        tavik.dialogs.refresh();
    });
    $('exportHistory').addEventListener('click', whenSettled(() => {
        const bytes = wholeHistory();
        if (bytes) download('tavik-history.sqlite', bytes, 'application/octet-stream');
        else showMessage(t('tavik::MainWindow', 'There is no practice history to show.'));
    }));
    // Every character sent, one row each, as the desktop's Progress window exports it.
    $('exportCsv').addEventListener('click', whenSettled(() => {
        const csv = tavik.program.historyCsv();
        if (csv) download('tavik-history.csv', csv, 'text/csv');
        else showMessage(t('tavik::MainWindow', 'There is no practice history to show.'));
    }));
    $('importHistory').addEventListener('change', async () => {
        const f = $('importHistory').files[0];
        if (!f || !tavik.ready) return;
        const bytes = new Uint8Array(await f.arrayBuffer());
        $('importHistory').value = '';
        await importHistory(bytes);
    });
    $('download').addEventListener('click', () => {
        if (tavik.recording) download(tavik.recording.slice(RECORDINGS.length), readFile(tavik.recording), 'audio/wav');
    });
    $('language').addEventListener('change', async () => {
        localStorage.setItem('tavik.lang', $('language').value);
        await setLanguage($('language').value);
    });
    $('progressPanel').addEventListener('toggle', () => {
        if ($('progressPanel').open) renderProgress();
    });
}

// ---- Languages ------------------------------------------------------------------------------
function translationsOf(lang) {
    return lang === 'en' ? Promise.resolve({}) : fetch(`translations/tavik_${lang}.json`).then((r) => r.json());
}
// `table` is the language's translations when they are being fetched already.
async function setLanguage(lang, table = null) {
    tavik.lang = lang;
    tavik.tr = await (table || translationsOf(lang));
    document.documentElement.lang = lang;
    $('language').value = lang;
    for (const [id, text] of Object.entries(PAGE_TEXTS)) {
        const el = $(id);
        const node = el.firstChild && el.firstChild.nodeType === Node.TEXT_NODE ? el.firstChild : null;
        if (node && el.children.length) node.textContent = t('tavik::WebPage', text) + ' ';
        else el.textContent = t('tavik::WebPage', text);
    }
    $('next').textContent = t('tavik::PracticeView', 'Next');
    $('copyLabel').textContent = t('tavik::CopyField', 'Your copy');
    $('check').textContent = t('tavik::CopyArea', 'Check');
    $('paperErrors').textContent = t('tavik::CopyArea', 'Errors only...');
    $('skipCopy').textContent = t('tavik::CopyArea', 'Skip');
    $('startCourse').textContent = plain(t('tavik::MainWindow', 'Start the &Koch course'));
    $('paperTitle').textContent = t('tavik::PaperErrorsDialog', 'Errors on paper');
    $('paperErrorCount').setAttribute('aria-label', t('tavik::PaperErrorsDialog', 'Errors'));
    $('paperOk').textContent = t('tavik::TemplateDialog', 'OK');
    $('paperCancel').textContent = t('tavik::TemplateDialog', 'Cancel');
    $('painted').setAttribute('aria-label', t('tavik::PracticeView', 'Practice text'));
    $('textBox').setAttribute('aria-label', t('tavik::PracticeView', 'Sent text'));
    $('marks').setAttribute('aria-label', t('tavik::CopyMarks', 'Marks of your copy'));
    $('status').setAttribute('aria-label', t('tavik::MainWindow', 'Status line'));
    document.querySelector('#settings > summary').textContent = plain(t('tavik::MainWindow', '&Settings'));
    document.querySelector('#progressPanel > summary').textContent = plain(t('tavik::MainWindow', '&Progress'));
    if (tavik.dialogs) tavik.dialogs.refresh();
    if (tavik.ready) render();
    if (tavik.ready && $('progressPanel').open) renderProgress();
}

// ---- Importing a history: its runs join the browser's own ----------------------------------
const IMPORTED = '/tmp/tavik-imported.sqlite';
async function importHistory(bytes) {
    await tavik.background;
    tavik.module.FS.writeFile(IMPORTED, bytes);
    const answer = JSON.parse(tavik.program.importHistory(IMPORTED));
    tavik.module.FS.unlink(IMPORTED);
    render();
    const say = (key) => t('tavik::WebPage', PAGE_MESSAGES[key]);
    $('historyImported').textContent = answer.outcome !== 'merged'
        ? say(answer.outcome)
        : fill(answer.texts > 0 ? say('mergedTexts') : say('merged'), [answer.added, answer.present, answer.texts]);
    if (answer.outcome === 'merged') await keepHistory();
    if ($('progressPanel').open) renderProgress();
    return answer;
}

// ---- Progress: the history's plots and heat map ---------------------------------------------
const renderProgress = whenSettled(() => {
    const box = $('progress');
    const json = tavik.program.progressJson ? tavik.program.progressJson() : '';
    if (!json) { box.textContent = t('tavik::MainWindow', 'There is no practice history to show.'); return; }
    tavik.progress.draw(box, JSON.parse(json));
});

// ---- Start ----------------------------------------------------------------------------------
// The module compiled from the bytes boot.js began fetching while the page was read (or, where
// that failed, from the bytes fetched now).
function moduleOptions() {
    return {
        instantiateWasm(imports, receive) {
            const compiled = self.tavikCompiled || Promise.reject(new Error('not begun'));
            compiled.catch(() => fetch('tavik.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
                .then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)))
                .catch((e) => { console.error(e); showMessage(String(e)); });
            return {};
        },
    };
}

// START waits for what only START needs (the lists and the voice file, read at START; the stored
// history, opened by START, Progress and the history's buttons) should it come before them.
function whenSettled(f) {
    return (...args) => (tavik.settled ? f(...args) : tavik.background.then(() => f(...args)));
}

async function load() {
    // What START needs loads at once: the module (compiling since boot.js), the audio context
    // with its worklet, the language, the list of files; and the stored history, which takes no
    // network. The word lists and the voice file are fetched once the page is ready, so that
    // they do not hold up the rest in the browser's few connections to the server.
    const audioReady = tavik.audio.prepare(8000);
    const stored = storeGet('tavik-history.sqlite').catch(() => null);
    const lang = localStorage.getItem('tavik.lang') || (navigator.language.startsWith('de') ? 'de' : 'en');
    const translations = translationsOf(lang);
    const list = fetch('files.json').then((r) => r.json());
    let fetchFiles;
    const fetched = Promise.all([list, new Promise((resolve) => { fetchFiles = resolve; })])
        .then(([l]) => Promise.all(l.files.map(async (name) => {
            const r = await fetch(name);
            return r.ok ? [name, new Uint8Array(await r.arrayBuffer())] : null;
        })));
    const module = await createTavik(moduleOptions());
    tavik.module = module;
    performance.mark('tavik-module');
    const FS = module.FS;
    FS.mkdirTree(PROGRAM_DIR + 'words');
    FS.mkdirTree(PROGRAM_DIR + 'qsos');
    FS.mkdirTree(DATA_DIR);
    const ini = localStorage.getItem('tavik.ini');
    if (ini !== null) FS.writeFile(CONFIG, ini);
    const course = localStorage.getItem('tavik-course.ini');
    if (course !== null) FS.writeFile(COURSE, course);
    tavik.background = Promise.all([
        fetched.then((files) => files.forEach((f) => f && FS.writeFile(PROGRAM_DIR + f[0], f[1]))),
        stored.then((history) => history && FS.writeFile(HISTORY, history)),
    ]).then(() => {
        tavik.settled = true;
        performance.mark('tavik-settled');
        document.body.dataset.settled = 'true';
    });

    tavik.audio.onDone = (id, start, end) => { tavik.program.bufferPlayed(id, start, end); render(); };
    tavik.audio.onFailed = () => { tavik.program.audioFailed(); render(); };
    // ?seed=N repeats a run (scripts and tests); otherwise every visit draws anew.
    const seed = Number(new URLSearchParams(location.search).get('seed')) || (Date.now() & 0x7fffffff);
    tavik.seed = seed >>> 0;
    tavik.program = new module.PageProgram(tavik.audio, PROGRAM_DIR, CONFIG, HISTORY, tavik.seed);
    for (const name of (await list).files.filter((n) => n.endsWith('.txt'))) {
        $('textFile').append(new Option(name, PROGRAM_DIR + name));
    }
    tavik.program.setTextFile($('textFile').value);
    tavik.dialogs = new PageDialogs(tavik, $('dialogs'), render, keepSettings);
    await setLanguage(lang, translations);
    await audioReady;
    wire();
    tavik.ready = true;
    render();
    performance.mark('tavik-ready');
    document.body.dataset.ready = 'true';
    fetchFiles();
    offerCourse();
    // The high quality's context, and the offline copy of the site, once the page has all it
    // needs: neither holds up the first visit.
    await tavik.background;
    tavik.audio.prepare(48000);
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');
}

load().catch((e) => { console.error(e); showMessage(String(e)); });

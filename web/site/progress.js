// SPDX-License-Identifier: GPL-3.0-or-later
// Progress, as the desktop's window shows it: accuracy and speed per run and per day, each
// character's accuracy over its last 50 with its box, and the confusion matrix as a heat map
// with the worst confusions beside it. Each plot has its table with the same figures, which is
// also the plot's text alternative.
'use strict';

tavik.progress = (() => {
    const svgNS = 'http://www.w3.org/2000/svg';
    const W = 'tavik::ProgressWindow';
    const tr = (context, s) => window.tavikTr(context, s);
    const fill = (text, args) => window.tavikFill(text, args);
    const pct = (x) => `${(x * 100).toFixed(1)}%`;
    const el = (tag, attrs = {}, text) => {
        const e = document.createElement(tag);
        for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
        if (text !== undefined) e.textContent = text;
        return e;
    };
    const svgEl = (tag, attrs) => {
        const e = document.createElementNS(svgNS, tag);
        for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
        return e;
    };
    // A time stamp of the history as the learner's clock reads it.
    const localTime = (utc) => {
        const d = new Date(utc);
        return Number.isNaN(d.getTime()) ? utc : d.toLocaleString(document.documentElement.lang,
            { dateStyle: 'short', timeStyle: 'short' });
    };

    // A table with a caption and column headers; the first cell of each row heads the row.
    function table(id, caption, headers, rows) {
        const t = el('table', { id });
        // The heading above says it on the page; the caption names the table when read alone.
        t.append(el('caption', { id: `${id}-caption`, class: 'unseen' }, caption));
        const head = el('tr');
        for (const h of headers) head.append(el('th', { scope: 'col' }, h));
        const thead = el('thead');
        thead.append(head);
        t.append(thead);
        const body = el('tbody');
        for (const r of rows) {
            const tr = el('tr');
            r.forEach((cell, i) => tr.append(el(i === 0 ? 'th' : 'td', i === 0 ? { scope: 'row' } : {}, String(cell))));
            body.append(tr);
        }
        t.append(body);
        // Wide tables scroll within the page; the keyboard reaches them too.
        const wrap = el('div', { class: 'table', role: 'region', tabindex: '0', 'aria-labelledby': `${id}-caption` });
        wrap.append(t);
        return wrap;
    }

    // The plot's frame: the 90 % line, its text alternative naming the table of its figures.
    function plot(label, tableId) {
        const svg = svgEl('svg', { class: 'plot', viewBox: '0 0 300 110', role: 'img', 'aria-label': label, 'aria-describedby': `${tableId}-caption` });
        svg.append(svgEl('line', { x1: 10, x2: 290, y1: 95 - 90 * 0.9, y2: 95 - 90 * 0.9, class: 'goal' }));
        svg.append(svgEl('text', { x: 150, y: 108, 'text-anchor': 'middle', class: 'key' }));
        svg.lastChild.textContent = label;
        return svg;
    }

    // Accuracy (solid, with dots) and speed (dashed) along the runs or days. Along the runs the
    // line joins the lessons alone; a drill is a square, a QSO a diamond, any other run a cross.
    function linePlot(points, label, tableId) {
        const svg = plot(label, tableId);
        const n = points.length;
        const x = (i) => 10 + (n < 2 ? 140 : (280 * i) / (n - 1));
        const y = (a) => 95 - 90 * a;
        const top = Math.max(5, ...points.map((p) => p.wpm));
        const line = (pts, cls) => svg.append(svgEl('polyline', { points: pts.map(([px, py]) => `${px},${py}`).join(' '), class: cls }));
        const lessons = points.map((p, i) => [p, i]).filter(([p]) => !p.kind || p.kind === 'Lesson');
        line(lessons.map(([p, i]) => [x(i), y(p.accuracy)]), 'accuracy');
        for (const [p, i] of lessons) svg.append(svgEl('circle', { cx: x(i), cy: y(p.accuracy), r: 2, class: 'dot' }));
        points.forEach((p, i) => {
            const cx = x(i);
            const cy = y(p.accuracy);
            if (p.kind === 'Drill') svg.append(svgEl('rect', { x: cx - 2.5, y: cy - 2.5, width: 5, height: 5, class: 'mark' }));
            else if (p.kind === 'QSO') svg.append(svgEl('polygon', { points: `${cx},${cy - 3} ${cx + 3},${cy} ${cx},${cy + 3} ${cx - 3},${cy}`, class: 'mark' }));
            else if (p.kind === 'Other') svg.append(svgEl('path', { d: `M${cx - 2.5},${cy - 2.5}L${cx + 2.5},${cy + 2.5}M${cx - 2.5},${cy + 2.5}L${cx + 2.5},${cy - 2.5}`, class: 'mark' }));
        });
        line(points.map((p, i) => [x(i), 95 - (90 * p.wpm) / top]), 'speed');
        return svg;
    }

    // Each character's accuracy over its last occurrences, weakest first, against the 90 % line;
    // below it a lighter bar, so that the colour is never the only sign.
    function barPlot(characters, label, tableId) {
        const svg = plot(label, tableId);
        const w = characters.length ? 280 / characters.length : 0;
        characters.forEach((c, i) => {
            svg.append(svgEl('rect', { x: 10 + w * i + 0.5, y: 95 - 90 * c.accuracy, width: Math.max(0.5, w - 1), height: 90 * c.accuracy, class: c.accuracy < 0.9 ? 'bar below' : 'bar' }));
        });
        return svg;
    }

    function section(id, title, ...content) {
        const s = el('section', { id, 'aria-labelledby': `${id}-title` });
        s.append(el('h3', { id: `${id}-title` }, title), ...content);
        return s;
    }

    function runs(p) {
        const rows = p.runs.map((r) => [r.number, tr('QObject', r.kind), localTime(r.started), r.wpm, r.sent,
            r.paperErrors === null ? r.correct : fill(tr(W, '%1 (on paper)'), [r.sent - r.paperErrors]), pct(r.accuracy)]);
        const t = table('progressRuns', tr(W, 'Runs'), [tr(W, 'Run'), tr(W, 'Kind'), tr(W, 'Started'), tr(W, 'WPM'),
            tr(W, 'Sent'), tr(W, 'Right'), tr(W, 'Accuracy')], rows);
        const key = tr('QObject', 'lessons (line), drills (squares), QSO (diamonds), other (crosses), speed (dashed)');
        return section('progressRunsPage', tr(W, 'Runs'), linePlot(p.runs, key, 'progressRuns'), t);
    }

    function days(p) {
        const rows = p.days.map((d) => [d.day, d.runs, d.sent, d.correct, pct(d.accuracy), d.wpm.toFixed(1)]);
        const t = table('progressDays', tr(W, 'Days'), [tr(W, 'Day (UTC)'), tr(W, 'Runs'), tr(W, 'Sent'), tr(W, 'Right'),
            tr(W, 'Accuracy'), tr(W, 'WPM')], rows);
        return section('progressDaysPage', tr(W, 'Days'),
            linePlot(p.days, tr('QObject', 'accuracy (solid, dots) and speed (dashed)'), 'progressDays'), t);
    }

    function characters(p) {
        const seconds = (s) => (s === null ? '-' : `${s.toFixed(2)} s`);
        const rows = p.characters.map((c) => [c.character, c.recent, c.recentCorrect, pct(c.accuracy),
            seconds(c.medianResponse), c.sent, fill(tr(W, '%1 of %2'), [c.box, p.boxCount])]);
        const t = table('progressCharacters', tr(W, 'Characters'), [tr(W, 'Character'), tr(W, 'Of the last'), tr(W, 'Right'),
            tr(W, 'Accuracy'), tr(W, 'Median response'), tr(W, 'Sent ever'), tr(W, 'Box')], rows);
        const label = `${tr(W, 'Characters')}: ${tr(W, 'Accuracy')}`;
        const bars = barPlot(p.characters, label, 'progressCharacters');
        // The characters under their bars, in the plot's order.
        const names = el('p', { class: 'bar-names', 'aria-hidden': 'true' }, p.characters.map((c) => c.character).join(' '));
        return section('progressCharactersPage', tr(W, 'Characters'), bars, names, t);
    }

    // The confusion matrix: a row per character sent, a column per character copied, each cell
    // as dark as it is frequent with its count in it.
    function confusions(p) {
        const m = p.map;
        const heat = el('table', { id: 'confusionMap', class: 'heat' });
        heat.append(el('caption', { id: 'confusionMap-caption' }, tr('tavik::WebPage', 'Each row a character sent, each column what it was copied as.')));
        const head = el('tr');
        head.append(el('td'));
        for (const c of m.characters) head.append(el('th', { scope: 'col' }, c));
        const thead = el('thead');
        thead.append(head);
        heat.append(thead);
        const body = el('tbody');
        m.counts.forEach((row, i) => {
            const r = el('tr');
            r.append(el('th', { scope: 'row' }, m.characters[i]));
            row.forEach((n) => {
                const cell = el('td', {}, n ? String(n) : '');
                // Five shades, each with the text colour that reads on it.
                if (n) cell.className = `h${Math.min(5, Math.ceil((5 * n) / m.largest))}`;
                r.append(cell);
            });
            body.append(r);
        });
        heat.append(body);
        const map = el('div', { class: 'table', role: 'region', tabindex: '0', 'aria-labelledby': 'confusionMap-caption' });
        map.append(heat);
        const worst = el('div', { id: 'worstConfusions' });
        if (!m.worst.length) {
            worst.append(el('p', {}, tr(W, 'No confusions yet.')));
        } else {
            worst.append(el('p', {}, tr(W, 'Most often confused:')));
            const list = el('ul');
            for (const c of m.worst) {
                list.append(el('li', {}, fill(tr(W, '%1 copied as %2: %3 times'), [c.sent, c.copied, c.count])));
            }
            worst.append(list);
        }
        const t = table('progressConfusions', tr(W, 'Confusions'), [tr(W, 'Sent'), tr(W, 'Copied as'), tr(W, 'Times')],
            p.confusions.map((c) => [c.sent, c.copied, c.count]));
        const beside = el('div', { class: 'beside' });
        beside.append(map, worst);
        return section('progressConfusionsPage', tr(W, 'Confusions'), beside, t);
    }

    return {
        draw(box, p) {
            box.replaceChildren(runs(p), days(p), characters(p), confusions(p));
        },
    };
})();

// SPDX-License-Identifier: GPL-3.0-or-later
// Progress: accuracy per day (solid, dots) and speed (dashed) as a plot, and a heat map of each
// character's recent accuracy, with the most frequent confusions beside it.
'use strict';

tavik.progress = {
    draw(box, p) {
        const tr = (s) => window.tavikTr('QObject', s);
        const svgNS = 'http://www.w3.org/2000/svg';
        const svg = document.createElementNS(svgNS, 'svg');
        svg.setAttribute('class', 'plot');
        svg.setAttribute('viewBox', '0 0 300 100');
        svg.setAttribute('role', 'img');
        svg.setAttribute('aria-label', tr('accuracy (solid, dots) and speed (dashed)'));
        const days = p.days;
        const x = (i) => 10 + (days.length < 2 ? 140 : (280 * i) / (days.length - 1));
        const line = (values, dashed) => {
            const path = document.createElementNS(svgNS, 'polyline');
            path.setAttribute('points', values.map((v, i) => `${x(i)},${95 - 90 * v}`).join(' '));
            path.setAttribute('fill', 'none');
            path.setAttribute('stroke', dashed ? '#c60' : '#1d6fb8');
            path.setAttribute('stroke-width', '1.5');
            if (dashed) path.setAttribute('stroke-dasharray', '4 3');
            svg.append(path);
        };
        const goal = document.createElementNS(svgNS, 'line');
        Object.entries({ x1: 10, x2: 290, y1: 95 - 90 * 0.9, y2: 95 - 90 * 0.9, stroke: '#888', 'stroke-dasharray': '1 2' })
            .forEach(([k, v]) => goal.setAttribute(k, v));
        svg.append(goal);
        line(days.map((d) => d.accuracy), false);
        const top = Math.max(40, ...days.map((d) => d.wpm));
        line(days.map((d) => d.wpm / top), true);
        days.forEach((d, i) => {
            const dot = document.createElementNS(svgNS, 'circle');
            dot.setAttribute('cx', x(i));
            dot.setAttribute('cy', 95 - 90 * d.accuracy);
            dot.setAttribute('r', '2');
            dot.setAttribute('fill', '#1d6fb8');
            svg.append(dot);
        });
        const heat = document.createElement('div');
        heat.className = 'heat';
        heat.setAttribute('role', 'list');
        for (const c of p.characters) {
            const s = document.createElement('span');
            s.setAttribute('role', 'listitem');
            const a = c.recent ? c.accuracy : 0;
            s.style.background = c.recent ? `hsl(${Math.round(120 * a)}, 70%, 70%)` : '#ddd';
            s.textContent = c.character;
            s.title = c.recent ? `${c.character}: ${Math.round(a * 100)} %` : c.character;
            s.setAttribute('aria-label', s.title);
            heat.append(s);
        }
        const conf = document.createElement('ul');
        for (const c of p.confusions.slice(0, 8)) {
            const li = document.createElement('li');
            li.textContent = `${c.sent} ${tr('copied as')} ${c.copied} ×${c.count}`;
            conf.append(li);
        }
        box.replaceChildren(svg, heat, conf);
    },
};

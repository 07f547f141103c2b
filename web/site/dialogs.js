// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs drawn from the module's templates: the controls in tab order, group boxes as
// fieldsets around the controls inside them, labels naming the edit after them. Every click,
// edit, arrow and OK goes to the module's dialog logic; what it answers is drawn.
'use strict';

class PageDialogs {
    constructor(tavik, box, render, keep) {
        this.tavik = tavik;
        this.box = box;
        this.render = render;
        this.keep = keep;
        this.dialog = document.createElement('dialog');
        this.dialog.addEventListener('cancel', () => this.tavik.program.dialogCancel());
        document.body.append(this.dialog);
        this.refresh();
    }

    tr(text) {
        return (window.tavikTr || ((c, s) => s))('tavik::TemplateDialog', text);
    }

    // The buttons that open the dialogs, as the desktop's menu names them.
    refresh() {
        const t = (c, s) => plain(window.tavikTr('tavik::' + c, s));
        const entries = [
            ['mode', t('MainWindow', '&Mode')],
            ['output', t('MainWindow', '&Output options')],
            ['letters', t('MainWindow', '&Pick letters')],
            ['sound', t('TemplateDialog', 'Sound')],
        ];
        this.box.replaceChildren(...entries.map(([name, caption]) => {
            const b = document.createElement('button');
            b.type = 'button';
            b.id = 'open-' + name;
            b.textContent = caption;
            b.addEventListener('click', () => this.open(name));
            return b;
        }));
    }

    open(name) {
        const d = JSON.parse(this.tavik.program.dialogOpen(name));
        this.render();
        this.name = name;
        this.build(d.template);
        this.show(d.state);
        this.dialog.showModal();
        const first = this.dialog.querySelector('input,button');
        if (first) first.focus();
    }

    build(template) {
        const dlg = this.dialog;
        dlg.replaceChildren();
        dlg.setAttribute('aria-label', plain(this.tr(template.caption || template.name)));
        const h = document.createElement('h2');
        h.textContent = plain(this.tr(template.caption || template.name));
        dlg.append(h);
        this.inputs = new Map();
        this.unnamed = null;
        this.unnamedArrows = null;
        const groups = [];
        let label = null;
        const buttons = document.createElement('div');
        buttons.className = 'dialog-buttons';
        const inside = (c, g) => c.x >= g.x && c.y >= g.y && c.x + c.w <= g.x + g.w && c.y + c.h <= g.y + g.h;
        const parentOf = (c) => {
            for (let i = groups.length - 1; i >= 0; --i) if (inside(c, groups[i].c)) return groups[i].el;
            return dlg;
        };
        for (const c of template.controls) {
            const text = plain(this.tr(c.text));
            let el = null;
            if (c.kind === 'group') {
                el = document.createElement('fieldset');
                const legend = document.createElement('legend');
                legend.textContent = text;
                el.append(legend);
                parentOf(c).append(el);
                groups.push({ c, el });
                continue;
            }
            if (c.kind === 'label') {
                label = text;
                // An edit before its label (the template's order) takes the label's text.
                if (this.unnamed) {
                    this.unnamed.setAttribute('aria-label', text);
                    for (const b of this.unnamedArrows || []) b.setAttribute('aria-label', `${text} ${b.dataset.word}`);
                    this.unnamed = null;
                    this.unnamedArrows = null;
                    label = null;
                }
                const span = document.createElement('span');
                span.textContent = text;
                span.className = 'dialog-label';
                parentOf(c).append(span);
                continue;
            }
            if (c.kind === 'check' || c.kind === 'radio') {
                el = document.createElement('label');
                const input = document.createElement('input');
                input.type = c.kind === 'check' ? 'checkbox' : 'radio';
                input.name = c.kind === 'radio' ? 'group-' + (groups.length ? groups.length : 0) : '';
                input.id = 'ctl-' + c.id;
                // The dialog's logic decides what is checked: drawn over what the click toggled.
                input.addEventListener('click', () => {
                    this.show(JSON.parse(this.tavik.program.dialogClick(c.id)));
                });
                el.append(input, document.createTextNode(text));
                this.inputs.set(c.id, input);
            } else if (c.kind === 'edit') {
                el = document.createElement('input');
                el.type = 'text';
                el.id = 'ctl-' + c.id;
                el.setAttribute('aria-label', label || text || String(c.id));
                this.unnamed = label ? null : el;
                el.autocomplete = 'off';
                el.spellcheck = false;
                el.addEventListener('input', () => this.show(JSON.parse(this.tavik.program.dialogEdit(c.id, el.value, false)), el));
                el.addEventListener('change', () => this.show(JSON.parse(this.tavik.program.dialogEdit(c.id, el.value, true))));
                this.inputs.set(c.id, el);
            } else if (c.kind === 'updown') {
                el = document.createElement('span');
                this.unnamedArrows = this.unnamed ? [] : null;
                for (const [delta, sign, word] of [[1, '▲', 'up'], [-1, '▼', 'down']]) {
                    const b = document.createElement('button');
                    b.type = 'button';
                    b.textContent = sign;
                    b.dataset.word = word;
                    b.setAttribute('aria-label', `${label || ''} ${word}`.trim());
                    if (this.unnamedArrows) this.unnamedArrows.push(b);
                    b.addEventListener('click', () => this.show(JSON.parse(this.tavik.program.dialogStep(c.id, delta))));
                    el.append(b);
                }
            } else if (c.kind === 'button' || c.kind === 'default') {
                if (c.id === 3061 && this.name === 'output') continue;  // the Sound dialog has its own button
                el = document.createElement('button');
                el.type = 'button';
                el.textContent = text;
                el.id = 'ctl-' + c.id;
                if (c.id === 1) {
                    el.addEventListener('click', () => this.confirm());
                    buttons.append(el);
                    continue;
                }
                if (c.id === 2) {
                    el.addEventListener('click', () => { this.tavik.program.dialogCancel(); this.dialog.close(); });
                    buttons.append(el);
                    continue;
                }
                el.addEventListener('click', () => this.show(JSON.parse(this.tavik.program.dialogClick(c.id))));
            }
            if (el) parentOf(c).append(el);
            if (c.kind !== 'updown') label = null;
        }
        this.message = document.createElement('p');
        this.message.setAttribute('role', 'alert');
        dlg.append(this.message, buttons);
    }

    show(state, typing) {
        for (const [id, input] of this.inputs) {
            if (input.type === 'checkbox' || input.type === 'radio') {
                input.checked = state.checked.includes(id);
            } else if (state.texts[id] !== undefined && input.value !== state.texts[id]) {
                // The edit being typed in keeps its caret where it was.
                const at = input === typing ? input.selectionStart : null;
                input.value = state.texts[id];
                if (at !== null) input.setSelectionRange(at, at);
            }
        }
    }

    confirm() {
        const r = JSON.parse(this.tavik.program.dialogConfirm());
        if (!r.closed) {
            this.message.textContent = (window.tavikMessage || ((m) => m))(r.message);
            this.show(r.state);
            return;
        }
        this.dialog.close();
        this.keep();
        this.render();
    }
}

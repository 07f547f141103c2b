// SPDX-License-Identifier: GPL-3.0-or-later
// The page's own texts, translated in the desktop's .ts files with the rest: lupdate reads this
// file (plain enough for its parser) for QT_TRANSLATE_NOOP.
'use strict';

// Marks a text for lupdate, which collects it into the desktop's .ts files with the rest.
function QT_TRANSLATE_NOOP(context, source) { return source; }
// The page's own texts, by the id of the element that shows them (the label's first text node,
// or the element's text).
var PAGE_TEXTS = {
    languageLabel: QT_TRANSLATE_NOOP('tavik::WebPage', 'Language'),
    keys: QT_TRANSLATE_NOOP('tavik::WebPage', 'F8 starts and stops (Esc stops), Ctrl+Enter gives the next line or checks the copy.'),
    textFileLegend: QT_TRANSLATE_NOOP('tavik::WebPage', 'Text file'),
    shippedLabel: QT_TRANSLATE_NOOP('tavik::WebPage', 'Shipped file'),
    ownLabel: QT_TRANSLATE_NOOP('tavik::WebPage', 'Your own file'),
    exportSettings: QT_TRANSLATE_NOOP('tavik::WebPage', 'Export settings'),
    importSettingsLabel: QT_TRANSLATE_NOOP('tavik::WebPage', 'Import settings'),
    exportHistory: QT_TRANSLATE_NOOP('tavik::WebPage', 'Export history'),
    exportCsv: QT_TRANSLATE_NOOP('tavik::WebPage', 'Export as CSV'),
    importHistoryLabel: QT_TRANSLATE_NOOP('tavik::WebPage', 'Import history'),
    download: QT_TRANSLATE_NOOP('tavik::WebPage', 'Download the recording (WAV)'),
    wavOnly: QT_TRANSLATE_NOOP('tavik::WebPage', 'Recordings are WAV files only.'),
};
// What the page says of a history file taken in, by the program's answer, and of the heat map.
var PAGE_MESSAGES = {
    merged: QT_TRANSLATE_NOOP('tavik::WebPage', 'The history file is imported: %1 runs added, %2 were here already.'),
    mergedTexts: QT_TRANSLATE_NOOP('tavik::WebPage', 'The history file is imported: %1 runs added, %2 were here already, and %3 texts added to them.'),
    notAHistory: QT_TRANSLATE_NOOP('tavik::WebPage', 'This file is not a Tavik practice history. Your history is as it was.'),
    damaged: QT_TRANSLATE_NOOP('tavik::WebPage', 'This practice history is damaged. Your history is as it was.'),
    newer: QT_TRANSLATE_NOOP('tavik::WebPage', 'This practice history was written by a newer Tavik. Your history is as it was.'),
    cannotRead: QT_TRANSLATE_NOOP('tavik::WebPage', 'This file cannot be read. Your history is as it was.'),
    cannotWrite: QT_TRANSLATE_NOOP('tavik::WebPage', 'Your history could not take this file in. It is as it was.'),
    matrix: QT_TRANSLATE_NOOP('tavik::WebPage', 'Each row a character sent, each column what it was copied as.'),
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/core_texts.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <string>

namespace tavik {
namespace {

// Turns the core's English texts into the user's language at the moment they are shown. A caption
// is a single key and goes straight to Qt's translator. A message may mix fixed texts with paths
// and system reasons, so it is walked from front to back: the longest fixed text that fits is
// translated as one piece, and a line that fits none is tried against the `%1` patterns or else
// passes through unchanged. The tables hold untranslated literals which Qt's extraction tool
// collects, and the message table is also what incoming text is matched against.
constexpr const char* kCaptionContext = "tavik::TemplateDialog";
// Both context names must equal the ones spelled out in the table entries. The extraction tool
// reads the macro arguments as source text and cannot follow a constant, so the name is repeated
// there. If the two differ, the lookup finds nothing and the English text is shown.
constexpr const char* kMessageContext = "tavik::Messages";

// Every caption of the dialogs, and the main window's START/STOP, as the core spells them. The
// character boxes of Pick letters are the characters themselves and stay as they are.
constexpr const char* kCaptions[] = {
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "OK"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Cancel"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "START"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "STOP"),
    // Mode
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Mode Select"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Random Letter Groups"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Random Grids"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Rand Word/Phrase File"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Random QSO File"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Random Call Signs"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Drill: Weak Characters"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Drill: Confused Pairs"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Drill: Instant Recognition"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Speed Ladder (checked copy)"),
    // About
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Tavik"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Morse code receiving practice"),
    // Output options
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Code Output Configuration"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Speed, WPM"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Send Speed in Words per Minute"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Tone Frequency, Hz"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "500"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "600"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "800"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "1000"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Group Size"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "1 Char"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "2 Chars"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "4 Chars"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "5 Chars"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Long Text Display"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Before"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "By Word"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "After"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Farnsworth"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Voice Cues"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Grid Boundaries"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Lower Major"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Upper Major"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Time limit (minutes)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Generate Wave Output Files"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Check m&y copy"),
    // Sound
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Sound..."),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Sound and Band Conditions"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Keying"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Hard"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Raised cosine"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Blackman"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Edge time, ms (1 to 10)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Character s&peed, WPM"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "(5 to 60, with Farnsworth)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "High &quality (48 kHz, 16 bits)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Tone, Hz"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "O&ther"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "(&200 to 2000)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Band conditions"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Noise"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Signal to noise, dB (-10 to 40)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Recei&ver bandwidth, Hz (250, 500, 1000 or 2400)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Fading:"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Stea&dy"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Slo&w"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "&Fast"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "F&lutter"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Static:"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Q&uiet"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "L&ight"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "He&avy"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Other stations (0 to &3)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Level control (A&GC)"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Good band"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Weak signal"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Contest pile-up"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Summer static"),
    // Pick letters
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Select Codes List"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Alpha"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Numeric"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Symbol"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Procedure"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Learning Mode"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Select All"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Select None"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "All Alpha"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "No Alpha"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "All Numeric"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "No Numeric"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "All Symbols"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "No Symbols"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "All Proc"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "No Proc"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Set from learning list"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog", "Emphasize newest char"),
    QT_TRANSLATE_NOOP("tavik::TemplateDialog",
                      "Select count of characters from recommended learning list (range: 2 - 43)"),
};

// The fixed texts of the core's messages: whole messages, and the first lines of those that go
// on with a path and a reason. A text that ends with a line break is translated with it. A
// message of several lines is written as one literal per line, joined.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
constexpr const char* kMessages[] = {
    // Starting a practice
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "This mode not implemented yet.\nSetting mode: Random Letter Groups\n"),
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "No characters are picked for letter groups.\n"
                      "Choose some with Settings, Pick letters.\n"),
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "The sound device stopped working.\nPractice has been stopped.\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Error allocating memory!"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Error opening waveform audio device!"),
    // Word and QSO files
    QT_TRANSLATE_NOOP("tavik::Messages", "File not opened!\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Text file is too big.\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Problem reading Text File!\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Word-list files (wd_*.TXT)"),
    QT_TRANSLATE_NOOP("tavik::Messages", "QSO-list files (qs_*.TXT)"),
    QT_TRANSLATE_NOOP("tavik::Messages", "All files (*.*)"),
    // The voice file
    QT_TRANSLATE_NOOP("tavik::Messages", "Could not open Voice File!\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Problem with Voice File!\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "Problem reading Voice File!\n"),
    // Recordings
    QT_TRANSLATE_NOOP("tavik::Messages", "Could not open Wave Output File!\n"),
    QT_TRANSLATE_NOOP("tavik::Messages", "It is %1, not a regular file: it is left alone."),
    QT_TRANSLATE_NOOP("tavik::Messages", "a link that leads nowhere"),
    QT_TRANSLATE_NOOP("tavik::Messages", "a link to %1"),
    QT_TRANSLATE_NOOP("tavik::Messages", "a folder"),
    QT_TRANSLATE_NOOP("tavik::Messages", "a FIFO"),
    QT_TRANSLATE_NOOP("tavik::Messages", "a socket"),
    QT_TRANSLATE_NOOP("tavik::Messages", "a device"),
    QT_TRANSLATE_NOOP("tavik::Messages", "not a regular file"),
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "No free Wave Output File name: tavik001.wav to tavik999.wav all exist!\n"
                      "This run is not recorded. Move or delete some recordings in\n"),
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "The recording stopped early: the disk is full or the file could not be "
                      "written.\n"),
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "The recording is longer than the 4 GiB a Wave Output File holds and could "
                      "not be rewritten as an RF64 file: players read its first 4 GiB.\n"),
    // The course gate after a run
    QT_TRANSLATE_NOOP("tavik::Messages", "You copy the whole learning order well."),
    QT_TRANSLATE_NOOP("tavik::Messages", "Keep practising the whole learning order."),
    QT_TRANSLATE_NOOP("tavik::Messages", "There is no learning set yet."),
    // Reasons of the file reader
    QT_TRANSLATE_NOOP("tavik::Messages", "Not a regular file"),
    QT_TRANSLATE_NOOP("tavik::Messages", "The file ended early"),
    // Output options
    QT_TRANSLATE_NOOP("tavik::Messages",
                      "Grid Boundaries must be two letters\n  in the range AA to RR\n\n"
                      "Upper Grid letters must not be less than\n"
                      "the corresponding Lower Grid letters.\n"),
};
// NOLINTEND(bugprone-suspicious-missing-comma)

QString message(const char* source) {
    // The lookup happens on each call, so it uses whichever translators are installed by then.
    // With no translation Qt hands back `source` itself, so the result is still readable English.
    return QCoreApplication::translate(kMessageContext, source);
}

// One line that is no fixed text of its own: a pattern's %1 is filled with its part, translated
// in turn; anything else (a path, the system's reason) stays.
QString translatedLine(const QString& line, int depth = 0) {
    // Whole texts are tried before patterns, so "a folder" is translated as it stands. The entries
    // that end with a line break cannot match here, because the caller cuts the line before its
    // break.
    for (const char* text : kMessages) {
        const QString source = QString::fromUtf8(text);
        if (source == line) return message(text);
    }
    // Limits how deep patterns may nest. Depths 0, 1 and 2 may each unwrap one pattern; at depth 3
    // only a fixed text is still translated. With four nested "a link to ", the first three are
    // translated and the fourth stays in English along with its target.
    if (depth > 2) return line;
    for (const char* text : kMessages) {
        const QString source = QString::fromUtf8(text);
        const qsizetype at = source.indexOf(QStringLiteral("%1"));
        // Only one-line patterns can fit a single line, so entries without a placeholder or with a
        // line break inside are passed over.
        if (at < 0 || source.contains(QLatin1Char('\n'))) continue;
        const QString before = source.left(at);
        // The 2 steps over the two characters of `%1`.
        const QString after = source.mid(at + 2);
        // The line must be strictly longer than both ends together. That keeps the prefix and
        // suffix from overlapping in a short line and guarantees a part of at least one character:
        // "a link to " with nothing after it is 10 characters against a prefix of 10, so it does
        // not match.
        if (line.size() <= before.size() + after.size() || !line.startsWith(before) ||
            !line.endsWith(after))
            continue;
        // For "It is a link to /tmp/x, not a regular file: it is left alone." the part is "a link
        // to /tmp/x". The recursive call matches it against "a link to %1" and leaves "/tmp/x" as
        // it is.
        const QString part = line.mid(before.size(), line.size() - before.size() - after.size());
        // The first pattern in table order that fits decides, so order matters if two could match
        // the same line. A translation has to keep its `%1`, or the part has nowhere to go. The
        // part is inserted in one step, so a `%1` inside a path is not replaced in turn.
        return message(text).arg(translatedLine(part, depth + 1));
    }
    return line;
}

}  // namespace

// Looks the caption up without consulting the table, so one that has no translation comes back
// unchanged. The key is the exact spelling, including the `&` that marks a shortcut letter:
// "&Hard" and "Hard" are different keys.
QString translatedCaption(std::string_view caption) {
    // A string_view need not end with a null character, while the translator expects a C string,
    // hence the copy.
    const std::string source(caption);
    return QCoreApplication::translate(kCaptionContext, source.c_str());
}

// Translates a message of any number of lines and keeps the line breaks that lie outside the fixed
// texts. `at` counts in the English input, and each pass consumes either one fixed text or the
// rest of one line. Empty input gives an empty result.
QString translatedMessage(std::string_view text) {
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    qsizetype at = 0;
    while (at < whole.size()) {
        // The longest fixed text that begins here and ends where a line does.
        const char* best = nullptr;
        // Starting at 0 lets the first match in; after that only a strictly longer text replaces
        // it. Where one entry is the beginning of another, the longer one wins wherever it stands
        // in the table.
        qsizetype bestLength = 0;
        for (const char* known : kMessages) {
            const QString source = QString::fromUtf8(known);
            // Patterns cannot be compared character for character, so they are left to
            // translatedLine().
            if (source.contains(QStringLiteral("%1")) || source.size() <= bestLength) continue;
            // The view is cut short at the end of the message, so a text longer than what remains
            // compares unequal and needs no bounds check. The comparison is case-sensitive, which
            // is why "Not a regular file" and "not a regular file" are separate entries.
            if (QStringView(whole).mid(at, source.size()) != source) continue;
            const qsizetype end = at + source.size();
            // A text without its own line break must be followed by one or by the end of the
            // message; otherwise "a device" would be translated inside a line such as "a device is
            // busy". The size test comes first so that `whole[end]` is not read past the end.
            if (!source.endsWith(QLatin1Char('\n')) && end < whole.size() &&
                whole[end] != QLatin1Char('\n'))
                continue;
            best = known;
            bestLength = source.size();
        }
        if (best != nullptr) {
            out += message(best);
            // Advances by the length of the English text, not of its translation. If that text had
            // no line break of its own, `at` now stands on the break, and the next pass copies it
            // as an empty line.
            at += bestLength;
            continue;
        }
        // In "Could not open Voice File!\n/tmp/v\nNo such file" the first 27 characters match as a
        // fixed text, break included. "/tmp/v" and "No such file" then arrive here one after the
        // other and come out unchanged.
        qsizetype end = whole.indexOf(QLatin1Char('\n'), at);
        if (end < 0) end = whole.size();
        out += translatedLine(whole.mid(at, end - at));
        // A break is added only where the input had one, so a last line without a break stays that
        // way.
        if (end < whole.size()) out += QLatin1Char('\n');
        // Steps over the break. After a last line without one, `at` becomes one more than the
        // size, which still ends the loop.
        at = end + 1;
    }
    return out;
}

// Gives the English source texts, not translations, in table order. The span refers to a constant
// array that lasts as long as the program, so it may be kept.
std::span<const char* const> knownCaptions() {
    return kCaptions;
}

// The entries come raw: patterns still contain `%1`, and final line breaks are part of the text,
// so both must be kept when using an entry as a translation key.
std::span<const char* const> knownMessageTexts() {
    return kMessages;
}

}  // namespace tavik

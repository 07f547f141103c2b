// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice modes the learner can choose, one row each: what OpMode and Drill store for it,
// its name on the command line, its caption (the Mode dialog, the status line, the help), the
// settings it reads, where its texts come from and which sequencer sends them. The Mode dialog,
// the status line, tavik-cli's --mode and --drill, the help and the history read this table; a
// new mode is a row here and its text source.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "config/settings_record.h"
#include "text/call_signs.h"
#include "text/current_text.h"
#include "text/generators.h"
#include "text/random.h"
#include "text/selection.h"

namespace tavik {

// How the texts of a mode are sent.
enum class ModeSequencer : std::uint8_t {
    Groups,  // generated texts, shown once heard, then the voice cues or the pause
    Lines,   // lines of a text file chosen at START, shown as TxtMode says
};

// Makes the next text of a generated mode from the settings, the picked characters and the
// program's random generator.
using TextSource = void (*)(CurrentText& text, const SettingsRecord& settings,
                            const SelectionList& selection, RandomState& random);

struct PracticeModeRow {
    std::uint16_t opMode;      // OpMode in tavik.ini
    std::uint16_t drill;       // Drill in tavik.ini: 0 for a mode of its own
    std::string_view name;     // --mode NAME, or --drill NAME for a drill
    std::string_view caption;  // the Mode dialog's button and the status line
    std::string_view help;     // the command line's help
    int dialogId;              // the Mode dialog's radio button
    int captionWidth;          // its width in dialog units
    std::string_view keys;     // the settings it reads besides speed and tone, by name
    ModeSequencer sequencer;
    TextSource source;        // Groups: the text source (a drill draws its own over it)
    std::string_view folder;  // Lines: the folder of its text files
};

// Letter groups of the picked characters, which the drills draw over.
inline constexpr TextSource kLetterGroupSource = [](CurrentText& t, const SettingsRecord& s,
                                                    const SelectionList& sel, RandomState& r) {
    makeGroup(t, s.WdLen, sel, r);
};

// The rows in the order the Mode dialog shows them.
inline constexpr PracticeModeRow kPracticeModes[] = {
    {0,
     0,
     "groups",
     "Random Letter Groups",
     "random letter groups of the picked characters",
     3035,
     87,
     "WdLen LrnNum EmphLast Voice",
     ModeSequencer::Groups,
     kLetterGroupSource,
     {}},
    {1,
     0,
     "grids",
     "Random Grids",
     "random grid squares",
     3036,
     61,
     "LonMin LonMax LatMin LatMax Voice",
     ModeSequencer::Groups,
     [](CurrentText& t, const SettingsRecord& s, const SelectionList&, RandomState& r) {
         makeGridSquare(t, {s.LonMin, s.LonMax, s.LatMin, s.LatMax}, r);
     },
     {}},
    {2, 0, "words", "Rand Word/Phrase File", "random lines of a word or phrase file", 3037, 91,
     "TxtMode", ModeSequencer::Lines, nullptr, "words"},
    {3, 0, "qso", "Random QSO File",
     "random lines of a QSO file (with --play on a terminal, Enter sends the next line)", 3038, 73,
     "TxtMode", ModeSequencer::Lines, nullptr, "qsos"},
    {4,
     0,
     "calls",
     "Random Call Signs",
     "random call signs of the usual shapes",
     3043,
     79,
     "Voice",
     ModeSequencer::Groups,
     [](CurrentText& t, const SettingsRecord&, const SelectionList&, RandomState& r) {
         makeCallSign(t, r);
     },
     {}},
    // The drills draw letter groups (OpMode 0) of their own.
    {0,
     1,
     "weak",
     "Drill: Weak Characters",
     "the characters you miss or answer slowly, more often",
     3039,
     160,
     "Drill WdLen Voice",
     ModeSequencer::Groups,
     kLetterGroupSource,
     {}},
    {0,
     2,
     "pairs",
     "Drill: Confused Pairs",
     "the characters you confuse, side by side",
     3040,
     160,
     "Drill WdLen Voice",
     ModeSequencer::Groups,
     kLetterGroupSource,
     {}},
    {0,
     3,
     "icr",
     "Drill: Instant Recognition",
     "single characters at 20 WPM or more, answered at once",
     3041,
     160,
     "Drill Voice",
     ModeSequencer::Groups,
     kLetterGroupSource,
     {}},
};

// The highest OpMode of a mode: the OpMode key offers 0 up to it.
inline constexpr std::uint16_t kHighestOpMode =
    std::max_element(
        std::begin(kPracticeModes), std::end(kPracticeModes),
        [](const PracticeModeRow& a, const PracticeModeRow& b) { return a.opMode < b.opMode; })
        ->opMode;

// The row the settings choose: a drill's with letter groups and a drill, else the mode's;
// null for an OpMode that is no mode.
const PracticeModeRow* modeRowOf(const SettingsRecord& settings);
// The mode of an OpMode alone (never a drill); null for none.
const PracticeModeRow* modeRowOf(std::uint16_t opMode);
// The row of a command-line name (case ignored): a mode with `drills` false, a drill with it
// true; null for none.
const PracticeModeRow* modeRowNamed(std::string_view name, bool drills);
// The rows' names joined by ", " (the modes or the drills), for the command line's help.
std::string modeNames(bool drills);

// Whether the mode sends generated texts, or lines of a text file.
bool sendsGeneratedTexts(PracticeMode mode);
bool sendsTextFileLines(PracticeMode mode);

}  // namespace tavik

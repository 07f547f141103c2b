// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/pick_letters.h"

#include <algorithm>
#include <cstdint>

#include "config/settings_keys.h"

namespace tavik {
namespace {

using namespace selectcode;
using K = ControlKind;

// First code index, count, and y of each row of boxes, ten to a row.
struct BoxRow {
    int first;
    int count;
    int y;
};
// Each row starts where the one before it ends, from 0 to 52 + 4 = 56, so every code from 0 to 55
// gets exactly one box. The order of the rows is also the order of the boxes in the template.
constexpr BoxRow kRows[] = {{0, 10, 103},  {10, 10, 118}, {20, 6, 133}, {26, 10, 188},
                            {36, 10, 243}, {46, 6, 258},  {52, 4, 313}};

// Widths follow the caption: 17 for a single character, own values for the two captions named
// here, and 23 for the rest.
constexpr int boxWidth(std::string_view caption) {
    if (caption.size() == 1) return 17;
    if (caption == "KN (") return 31;
    if (caption == "Para") return 27;
    return 23;
}

// Five group boxes, ten range buttons, a box per character, the learning controls (two check
// boxes, the count edit, its arrows and its label), OK and Cancel: exactly, so that no empty
// control is left over at the end.
constexpr std::size_t kControlCount = 5 + 10 + kCheckBoxCount + 5 + 2;

constexpr std::array<ControlTemplate, kControlCount> makeControls() {
    // An entry written past the end of this array also stops the build, because constant
    // evaluation does not allow it.
    std::array<ControlTemplate, kControlCount> c{};
    int n = 0;
    c[n++] = {kNoId, K::GroupBox, "Alpha", 10, 68, 356, 80};
    c[n++] = {kNoId, K::GroupBox, "Numeric", 11, 158, 355, 45};
    c[n++] = {kNoId, K::GroupBox, "Symbol", 11, 213, 355, 60};
    c[n++] = {kNoId, K::GroupBox, "Procedure", 11, 283, 355, 45};
    c[n++] = {kNoId, K::GroupBox, "Learning Mode", 150, 4, 216, 58};
    c[n++] = {kSelectAll, K::PushButton, "Select All", 20, 22, 50, 14};
    c[n++] = {kSelectNone, K::PushButton, "Select None", 20, 42, 50, 14};
    c[n++] = {kAllAlpha, K::PushButton, "All Alpha", 21, 83, 50, 14};
    c[n++] = {kNoAlpha, K::PushButton, "No Alpha", 81, 83, 50, 14};
    c[n++] = {kAllNumeric, K::PushButton, "All Numeric", 21, 168, 50, 14};
    c[n++] = {kNoNumeric, K::PushButton, "No Numeric", 81, 168, 50, 14};
    c[n++] = {kAllSymbols, K::PushButton, "All Symbols", 21, 223, 50, 14};
    c[n++] = {kNoSymbols, K::PushButton, "No Symbols", 81, 223, 50, 14};
    c[n++] = {kAllProc, K::PushButton, "All Proc", 21, 293, 50, 14};
    c[n++] = {kNoProc, K::PushButton, "No Proc", 86, 293, 50, 14};
    for (const BoxRow& row : kRows) {
        for (int i = 0; i < row.count; ++i) {
            const int code = row.first + i;
            const std::string_view caption = CHARACTERS[code].caption;
            const bool para = caption == "Para";
            // The column sets x and the row sets y: with row {36, 10, 243} and i = 3 the code is
            // 39, the id 2049, and the box stands at 126, 243. The box captioned "Para" leaves
            // this pattern and gets a fixed place.
            c[n++] = {kFirstBox + code,   K::CheckBox,       caption, para ? 195 : 21 + 35 * i,
                      para ? 259 : row.y, boxWidth(caption), 10};
        }
    }
    c[n++] = {kLearningMode, K::CheckBox, "Set from learning list", 162, 16, 81, 10};
    c[n++] = {kEmphasize, K::CheckBox, "Emphasize newest char", 264, 16, 94, 10};
    c[n++] = {kCountEdit, K::Edit, "", 160, 36, 32, 12};
    c[n++] = {kCountArrows, K::UpDown, "", 192, 34, 12, 14};
    c[n++] = {kNoId,
              K::Label,
              "Select count of characters from recommended learning list (range: 2 - 43)",
              206,
              36,
              152,
              18};
    c[n++] = {kIdOk, K::DefaultPushButton, "OK", 256, 338, 50, 14};
    c[n++] = {kIdCancel, K::PushButton, "Cancel", 316, 338, 50, 14};
    // Evaluated at compile time: a count that does not match stops the build.
    if (static_cast<std::size_t>(n) != c.size())
        throw "the control count does not match the controls";
    return c;
}

// constexpr forces makeControls to run during compilation, which is what turns its throw into a
// build error.
constexpr std::array<ControlTemplate, kControlCount> kControls = makeControls();
constexpr DialogTemplate kTemplate{"SelectCode", "Select Codes List", 0, 0, 378, 365, kControls};

// The box range of each range button, as code indices [first, last].
struct BoxRange {
    int first;
    int last;
    // The state every box in the range is given.
    bool check;
};

// Both ends are inclusive, so the last code of the group is changed too.
constexpr BoxRange groupRange(CharacterGroup group, bool check) {
    const CodeRange codes = codeRangeOf(group);
    return {codes.first, codes.last, check};
}

BoxRange rangeOf(int id) {
    switch (id) {
        case kSelectAll:
            return {0, kCheckBoxCount - 1, true};
        case kSelectNone:
            return {0, kCheckBoxCount - 1, false};
        case kAllAlpha:
            return groupRange(CharacterGroup::Letter, true);
        case kNoAlpha:
            return groupRange(CharacterGroup::Letter, false);
        case kAllNumeric:
            return groupRange(CharacterGroup::Digit, true);
        case kNoNumeric:
            return groupRange(CharacterGroup::Digit, false);
        case kAllSymbols:
            return groupRange(CharacterGroup::Symbol, true);
        case kNoSymbols:
            return groupRange(CharacterGroup::Symbol, false);
        case kAllProc:
            return groupRange(CharacterGroup::Procedure, true);
        case kNoProc:
            return groupRange(CharacterGroup::Procedure, false);
        default:
            // An empty range, last below first, marks an id that is no range button;
            // pressRangeButton then changes nothing.
            return {0, -1, false};
    }
}

// The learning count's range is LrnNum's.
const SettingKey& countKey() {
    return settingKeyOf(&SettingsRecord::LrnNum);
}

// The count as the edit holds it; the comparisons use its low 16 bits.
std::uint16_t countIn(const PickLettersDialog& dialog) {
    return static_cast<std::uint16_t>(editNumber(dialog.countText));
}

void applyLearningSet(PickLettersDialog& dialog, std::uint16_t lrnNum) {
    // Clearing first makes the learning set replace the checked boxes instead of adding to them.
    dialog.boxes.fill(false);
    for (std::uint8_t code : learningSet(lrnNum))
        if (code < kCheckBoxCount) dialog.boxes[code] = true;
}

// The edit's change notification, raised by typing and by every text the dialog puts in.
void countChanged(PickLettersDialog& dialog, SettingsRecord& settings) {
    // While the dialog opens, the count is put in after the boxes are filled; without this return,
    // a valid count would replace the user's selection with the learning set.
    if (!dialog.pickLettersInitialised) return;
    const std::uint16_t v = countIn(dialog);
    // An unfinished count only turns learning mode off; the boxes and LrnNum stay. Typing "15"
    // passes through "1", which ends here, and then "15", which is stored and checks the first 15
    // characters of the learning order.
    if (v < countKey().min || v > countKey().max) {
        dialog.learningMode = false;
        return;
    }
    settings.LrnNum = v;
    dialog.learningMode = true;
    applyLearningSet(dialog, settings.LrnNum);
}

// Every change of the count text goes through here, so that the text, LrnNum, learning mode and
// the boxes stay in step.
void putCount(PickLettersDialog& dialog, SettingsRecord& settings, std::string text) {
    dialog.countText = std::move(text);
    countChanged(dialog, settings);
}

}  // namespace

const DialogTemplate& pickLettersTemplate() {
    return kTemplate;
}

void openPickLetters(PickLettersDialog& dialog, SettingsRecord& settings,
                     const SelectionList& selection) {
    dialog.boxes.fill(false);
    // Keeps the loop within the entries array even if the stored count is larger than its
    // capacity.
    const int selected = std::min<int>(selection.selectedCount, kSelectionCapacity);
    for (int i = 0; i < selected; ++i) {
        const std::uint8_t code = selection.entries[i];
        if (code < kCheckBoxCount) dialog.boxes[code] = true;
    }
    // Must run before pickLettersInitialised is set, so that it fills the edit without touching
    // the boxes.
    putCount(dialog, settings, editText(settings.LrnNum));
    // Takes the starting position from countText, so it must follow putCount.
    dialog.countArrows = makeUpDown(countKey().min, countKey().max, dialog.countText);
    dialog.learningMode = false;
    dialog.emphasize = settings.EmphLast == 1;
    dialog.pickLettersInitialised = true;
}

void pressRangeButton(PickLettersDialog& dialog, int id) {
    const BoxRange range = rangeOf(id);
    if (range.last < range.first) return;
    for (int c = range.first; c <= range.last; ++c) dialog.boxes[c] = range.check;
    // Boxes set by hand no longer match the learning set, so the mode cannot stay on.
    dialog.learningMode = false;
}

void clickCharacterBox(PickLettersDialog& dialog, int codeIndex) {
    // Refuses an index without a box before it is used on the array.
    if (codeIndex < 0 || codeIndex >= kCheckBoxCount) return;
    dialog.boxes[codeIndex] = !dialog.boxes[codeIndex];
    dialog.learningMode = false;
}

void clickLearningMode(PickLettersDialog& dialog, const SettingsRecord& settings) {
    dialog.learningMode = !dialog.learningMode;
    // Turning the mode off leaves the boxes as they are, so the learning set can serve as a start
    // for choosing by hand.
    if (dialog.learningMode) applyLearningSet(dialog, settings.LrnNum);
}

void clickEmphasize(PickLettersDialog& dialog) {
    dialog.emphasize = !dialog.emphasize;
}

void editCount(PickLettersDialog& dialog, SettingsRecord& settings, std::string_view text) {
    putCount(dialog, settings, std::string(text));
}

void countLostFocus(PickLettersDialog& dialog, SettingsRecord& settings) {
    const std::uint16_t v = countIn(dialog);
    // A valid count was stored while it was typed, so it normally ends here and boxes changed by
    // hand since then are kept.
    if (v == settings.LrnNum) return;
    const auto lowest = static_cast<std::uint16_t>(countKey().min);
    const auto highest = static_cast<std::uint16_t>(countKey().max);
    if (v < lowest) {
        settings.LrnNum = lowest;
        // Putting the text in runs countChanged, so a corrected count also turns learning mode on
        // and replaces the boxes. After "50" the edit shows "43" and the first 43 characters are
        // checked; an empty edit reads as 0 and becomes "2".
        putCount(dialog, settings, editText(lowest));
    } else if (v > highest) {
        settings.LrnNum = highest;
        putCount(dialog, settings, editText(highest));
    }
}

void stepCount(PickLettersDialog& dialog, SettingsRecord& settings, int delta) {
    // Without a new text nothing happens: a step up at 43 leaves the boxes and learning mode
    // alone. A step from 10 to 11 acts like typing "11".
    if (auto text = stepUpDown(dialog.countArrows, dialog.countText, delta))
        putCount(dialog, settings, std::move(*text));
}

void confirmPickLetters(const PickLettersDialog& dialog, SettingsRecord& settings,
                        SelectionList& selection) {
    // Stored first, because setSelection is passed the emphasis from the settings. LrnNum needs no
    // store here; countChanged and countLostFocus have done it.
    settings.EmphLast = dialog.emphasize ? 1 : 0;
    setSelection(selection, dialog.boxes, dialog.learningMode, settings.EmphLast == 1,
                 settings.LrnNum);
}

}  // namespace tavik

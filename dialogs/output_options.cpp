// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/output_options.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "config/settings_keys.h"

namespace tavik {
namespace {

using namespace setgen;
using K = ControlKind;

// Holds the layout of the code output dialog and the rules that carry its values between a
// SettingsRecord and an OutputOptionsDialog. openOutputOptions fills the dialog from the settings,
// the click, typing and focus functions change only the dialog or its texts, and
// confirmOutputOptions writes the result back. Radio buttons go through RadioGroup tables, which
// chooseButton reads from value to button and valueOf from button to value. Number ranges and
// offered values come from the settings keys. Opening must come first, because confirming falls
// back on the bound texts saved there.
constexpr ControlTemplate kControls[] = {
    {kSpeedGroup, K::GroupBox, "Speed, WPM", 8, 8, 237, 32},
    {kWpmEdit, K::Edit, "", 20, 20, 34, 12},
    {kWpmArrows, K::UpDown, "Spin1", 52, 20, 12, 14},
    {kNoId, K::Label, "Send Speed in Words per Minute", 58, 22, 124, 8},
    {kToneGroup, K::GroupBox, "Tone Frequency, Hz", 8, 48, 237, 25},
    {kFreq500, K::RadioButton, "500", 33, 58, 28, 10},
    {kFreq600, K::RadioButton, "600", 86, 58, 28, 10},
    {kFreq800, K::RadioButton, "800", 139, 58, 28, 10},
    {kFreq1000, K::RadioButton, "1000", 192, 58, 32, 10},
    {kSizeGroup, K::GroupBox, "Group Size", 8, 79, 237, 24},
    {kSize1, K::RadioButton, "1 Char", 26, 88, 37, 10},
    {kSize2, K::RadioButton, "2 Chars", 76, 88, 40, 10},
    {kSize4, K::RadioButton, "4 Chars", 129, 88, 40, 10},
    {kSize5, K::RadioButton, "5 Chars", 182, 89, 40, 10},
    {kNoId, K::GroupBox, "Long Text Display", 9, 105, 238, 26},
    {kBefore, K::RadioButton, "Before", 28, 116, 37, 10},
    {kByWord, K::RadioButton, "By Word", 106, 116, 43, 10},
    {kAfter, K::RadioButton, "After", 184, 116, 31, 10},
    {kFarnsworth, K::CheckBox, "Farnsworth", 19, 146, 51, 10},
    {kVoiceCues, K::CheckBox, "Voice Cues", 81, 146, 52, 10},
    {kNoId, K::GroupBox, "Grid Boundaries", 11, 164, 84, 50},
    {kLowerBounds, K::Edit, "", 21, 178, 18, 12},
    {kNoId, K::Label, "Lower Major", 45, 180, 44, 10},
    {kUpperBounds, K::Edit, "", 21, 194, 18, 12},
    {kNoId, K::Label, "Upper Major", 45, 196, 44, 10},
    {kTimeLimitEdit, K::Edit, "", 134, 162, 28, 12},
    {kTimeLimitArrows, K::UpDown, "Spin1", 162, 162, 12, 14},
    {kNoId, K::Label, "Time limit (minutes)", 168, 164, 62, 8},
    {kWaveFiles, K::CheckBox, "Generate Wave Output Files", 135, 180, 106, 10},
    {kSound, K::PushButton, "Sound...", 98, 200, 32, 14},
    // Below the controls that were always there.
    {kCheckCopy, K::CheckBox, "Check m&y copy", 19, 222, 110, 10},
    {kIdOk, K::PushButton, "OK", 133, 220, 50, 14},
    {kIdCancel, K::PushButton, "Cancel", 191, 220, 50, 14},
};

constexpr DialogTemplate kTemplate{"SetGen", "Code Output Configuration", 100, 100, 251, 242,
                                   kControls};

// One radio group: its buttons in order and the setting value each stands for, the values
// being those the setting's key offers.
struct RadioGroup {
    // Only the first count entries are buttons; a group of three fills the last place with 0.
    std::array<int, 4> ids;
    // values[i] is the setting value of button ids[i].
    std::array<std::uint16_t, 4> values;
    int count;
    std::uint16_t fallback;  // the value a setting outside the group is reset to: its built-in
};

// Pairs buttons and values purely by position, so the ids must be passed in the order of the key's
// choices.
RadioGroup radioGroup(std::array<int, 4> ids, int count, SettingField field) {
    const SettingKey& key = settingKeyOf(field);
    // The loop below reads one choice per button, so a shorter list would be read past its end.
    // The check is absent when NDEBUG is defined.
    assert(key.choices.size() == static_cast<std::size_t>(count));
    RadioGroup group{ids, {}, count, static_cast<std::uint16_t>(builtinValue(key))};
    for (int i = 0; i < count; ++i) group.values[i] = static_cast<std::uint16_t>(key.choices[i]);
    return group;
}

// Built during static initialisation, so settingKeyOf must not depend on another source file's
// dynamically initialised objects.
const RadioGroup kFreqGroup =
    radioGroup({kFreq500, kFreq600, kFreq800, kFreq1000}, 4, &SettingsRecord::Freq);
const RadioGroup kSizeGroupButtons =
    radioGroup({kSize1, kSize2, kSize4, kSize5}, 4, &SettingsRecord::WdLen);
// The 0 pads the array; the count of 3 keeps it out of every search.
const RadioGroup kDisplayGroup =
    radioGroup({kBefore, kByWord, kAfter, 0}, 3, &SettingsRecord::TxtMode);

const SettingKey& wpmKey() {
    return settingKeyOf(&SettingsRecord::Wpm);
}
const SettingKey& timeLimitKey() {
    return settingKeyOf(&SettingsRecord::TimeLimit);
}

// The button of the setting's value; a value outside the group is first reset to the fallback.
int chooseButton(const RadioGroup& group, std::uint16_t& setting) {
    for (int i = 0; i < group.count; ++i)
        if (group.values[i] == setting) return group.ids[i];
    setting = group.fallback;
    // Finds the button on this second pass, since the setting now holds the fallback. A Freq of
    // 700 becomes 600 and gives kFreq600. The fallback must be one of the group's values, or this
    // call would repeat without end.
    return chooseButton(group, setting);
}

// The reverse of chooseButton. A choice that is no button of the group gives the fallback, so a
// setting written from here stays within the group.
std::uint16_t valueOf(const RadioGroup& group, int choice) {
    for (int i = 0; i < group.count; ++i)
        if (group.ids[i] == choice) return group.values[i];
    return group.fallback;
}

bool inGroup(const RadioGroup& group, int id) {
    // Searches only the first count entries, so the padding id 0 of kDisplayGroup never matches.
    return std::find(group.ids.begin(), group.ids.begin() + group.count, id) !=
           group.ids.begin() + group.count;
}

bool gridLetter(char c) {
    return offered(settingKeyOf(&SettingsRecord::LonMin), c);  // every grid letter alike
}

// The character at i as the edit's text buffer holds it: NUL past the end.
char at(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

bool validBound(std::string_view text) {
    // A text of one letter is tested as that letter and NUL, so short texts need no length test of
    // their own.
    return text.size() <= 2 && gridLetter(at(text, 0)) && gridLetter(at(text, 1));
}

std::string boundText(char first, char second) {
    // The braces make a text of these two characters; with parentheses the first would be taken as
    // a repeat count.
    return std::string{first, second};
}

}  // namespace

const DialogTemplate& outputOptionsTemplate() {
    return kTemplate;
}

OutputOptionsDialog openOutputOptions(SettingsRecord& settings, bool& recordWav) {
    OutputOptionsDialog d;
    // These three calls may write to the settings, which is why the record is not const here.
    d.freqChoice = chooseButton(kFreqGroup, settings.Freq);
    d.sizeChoice = chooseButton(kSizeGroupButtons, settings.WdLen);
    d.textDisplayChoice = chooseButton(kDisplayGroup, settings.TxtMode);
    d.farnsworth = settings.Farns == 1;
    d.voiceCues = settings.Voice == 1;
    d.waveFiles = false;
    recordWav = false;
    d.wpmText = editText(settings.Wpm);
    // The arrows take their position from the text, so the text must be filled in first.
    d.wpmArrows = makeUpDown(wpmKey().min, wpmKey().max, d.wpmText);
    d.lowerBounds = boundText(settings.LonMin, settings.LatMin);
    d.upperBounds = boundText(settings.LonMax, settings.LatMax);
    // Kept apart from the edits so that confirmOutputOptions can put them back after a refused
    // bound.
    d.openingLower = d.lowerBounds;
    d.openingUpper = d.upperBounds;
    d.timeLimitText = editText(settings.TimeLimit);
    d.timeLimitArrows = makeUpDown(timeLimitKey().min, timeLimitKey().max, d.timeLimitText);
    d.focus = kWpmEdit;
    d.checkCopy = settings.CheckCopy == 1;
    return d;
}

void clickOutputRadio(OutputOptionsDialog& dialog, int id) {
    if (inGroup(kFreqGroup, id)) dialog.freqChoice = id;
    if (inGroup(kSizeGroupButtons, id)) dialog.sizeChoice = id;
    if (inGroup(kDisplayGroup, id)) dialog.textDisplayChoice = id;
}

void clickOutputCheckBox(OutputOptionsDialog& dialog, int id) {
    if (id == kFarnsworth) dialog.farnsworth = !dialog.farnsworth;
    if (id == kVoiceCues) dialog.voiceCues = !dialog.voiceCues;
    if (id == kWaveFiles) dialog.waveFiles = !dialog.waveFiles;
    if (id == kCheckCopy) dialog.checkCopy = !dialog.checkCopy;
}

std::string gridEditText(std::string_view typed) {
    std::string text(typed);
    // Changes a to z only, whatever the locale: "jn" becomes "JN", while digits and other
    // characters stay for validBound to judge.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void wpmEditLostFocus(OutputOptionsDialog& dialog, const SettingsRecord& settings) {
    // Keeps the low 16 bits, as confirmOutputOptions does, so both judge the same number.
    const auto v = static_cast<std::uint16_t>(editNumber(dialog.wpmText));
    if (v == settings.Wpm) return;
    // Both tests use the number read above, so at most one applies: "3" or an empty text, read as
    // 0, becomes "5", and "99" becomes "40".
    if (v < wpmKey().min) dialog.wpmText = editText(wpmKey().min);
    if (v > wpmKey().max) dialog.wpmText = editText(wpmKey().max);
}

DialogEnd confirmOutputOptions(OutputOptionsDialog& dialog, SettingsRecord& settings,
                               bool& recordWav) {
    const auto wpm = static_cast<std::uint16_t>(editNumber(dialog.wpmText));
    // The clamp works in a wider signed type that holds the number and both bounds, and only the
    // result is narrowed. It is needed even though leaving the edit also corrects the number,
    // since that changes the text alone.
    settings.Wpm =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(wpm, wpmKey().min, wpmKey().max));
    // Nothing below undoes these stores, so they remain when the bounds are refused and the user
    // then cancels.
    settings.Freq = valueOf(kFreqGroup, dialog.freqChoice);
    settings.WdLen = valueOf(kSizeGroupButtons, dialog.sizeChoice);
    settings.TxtMode = valueOf(kDisplayGroup, dialog.textDisplayChoice);
    settings.Farns = dialog.farnsworth ? 1 : 0;
    settings.Voice = dialog.voiceCues ? 1 : 0;
    recordWav = dialog.waveFiles;
    settings.CheckCopy = dialog.checkCopy ? 1 : 0;

    // At most five characters of each edit are read; any text longer than two is invalid.
    const std::string_view lower = std::string_view(dialog.lowerBounds).substr(0, 5);
    const std::string_view upper = std::string_view(dialog.upperBounds).substr(0, 5);
    const bool lowerValid = validBound(lower);
    // The letters are compared in pairs, not as whole texts: with lower "AB", upper "BA" fails
    // because its second letter A is below B. An invalid lower text still takes part, so lower
    // "ZZ" makes upper "RR" fail too and both edits are put back.
    const bool upperValid =
        validBound(upper) && at(upper, 0) >= at(lower, 0) && at(upper, 1) >= at(lower, 1);
    if (!lowerValid || !upperValid) {
        if (!lowerValid) dialog.lowerBounds = dialog.openingLower;
        if (!upperValid) dialog.upperBounds = dialog.openingUpper;
        return DialogEnd::StayOpen;
    }
    // Both texts have passed validBound, so each has its two letters to index.
    settings.LonMin = lower[0];
    settings.LatMin = lower[1];
    settings.LonMax = upper[0];
    settings.LatMax = upper[1];
    // The limit is applied before narrowing to 8 bits: 300 gives 20, whereas narrowing first would
    // turn it into 44. An empty text reads as 0, which is within the range.
    settings.TimeLimit = static_cast<std::uint8_t>(std::min<std::uint32_t>(
        editNumber(dialog.timeLimitText), static_cast<std::uint32_t>(timeLimitKey().max)));
    return DialogEnd::Close;
}

}  // namespace tavik

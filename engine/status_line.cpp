// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/status_line.h"

#include <array>

#include "config/practice_modes.h"
#include "synth/code_table.h"
#include "text/selection.h"

namespace tavik {
namespace {

constexpr const char* kWpm = "%1 WPM";
constexpr const char* kFarnsworth = "%1 WPM characters, %2 WPM overall";
constexpr const char* kHz = "%1 Hz";
constexpr const char* kKoch = "Koch %1: %2";
constexpr const char* kNoCharacters = "no characters picked";
constexpr const char* kOneCharacter = "1 character: %1";
constexpr const char* kCharacters = "%1 characters: %2";
constexpr const char* kOneText = "1 text sent";
constexpr const char* kTexts = "%1 texts sent";
constexpr const char* kTimeLeft = "%1:%2 left";
constexpr const char* kTimeLimit = "time limit %1 min";

constexpr const char* kAllTexts[] = {kWpm,          kFarnsworth,   kHz,         kKoch,
                                     kNoCharacters, kOneCharacter, kCharacters, kOneText,
                                     kTexts,        kTimeLeft,     kTimeLimit};

// A character as the screen shows it, "Para" and "AR" by name.
std::string characterName(std::uint8_t codeIndex) {
    if (codeIndex >= kCodeCount) return {};
    std::string name = codeRow(static_cast<std::uint8_t>(CODE_ALPHABET[codeIndex])).displayText;
    const auto first = name.find_first_not_of(' ');
    const auto last = name.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

std::string names(std::span<const std::uint8_t> characters) {
    std::string out;
    for (std::uint8_t c : characters) {
        if (!out.empty()) out += ' ';
        out += characterName(c);
    }
    return out;
}

// The code characters of a list, as a set.
std::array<bool, kCodeCount> setOf(std::span<const std::uint8_t> characters) {
    std::array<bool, kCodeCount> set{};
    for (std::uint8_t c : characters) {
        if (c < kCodeCount) set[c] = true;
    }
    return set;
}

// The characters picked for letter groups: the learning order's first ones when the pick is
// exactly those (named in the order they are learnt), otherwise as picked.
StatusPart pickedCharacters(const SettingsRecord& s, const SelectionList& list) {
    const std::span<const std::uint8_t> selected(list.entries.data(), list.selectedCount);
    const std::span<const std::uint8_t> learning = learningSet(s.LrnNum);
    if (selected.empty()) return {kNoCharacters, false, {}};
    if (setOf(selected) == setOf(learning)) {
        return {kKoch, false, {std::to_string(s.LrnNum), names(learning)}};
    }
    if (selected.size() == 1) return {kOneCharacter, false, {names(selected)}};
    return {kCharacters, false, {std::to_string(selected.size()), names(selected)}};
}

}  // namespace

std::vector<StatusPart> statusParts(const ProgramState& p, std::uint32_t now,
                                    std::optional<std::size_t> resultTexts) {
    const SettingsRecord& s = p.settings;
    std::vector<StatusPart> parts;
    if (const PracticeModeRow* mode = modeRowOf(s.OpMode)) {
        parts.push_back({std::string(mode->caption), true, {}});
    }
    const bool groups = practiceMode(s) == PracticeMode::LetterGroups;
    // A drill draws the letter groups: the status line names the one that runs.
    if (const PracticeModeRow* row = modeRowOf(s); groups && row != nullptr && row->drill != 0) {
        parts.push_back({std::string(row->caption), true, {}});
    }
    // With Farnsworth spacing below the characters' speed, both speeds.
    if (s.Farns != 0 && s.Wpm < s.CharWpm) {
        parts.push_back({kFarnsworth, false, {std::to_string(s.CharWpm), std::to_string(s.Wpm)}});
    } else {
        parts.push_back({kWpm, false, {std::to_string(s.Wpm)}});
    }
    parts.push_back({kHz, false, {std::to_string(tonePitchOf(s))}});
    if (groups) parts.push_back(pickedCharacters(s, p.selection));
    const std::size_t texts = p.flags.stopped && resultTexts ? *resultTexts : p.textsCompleted;
    if (texts == 1) {
        parts.push_back({kOneText, false, {}});
    } else {
        parts.push_back({kTexts, false, {std::to_string(texts)}});
    }
    if (s.TimeLimit > 0) {
        if (!p.flags.stopped && p.device.handleOpen) {
            // Ticks wrap: the distance to the end, read as signed, is negative once it passed.
            const auto left = static_cast<std::int32_t>(p.timeLimit.timeLimitEnd - now);
            const int seconds = left > 0 ? (left + 999) / 1000 : 0;
            std::string secondsText = std::to_string(seconds % 60);
            if (secondsText.size() < 2) secondsText.insert(0, 1, '0');
            parts.push_back({kTimeLeft, false, {std::to_string(seconds / 60), secondsText}});
        } else {
            parts.push_back({kTimeLimit, false, {std::to_string(s.TimeLimit)}});
        }
    }
    return parts;
}

std::string learningSetNames(std::uint16_t lesson) {
    return names(learningSet(lesson));
}

std::span<const char* const> statusTexts() {
    return kAllTexts;
}

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/drill_run.h"

#include <algorithm>
#include <string>

#include "engine/program_state.h"
#include "engine/sound_stages.h"
#include "synth/char_speed.h"

namespace tavik {
namespace {

// The character speed of the settings: with Farnsworth spacing the character speed chosen, or
// at its built-in 15, 15 below 15; else the speed.
std::uint16_t settingsCharacterWpm(const SettingsRecord& s) {
    if (s.Farns == 1 && s.CharWpm != kClassicCharWpm) return s.CharWpm;
    // With Farnsworth spacing and CharWpm at 15, Wpm 10 gives 15 and Wpm 18 gives 18.
    return s.Farns == 1 && s.Wpm < kClassicCharWpm ? kClassicCharWpm : s.Wpm;
}

}  // namespace

std::optional<DrillKind> drillKindOf(const SettingsRecord& s) {
    // The mode is tested first, so a drill still chosen in the settings has no effect in any other
    // mode.
    if (practiceMode(s) != PracticeMode::LetterGroups) return std::nullopt;
    switch (drillChoice(s)) {
        case DrillChoice::Weak:
            return DrillKind::Weak;
        case DrillChoice::Pairs:
            return DrillKind::Pairs;
        case DrillChoice::Recognition:
            return DrillKind::Recognition;
        case DrillChoice::None:
            break;
    }
    return std::nullopt;
}

std::uint32_t drillSeedOf(std::uint32_t programSeed) {
    // Any fixed mixing will do: the drills only need their own, reproducible sequence.
    std::uint32_t x = programSeed ^ 0x9E3779B9u;
    // Each step can be undone (the multiplier is odd), so two different program seeds never give
    // the same drill seed.
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x;
}

void DrillRun::runBegins(ProgramState& p) {
    // Everything of the previous run is cleared first, since the steps below fill in only what
    // these settings ask for.
    drill.reset();
    ladder.reset();
    asked = 0;
    answer = 0;
    revealed = false;
    characterWpm = settingsCharacterWpm(p.settings);
    if (const auto kind = drillKindOf(p.settings)) {
        const std::span<const std::uint8_t> picked(p.selection.entries.data(),
                                                   p.selection.selectedCount);
        std::vector<char> set = charactersOf(picked);
        if (!set.empty()) {
            // The first drill run takes the mixed seed itself, the second that seed plus 1. runs
            // rises only when a drill was made, so STARTs without one do not shift the sequence.
            const std::uint32_t seed = drillSeedOf(static_cast<std::uint32_t>(p.seed)) + runs;
            drill = makeDrill(*kind, std::move(set), model, seed, p.settings.WdLen);
            ++runs;
        }
        if (*kind == DrillKind::Recognition) {
            characterWpm = std::max(characterWpm, kRecognitionCharWpm);
        }
    }
    if (p.settings.Ladder == 1) ladder.emplace(p.settings.Wpm, kLadderLowest, kLadderHighest);
}

bool DrillRun::drawGroup(ProgramState& p) {
    if (!drill) return false;
    const std::string text = drill->nextText();
    setDrillText(p.text, text);
    // A zero here means that no character is asked, and showAnswer and recognitionTyped then do
    // nothing. Clearing answer and revealed with it opens the next question.
    asked = recognition() != nullptr && !text.empty() ? text[0] : '\0';
    answer = 0;
    revealed = false;
    return true;
}

void DrillRun::showAnswer(ProgramState& p) {
    if (recognition() == nullptr || asked == 0) return;
    revealed = true;
    p.flags.showText = true;
}

bool recognitionTyped(DrillRun& run, ProgramState& p, std::string_view typed) {
    // Only the first answer counts: later typing is refused until drawGroup asks the next
    // character.
    if (run.recognition() == nullptr || run.asked == 0 || run.revealed || run.answer != 0) {
        return false;
    }
    for (char c : typed) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        // Lower case is folded because recognitionMark compares the two bytes exactly.
        run.answer = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        run.showAnswer(p);
        return true;
    }
    return false;
}

RecognitionMark recognitionMark(const DrillRun& run) {
    if (run.recognition() == nullptr || !run.revealed) return RecognitionMark::Asking;
    // Shown without an answer means that showAnswer was called from elsewhere than
    // recognitionTyped, which sets the answer first.
    if (run.answer == 0) return RecognitionMark::Missed;
    return run.answer == run.asked ? RecognitionMark::Right : RecognitionMark::Wrong;
}

void drillTextScored(DrillRun& run, const TextResult& text) {
    if (run.drill) run.drill->observe(text);
    if (run.ladder) run.ladder->afterText(text);
}

const RecognitionDrill* DrillRun::recognition() const {
    // The cast gives null for a null pointer as well, so a run without a drill needs no test of
    // its own.
    return dynamic_cast<const RecognitionDrill*>(drill.get());
}

std::optional<SendTiming> DrillRun::timing(const ProgramState& p) const {
    const SettingsRecord& s = p.settings;
    // characterWpm is 0 until a START has set it.
    const bool moves =
        ladder.has_value() || (characterWpm != 0 && characterWpm != settingsCharacterWpm(s));
    if (!moves) return std::nullopt;
    const int overall = ladder ? ladder->effectiveWpm() : int(s.Wpm);
    // A ladder standing at the speed of the settings gets exactly their timing, not one computed
    // anew.
    if (overall == s.Wpm && characterWpm == settingsCharacterWpm(s)) return settingsTimingOf(s);
    // The characters keep their speed; an overall speed above it takes them along.
    const auto wpm = static_cast<std::uint16_t>(overall);
    // With characters at 20 and the ladder at 28 the characters go at 28; with the ladder at 12
    // they stay at 20. A pair the computation refuses falls back to the timing of the settings.
    const auto chars = std::max<std::uint16_t>(characterWpm, wpm);
    const CharSpeedTiming t = computeCharSpeedTiming(wpm, chars);
    return t.error == CharSpeedError::None ? t.timing : settingsTimingOf(s);
}

}  // namespace tavik

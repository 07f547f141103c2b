// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/drill_run.h"

#include <algorithm>

#include "engine/program_state.h"
#include "engine/sound_stages.h"
#include "synth/char_speed.h"

namespace tavik {
namespace {

// The character speed of the settings: with Farnsworth spacing the character speed chosen, or
// at its built-in 15, 15 below 15; else the speed.
std::uint16_t settingsCharacterWpm(const SettingsRecord& s) {
    // A chosen speed of exactly 15 counts as the built-in one and falls through to the next line.
    // With Farnsworth on, CharWpm 20 and Wpm 10 give 20; CharWpm 15 gives 15 at Wpm 10 but 18 at
    // Wpm 18.
    if (s.Farns == 1 && s.CharWpm != kClassicCharWpm) return s.CharWpm;
    return s.Farns == 1 && s.Wpm < kClassicCharWpm ? kClassicCharWpm : s.Wpm;
}

// The timing of the settings alone. A refused pair of speeds never gets to a run (START
// refuses it); plain timing stands in all the same.
SendTiming settingsTiming(const SettingsRecord& s) {
    const CharSpeedTiming t = runTimingOf(s);
    return t.error == CharSpeedError::None ? t.timing : computeSendTiming(s.Wpm, 0);
}

}  // namespace

std::optional<DrillKind> drillKindOf(const SettingsRecord& s) {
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
    // Each step can be undone (xor with a constant, xor with a right shift, multiplication by an
    // odd number modulo 2^32), so two different program seeds never give the same drill seed.
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x;
}

void beginDrillRun(ProgramState& p) {
    DrillRunState& d = p.drills;
    // Everything of the previous run is cleared first, so a START without drill or ladder finds
    // none. The model, seed and run count are kept from run to run.
    d.drill.reset();
    d.ladder.reset();
    d.asked = 0;
    d.answer = 0;
    d.revealed = false;
    d.characterWpm = settingsCharacterWpm(p.settings);
    if (const auto kind = drillKindOf(p.settings)) {
        const std::span<const std::uint8_t> picked(p.selection.entries.data(),
                                                   p.selection.selectedCount);
        std::vector<char> set = charactersOf(picked);
        // With no characters picked no drill is made and the run count stays, so the next drill
        // still gets this seed.
        if (!set.empty()) {
            // The run count shifts the seed: the first drill run uses seed, the second seed + 1,
            // so repeated STARTs do not replay one sequence.
            d.drill = makeDrill(*kind, std::move(set), d.model, d.seed + d.runs, p.settings.WdLen);
            ++d.runs;
        }
        if (*kind == DrillKind::Recognition) {
            // Raises a slow speed and never lowers a fast one: 12 becomes 20, 25 stays 25.
            d.characterWpm = std::max(d.characterWpm, kRecognitionCharWpm);
        }
    }
    if (p.settings.Ladder == 1) d.ladder.emplace(p.settings.Wpm, kLadderLowest, kLadderHighest);
}

bool drawDrillText(ProgramState& p) {
    DrillRunState& d = p.drills;
    if (!d.drill) return false;
    const std::string text = d.drill->nextText();
    setDrillText(p.text, text);
    // Zero means nothing is asked. Other drills and an empty text get it, and recognitionTyped and
    // revealRecognition then do nothing.
    d.asked = recognitionDrillOf(p) != nullptr && !text.empty() ? text[0] : '\0';
    d.answer = 0;
    d.revealed = false;
    return true;
}

void drillTextScored(ProgramState& p, const TextResult& text) {
    if (p.drills.drill) p.drills.drill->observe(text);
    // Only the ladder's own speed moves here; sound already under way keeps its timing until
    // runTiming is read for a following text.
    if (p.drills.ladder) p.drills.ladder->afterText(text);
}

bool recognitionTyped(ProgramState& p, std::string_view typed) {
    DrillRunState& d = p.drills;
    // Only the first answer counts: once one is stored or the character is shown, later typing is
    // ignored.
    if (recognitionDrillOf(p) == nullptr || d.asked == 0 || d.revealed || d.answer != 0) {
        return false;
    }
    for (char c : typed) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        // Letters a to z are folded to capitals before recognitionMark compares them with the
        // character asked. Typing " kx" skips the blank, stores K and drops the x. The answer is
        // stored before the reveal, so the mark does not read as missed.
        d.answer = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        revealRecognition(p);
        return true;
    }
    return false;
}

void revealRecognition(ProgramState& p) {
    if (recognitionDrillOf(p) == nullptr || p.drills.asked == 0) return;
    p.drills.revealed = true;
    p.flags.showText = true;
}

RecognitionMark recognitionMark(const ProgramState& p) {
    const DrillRunState& d = p.drills;
    // The reveal is tested before the answer, or an unanswered character would count as missed
    // while its window is still open.
    if (recognitionDrillOf(p) == nullptr || !d.revealed) return RecognitionMark::Asking;
    if (d.answer == 0) return RecognitionMark::Missed;
    return d.answer == d.asked ? RecognitionMark::Right : RecognitionMark::Wrong;
}

const RecognitionDrill* recognitionDrillOf(const ProgramState& p) {
    // The cast gives null both for no drill and for a drill of another kind, so callers need no
    // separate test.
    return dynamic_cast<const RecognitionDrill*>(p.drills.drill.get());
}

// A ladder counts as moving even while it stands at Wpm: after stepping back to the starting
// speed, the renderer must still be given new timing.
bool runTimingMoves(const ProgramState& p) {
    // characterWpm is 0 until a START has set it.
    return p.drills.ladder.has_value() ||
           (p.drills.characterWpm != 0 &&
            p.drills.characterWpm != settingsCharacterWpm(p.settings));
}

SendTiming runTiming(const ProgramState& p) {
    const SettingsRecord& s = p.settings;
    const int overall = p.drills.ladder ? p.drills.ladder->effectiveWpm() : int(s.Wpm);
    // When neither speed differs from the settings, their own timing is used unchanged.
    if (!runTimingMoves(p) ||
        (overall == s.Wpm && p.drills.characterWpm == settingsCharacterWpm(s))) {
        return settingsTiming(s);
    }
    // The characters keep their speed; an overall speed above it takes them along.
    const auto wpm = static_cast<std::uint16_t>(overall);
    // With characters at 20, a ladder at 10 gives 10 overall with characters at 20; a ladder at 22
    // lifts the characters to 22.
    const auto chars = std::max<std::uint16_t>(p.drills.characterWpm, wpm);
    const CharSpeedTiming t = computeCharSpeedTiming(wpm, chars);
    return t.error == CharSpeedError::None ? t.timing : settingsTiming(s);
}

}  // namespace tavik

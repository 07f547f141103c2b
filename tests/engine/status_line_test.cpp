// SPDX-License-Identifier: GPL-3.0-or-later
// The status line's parts as the program's state gives them, read in English: the mode and the
// drill, the speeds, the tone, the characters practised, the texts and the time.
#include "engine/status_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "synth/code_table.h"
#include "text/selection.h"

namespace tavik {
namespace {

// The parts filled in with their arguments and joined, as an English front end shows them.
std::string english(const std::vector<StatusPart>& parts) {
    std::string line;
    for (const StatusPart& part : parts) {
        // The separator goes before a part only when something already stands on the line, so
        // there is none at either end.
        if (!line.empty()) line += " \u00b7 ";
        std::string text = part.text;
        for (std::size_t i = 0; i < part.args.size(); ++i) {
            // Marks count from 1 and arguments from 0: with the arguments 3 and 5, a text "%1 of
            // %2" becomes "3 of 5".
            const std::string mark = "%" + std::to_string(i + 1);
            const auto at = text.find(mark);
            // Only the first occurrence of a mark is replaced, and an argument without a mark is
            // left out. The work is done on a copy, so the part keeps its marks for the check
            // against statusTexts.
            if (at != std::string::npos) text.replace(at, mark.size(), part.args[i]);
        }
        line += text;
    }
    return line;
}

// The characters of `picked` selected, in that order.
void pick(SelectionList& list, std::string_view picked) {
    // The list arrives filled with lesson 2 by groups(), and selectedCount serves as the write
    // position below, so it has to start again from 0. An empty `picked` leaves it at 0, which is
    // the case with no characters picked.
    list.selectedCount = 0;
    for (char c : picked) {
        const char* at = std::strchr(CODE_ALPHABET, c);
        // Leaves the function before a null pointer is used to compute an index. ASSERT macros
        // return without a value, so pick has to stay void.
        ASSERT_NE(at, nullptr) << c;
        list.entries[list.selectedCount++] = static_cast<std::uint8_t>(at - CODE_ALPHABET);
    }
    list.length = list.selectedCount;
}

// Selects exactly the set of a lesson. The line names the lesson only if settings.LrnNum agrees
// with it, so callers set both.
void pickLesson(SelectionList& list, std::uint16_t lesson) {
    const std::span<const std::uint8_t> order = learningSet(lesson);
    // In another order than the learning order's: the set is what counts.
    std::reverse_copy(order.begin(), order.end(), list.entries.begin());
    // Both counts take the size of the set, as in pick. Lesson 2 is thus stored as M, K, while the
    // line must still read "Koch 2: K M".
    list.selectedCount = list.length = static_cast<std::uint16_t>(order.size());
}

// One state and the line it must give. `set` changes only what differs from the stopped 20 WPM
// lesson 2 run that the test prepares, so each row shows what its line depends on.
struct StatusCase {
    const char* name;
    std::function<void(ProgramState&)> set;
    // The tick, in milliseconds, at which the line is read; it matters only for rows where a run
    // with a time limit is playing.
    std::uint32_t now;
    // The number of texts in a checked result, or nullopt without one. It replaces textsCompleted
    // while stopped: 3 completed and a result of 4 read "4 texts sent". While a run plays, the
    // same numbers read "3 texts sent".
    std::optional<std::size_t> resultTexts;
    const char* line;
};
void PrintTo(const StatusCase& row, std::ostream* os) {
    *os << row.name;
}

// The common starting state. It sets the values that the expected lines spell out, but leaves
// CharWpm and Tone at their defaults, so the rows showing 15 WPM characters or 600 Hz also rely on
// those.
ProgramState groups(std::uint16_t wpm) {
    ProgramState p;
    p.settings.OpMode = 0;
    p.settings.Drill = 0;
    p.settings.Wpm = wpm;
    p.settings.Farns = 0;
    p.settings.Freq = 600;
    p.settings.TimeLimit = 0;
    p.settings.LrnNum = 2;
    // Has to match LrnNum above. Rows that call pick afterwards leave LrnNum at 2, and because the
    // set no longer matches, the line lists the characters instead of a lesson.
    pickLesson(p.selection, 2);
    return p;
}

class StatusLine : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, TellsTheStateInItsParts) {
    const StatusCase& row = GetParam();
    ProgramState p = groups(20);
    // Set before row.set, because running() clears it again for the rows that show a run in
    // progress.
    p.flags.stopped = true;
    row.set(p);
    const std::vector<StatusPart> parts = statusParts(p, row.now, row.resultTexts);
    EXPECT_EQ(english(parts), row.line);
    // Every fixed text is among those the translations are made from.
    const auto known = statusTexts();
    for (const StatusPart& part : parts) {
        // A part flagged as a caption is not looked for among the status texts. The others are
        // compared unfilled, with their marks still in them.
        if (part.caption) continue;
        EXPECT_TRUE(std::any_of(known.begin(), known.end(), [&](const char* k) {
            return part.text == k;
        })) << part.text;
    }
}

// Puts the state into a run with a time limit. timeLimitEnd is the tick at which the limit falls,
// not a duration, so the time left depends on the row's `now`. timeLimitWrapped is left as it was,
// even for the row that crosses the wrap.
void running(ProgramState& p, std::uint32_t timeLimitEnd) {
    p.settings.TimeLimit = 2;
    p.flags.stopped = false;
    p.device.handleOpen = true;
    p.timeLimit.timeLimitEnd = timeLimitEnd;
}

// The time left is the end tick minus now, rounded up to whole seconds. 10001 - 1000 = 9001 ms
// gives 0:10. Across the wrap, 0x800 - 0xfffff000 is 0x1800, or 6144 ms, which gives 0:07. An end
// at 5000 read at 9000 must give 0:00, although the unsigned difference would be more than four
// billion.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLine,
    ::testing::Values(
        StatusCase{"KochLessonWithFarnsworth",
                   [](ProgramState& p) {
                       p.settings.Wpm = 10;
                       p.settings.Farns = 1;
                       p.settings.Freq = 800;
                       p.settings.LrnNum = 12;
                       // Follows the change of LrnNum; otherwise the selection would still hold
                       // the two characters of lesson 2.
                       pickLesson(p.selection, 12);
                   },
                   0, std::nullopt,
                   "Random Letter Groups \u00b7 15 WPM characters, 10 WPM overall \u00b7 800 Hz "
                   "\u00b7 Koch 12: K M R S U A P T L O W I \u00b7 0 texts sent"},
        // The characters go at their own speed, not the classic one.
        StatusCase{"FarnsworthAtAFasterCharacterSpeed",
                   [](ProgramState& p) {
                       p.settings.Wpm = 10;
                       p.settings.Farns = 1;
                       // Above the overall speed of 10, so both speeds are named. The row before
                       // leaves this field alone and gets 15 WPM characters.
                       p.settings.CharWpm = 20;
                   },
                   0, std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM characters, 10 WPM overall \u00b7 600 Hz "
                   "\u00b7 Koch 2: K M \u00b7 0 texts sent"},
        StatusCase{"FarnsworthAtOrAboveTheCharacterSpeedIsPlain",
                   [](ProgramState& p) {
                       // Equal to the default character speed, so there is nothing to stretch and
                       // a single speed is shown although Farns is on.
                       p.settings.Wpm = 15;
                       p.settings.Farns = 1;
                   },
                   0, std::nullopt,
                   "Random Letter Groups \u00b7 15 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 0 "
                   "texts sent"},
        StatusCase{"ATonePitchBeforeTheFrequency", [](ProgramState& p) { p.settings.Tone = 650; },
                   0, std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 650 Hz \u00b7 Koch 2: K M \u00b7 0 "
                   "texts sent"},
        StatusCase{"ADrillOverTheGroups", [](ProgramState& p) { p.settings.Drill = 1; }, 0,
                   std::nullopt,
                   "Random Letter Groups \u00b7 Drill: Weak Characters \u00b7 20 WPM \u00b7 600 Hz "
                   "\u00b7 Koch 2: K M \u00b7 0 texts sent"},
        StatusCase{"AWordFileNamesNoCharactersNorDrill",
                   [](ProgramState& p) {
                       p.settings.OpMode = 2;
                       // The drill stays set and lesson 2 stays selected, yet in this mode neither
                       // may appear in the line.
                       p.settings.Drill = 1;
                   },
                   0, std::nullopt,
                   "Rand Word/Phrase File \u00b7 20 WPM \u00b7 600 Hz \u00b7 0 texts sent"},
        StatusCase{"CharactersPickedByHandInTheirOrder",
                   [](ProgramState& p) { pick(p.selection, "IA"); }, 0, std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 2 characters: I A "
                   "\u00b7 0 texts sent"},
        StatusCase{"OneCharacterPicked", [](ProgramState& p) { pick(p.selection, "K"); }, 0,
                   std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 1 character: K \u00b7 "
                   "0 texts sent"},
        StatusCase{"NoCharactersPicked", [](ProgramState& p) { pick(p.selection, ""); }, 0,
                   std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 no characters picked "
                   "\u00b7 0 texts sent"},
        StatusCase{"OneTextSent", [](ProgramState& p) { p.textsCompleted = 1; }, 0, std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 1 "
                   "text sent"},
        // A text cut short by STOP was heard: the result counts it.
        StatusCase{"AfterACheckedRunItsResultsTexts", [](ProgramState& p) { p.textsCompleted = 3; },
                   0, std::size_t{4},
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 4 "
                   "texts sent"},
        StatusCase{"WhileARunPlaysTheTextsSentWhole",
                   [](ProgramState& p) {
                       p.textsCompleted = 3;
                       // 125000 - 4000 = 121000 ms, or 121 s, which is shown as 2:01.
                       running(p, 125000);
                   },
                   4000, std::size_t{4},
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 3 "
                   "texts sent \u00b7 2:01 left"},
        StatusCase{"TheTimeLimitWhileStopped", [](ProgramState& p) { p.settings.TimeLimit = 2; }, 0,
                   std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 0 "
                   "texts sent \u00b7 time limit 2 min"},
        // The last part of a second counts as a second; the seconds have two digits.
        StatusCase{"TheTimeLeftRoundsUp", [](ProgramState& p) { running(p, 10001); }, 1000,
                   std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 0 "
                   "texts sent \u00b7 0:10 left"},
        StatusCase{"TheTimeLeftAcrossTheTickCountersWrap",
                   [](ProgramState& p) { running(p, 0x00000800); }, 0xfffff000, std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 0 "
                   "texts sent \u00b7 0:07 left"},
        StatusCase{"TheTimeLeftOncePassedIsNone", [](ProgramState& p) { running(p, 5000); }, 9000,
                   std::nullopt,
                   "Random Letter Groups \u00b7 20 WPM \u00b7 600 Hz \u00b7 Koch 2: K M \u00b7 0 "
                   "texts sent \u00b7 0:00 left"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the names directly in learning order, apart from the status line and from the reversed
// order in which pickLesson stores the entries. A larger set begins with the smaller one: K M
// opens K M R S U.
TEST(StatusLine, NamesTheLearningSetInItsOrder) {
    EXPECT_EQ(learningSetNames(2), "K M");
    EXPECT_EQ(learningSetNames(5), "K M R S U");
}

}  // namespace
}  // namespace tavik

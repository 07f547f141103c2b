// SPDX-License-Identifier: GPL-3.0-or-later
// Drills and the speed ladder in whole runs on the simulated device: which texts a drill sends,
// what stays untouched without one, and the speed the ladder gives the next text.
#include <map>
#include <string>
#include <vector>

#include "engine/logic_fixture.h"
#include "engine/sound_stages.h"
#include "playback/voice_bank.h"
#include "session/drill_run.h"
#include "synth/char_speed.h"

namespace tavik::testing {
namespace {

// A program with the session's drill and ladder hung on it, as a practice session hangs them.
class DrillLogicTest : public LogicTest {
  protected:
    void create(std::uint32_t seed = 1, std::uint32_t startTick = 0) {
        LogicTest::create(seed, startTick);
        p.hooks = &drills;
    }
    tavik::DrillRun drills;
};

// The characters of every text as they are queued, by text.
struct TextsSink : RecordingSink {
    std::map<std::uint32_t, std::string> texts;
    void append(const std::uint8_t*, std::uint32_t, const SentBuffer& what) override {
        if (what.kind == SentKind::Character) texts[what.text] += static_cast<char>(what.ch);
    }
};

::testing::AssertionResult sameTiming(const SendTiming& a, const SendTiming& b) {
    if (a.dit == b.dit && a.extraGap == b.extraGap && a.wordSpace == b.wordSpace &&
        a.pause == b.pause)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "dit " << a.dit << " vs " << b.dit << ", extra gap " << a.extraGap << " vs "
           << b.extraGap << ", word space " << a.wordSpace << " vs " << b.wordSpace;
}

// A text of the given characters scored with `errors` of them substituted.
TextResult scored(const std::string& sent, int errors) {
    TextResult t;
    t.sent = sent;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const bool wrong = static_cast<int>(i) < errors;
        t.characters.push_back({sent[i], wrong ? Outcome::Substituted : Outcome::Correct,
                                wrong ? 'E' : sent[i], i, 0.3});
    }
    t.substituted = errors;
    t.correct = static_cast<int>(sent.size()) - errors;
    return t;
}

LearnerModel modelWeakIn(char weak, char strong) {
    LearnerModel m;
    for (int i = 0; i < 40; ++i) {
        m.record(weak, i % 2 == 0 ? Outcome::Substituted : Outcome::Correct, 'R', 0.5);
        m.record(strong, Outcome::Correct, strong, 0.3);
    }
    return m;
}

struct DrillCase {
    const char* name;
    std::uint16_t drill;
    DrillKind kind;
    std::uint16_t wdLen;
};

void PrintTo(const DrillCase& c, std::ostream* os) {
    *os << c.name;
}

class DrillRun : public DrillLogicTest, public ::testing::WithParamInterface<DrillCase> {};

TEST_P(DrillRun, SendsTheDrillsOwnTextsAndLeavesTheModesGeneratorAlone) {
    const DrillCase& c = GetParam();
    create(/*seed=*/11);
    p.settings.OpMode = 0;
    p.settings.Voice = 0;
    p.settings.Drill = c.drill;
    p.settings.WdLen = c.wdLen;
    drills.model = modelWeakIn('K', 'M');
    p.textLimit = 6;
    TextsSink sink;
    p.sinks.push_back(&sink);
    const std::span<const std::uint8_t> picked(p.selection.entries.data(),
                                               p.selection.selectedCount);

    startStop(p, shell);
    ASSERT_FALSE(p.flags.stopped);
    runToEnd();

    // The same drill made apart, from the same model and the drills' seed of this program.
    auto drill =
        makeDrill(c.kind, charactersOf(picked), modelWeakIn('K', 'M'), drillSeedOf(11), c.wdLen);
    ASSERT_EQ(sink.texts.size(), 6u);
    for (const auto& [index, text] : sink.texts) {
        EXPECT_EQ(text, drill->nextText() + " ") << "text " << index;
    }
    // The letter groups' generator was never drawn from.
    RandomState fresh;
    seedRandom(fresh, 11);
    EXPECT_EQ(nextRandom(p.random), nextRandom(fresh));
}

INSTANTIATE_TEST_SUITE_P(Drills, DrillRun,
                         ::testing::Values(DrillCase{"WeakCharacters", 1, DrillKind::Weak, 4},
                                           DrillCase{"ConfusedPairs", 2, DrillKind::Pairs, 5},
                                           DrillCase{"InstantRecognition", 3,
                                                     DrillKind::Recognition, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UntouchedCase {
    const char* name;
    std::uint16_t mode;
    std::uint16_t drill;
    std::int32_t ladder;
};

void PrintTo(const UntouchedCase& c, std::ostream* os) {
    *os << c.name;
}

class UntouchedRun : public DrillLogicTest, public ::testing::WithParamInterface<UntouchedCase> {};

// A drill only draws letter groups, and a ladder that no checked text has moved keeps the
// speed: the run is the one the settings make without them, sample for sample.
TEST_P(UntouchedRun, SoundsAsWithoutTheDrillSettings) {
    const UntouchedCase& c = GetParam();
    create(/*seed=*/5);
    p.settings.OpMode = c.mode;
    p.settings.Voice = 0;
    p.settings.Drill = c.drill;
    p.settings.Ladder = c.ladder;
    p.textLimit = 4;
    SettingsRecord settings = p.settings;
    startStop(p, shell);
    runToEnd();
    EXPECT_EQ(device->played(), expectedGroups(5, 4, settings, p.selection, nullptr).samples);
}

INSTANTIATE_TEST_SUITE_P(Settings, UntouchedRun,
                         ::testing::Values(UntouchedCase{"NoDrill", 0, 0, 0},
                                           UntouchedCase{"DrillWithGridSquares", 1, 1, 0},
                                           UntouchedCase{"DrillValueUnknown", 0, 9, 0},
                                           UntouchedCase{"LadderNeverMoved", 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LadderCase {
    const char* name;
    std::uint16_t wpm;
    std::int32_t farns;
    std::uint16_t charWpm;  // the character speed chosen for Farnsworth spacing
    int clean;              // texts scored clean
    int errors;             // then texts scored with an error
    std::uint16_t expectedWpm;
    std::uint16_t expectedCharWpm;
};

void PrintTo(const LadderCase& c, std::ostream* os) {
    *os << c.name;
}

class Ladder : public DrillLogicTest, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(Ladder, TheNextTextTakesTheLaddersSpeedAndTheCharactersKeepTheirs) {
    const LadderCase& c = GetParam();
    create(/*seed=*/3);
    p.settings.OpMode = 0;
    p.settings.Voice = 0;
    p.settings.Wpm = c.wpm;
    p.settings.Farns = c.farns;
    p.settings.CharWpm = c.charWpm;
    p.settings.Ladder = 1;
    p.textLimit = 3;
    startStop(p, shell);
    // While the first text plays, the checked texts come in.
    while (p.renderer.timing.dit == 0 && step()) {
    }
    for (int i = 0; i < c.clean; ++i) drillTextScored(drills, scored("KMRS", 0));
    for (int i = 0; i < c.errors; ++i) drillTextScored(drills, scored("KMRS", 1));
    const SendTiming first = p.renderer.timing;
    const bool chosenCharSpeed = c.farns == 1 && c.charWpm != kClassicCharWpm;
    EXPECT_TRUE(sameTiming(first, chosenCharSpeed ? computeCharSpeedTiming(c.wpm, c.charWpm).timing
                                                  : computeSendTiming(c.wpm, c.farns)))
        << "the text playing keeps its speed";
    while (p.textsCompleted < 1 && step()) {
    }
    ASSERT_EQ(p.textsCompleted, 1u);
    const CharSpeedTiming expected = computeCharSpeedTiming(c.expectedWpm, c.expectedCharWpm);
    ASSERT_EQ(expected.error, CharSpeedError::None);
    EXPECT_TRUE(sameTiming(p.renderer.timing, expected.timing));
    runToEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Ladder,
    ::testing::Values(
        // A clean text of four: +0.2; four of them, 20.8 rounded to 21; the characters go along
        // at plain speed.
        LadderCase{"FourCleanTextsAddOne", 20, 0, 15, 4, 0, 21, 21},
        // One error in four (75 %): -0.3 a text; ten of them, 17; the characters stay at 20.
        LadderCase{"TenTextsWithAnErrorTakeThree", 20, 0, 15, 0, 10, 17, 20},
        // Farnsworth at 10: characters at 15 stay there while the overall speed falls.
        LadderCase{"FarnsworthCharactersStay", 10, 1, 15, 0, 7, 8, 15},
        // A character speed chosen for Farnsworth spacing is the one kept.
        LadderCase{"FarnsworthChosenCharacterSpeedStays", 10, 1, 25, 0, 7, 8, 25},
        // Without Farnsworth spacing the chosen character speed plays no part.
        LadderCase{"ChosenCharacterSpeedNeedsFarnsworth", 20, 0, 25, 0, 14, 16, 20},
        // The floor of the speeds offered.
        LadderCase{"NeverBelowFive", 6, 0, 15, 0, 3, 5, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrillLogicTest, InstantRecognitionSendsSingleCharactersFastWithTheSpeedsGaps) {
    create(/*seed=*/2);
    p.settings.OpMode = 0;
    p.settings.Voice = 0;
    p.settings.Wpm = 13;
    p.settings.Farns = 1;
    p.settings.Drill = static_cast<std::uint16_t>(DrillChoice::Recognition);
    p.textLimit = 5;
    TextsSink sink;
    p.sinks.push_back(&sink);
    startStop(p, shell);
    while (p.renderer.timing.dit == 0 && step()) {
    }
    EXPECT_TRUE(
        sameTiming(p.renderer.timing, computeCharSpeedTiming(13, kRecognitionCharWpm).timing));
    runToEnd();
    for (const auto& [index, text] : sink.texts) EXPECT_EQ(text.size(), 2u) << text;
}

// What each text of a run queues, in order: c a character (or the closing space), p the pause,
// v a clip of the voice.
struct KindsSink : RecordingSink {
    std::map<std::uint32_t, std::string> texts;
    void append(const std::uint8_t*, std::uint32_t, const SentBuffer& what) override {
        static constexpr char kLetters[] = {'c', 'p', 'v'};
        texts[what.text] += kLetters[static_cast<int>(what.kind)];
    }
};

struct VoiceOrderCase {
    const char* name;
    DrillChoice drill;
    std::uint16_t groupLength;
    std::string each;  // what every text queues
};

void PrintTo(const VoiceOrderCase& row, std::ostream* os) {
    *os << row.name;
}

// A run of letter groups with a voice file and the voice on, with a drill (or none).
class VoiceRun : public DrillLogicTest {
  protected:
    void startWithVoice(DrillChoice drill, std::uint16_t groupLength) {
        writeFile(dir / "voice.iwv", [&] {
            auto bytes =
                encodeVoiceFile(std::vector<std::vector<std::uint8_t>>(kVoiceClipsUsed, {1, 2, 3}));
            return std::string(bytes.begin(), bytes.end());
        }());
        create(/*seed=*/3);
        p.settings.OpMode = 0;
        p.settings.Voice = 1;
        p.settings.WdLen = groupLength;
        p.settings.Drill = static_cast<std::uint16_t>(drill);
    }
};

class VoiceOrder : public VoiceRun, public ::testing::WithParamInterface<VoiceOrderCase> {};

// The voice names a group right after it was heard, but in instant recognition only after the
// pause in which the learner answers, so it never gives the answer away.
TEST_P(VoiceOrder, TheVoiceComesWhereTheDrillWantsIt) {
    const VoiceOrderCase& c = GetParam();
    startWithVoice(c.drill, c.groupLength);
    p.textLimit = 4;
    KindsSink sink;
    p.sinks.push_back(&sink);
    startStop(p, shell);
    runToEnd();
    ASSERT_EQ(sink.texts.size(), 4u);
    for (const auto& [index, kinds] : sink.texts) EXPECT_EQ(kinds, c.each) << index;
}

INSTANTIATE_TEST_SUITE_P(
    Drills, VoiceOrder,
    ::testing::Values(VoiceOrderCase{"GroupsNamedAtOnce", DrillChoice::None, 2, "cccvv"},
                      VoiceOrderCase{"WeakGroupsNamedAtOnce", DrillChoice::Weak, 2, "cccvv"},
                      VoiceOrderCase{"RecognitionNamedAfterTheAnswerThenAPause",
                                     DrillChoice::Recognition, 2, "ccpvp"}),
    [](const auto& info) { return std::string(info.param.name); });

// STOP while the learner answers: the voice does not name the character any more.
TEST_F(VoiceRun, StopDuringTheAnswerPauseQueuesNoClip) {
    startWithVoice(DrillChoice::Recognition, 4);
    KindsSink sink;
    p.sinks.push_back(&sink);
    startStop(p, shell);
    for (int bound = 1000; !p.group.answerPause && bound > 0 && step(); --bound) {
    }
    ASSERT_TRUE(p.group.answerPause);
    stopPractice(p, shell);
    drain();
    EXPECT_EQ(sink.texts[0], "ccp");
    EXPECT_FALSE(p.device.handleOpen);
}

// Instant recognition without the voice: each character, its closing space, the pause in which
// the learner answers and the pause before the next. The character is shown only at the answer
// or at the end of the answer pause, and marked at once.
TEST_F(DrillLogicTest, InstantRecognitionShowsTheCharacterOnlyAtTheAnswerOrTheEndOfTheWindow) {
    create(/*seed=*/5);
    p.settings.OpMode = 0;
    p.settings.Voice = 0;
    p.settings.Drill = static_cast<std::uint16_t>(DrillChoice::Recognition);
    p.textLimit = 4;
    KindsSink kinds;
    p.sinks.push_back(&kinds);
    startStop(p, shell);
    auto until = [&](auto what) {
        for (int bound = 10000; !what() && bound > 0 && step(); --bound) {
        }
        return what();
    };
    struct Row {
        const char* what;
        char typed;    // typed while the character sounds (0: during the answer pause)
        bool answer;   // an answer comes at all
        bool ofAsked;  // the answer is the character asked
        RecognitionMark mark;
    };
    const std::vector<Row> rows = {
        {"no answer: shown at the end of the window", 0, false, false, RecognitionMark::Missed},
        {"right in the window: shown at once", 0, true, true, RecognitionMark::Right},
        {"wrong in the window: shown at once", 0, true, false, RecognitionMark::Wrong},
        {"right while it sounds: shown at once", 1, true, true, RecognitionMark::Right},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(until([&] { return drills.asked != 0 && !drills.revealed; }));
        const char asked = drills.asked;
        const std::string answer(1, row.ofAsked ? asked : (asked == 'K' ? 'M' : 'K'));
        if (row.typed != 0) {
            EXPECT_TRUE(recognitionTyped(drills, p, " " + answer));
            EXPECT_TRUE(p.flags.showText);
        }
        ASSERT_TRUE(until([&] { return p.group.answerPause; }));
        EXPECT_EQ(p.flags.showText, row.typed != 0) << "not shown before the answer";
        EXPECT_EQ(recognitionMark(drills), row.typed != 0 ? row.mark : RecognitionMark::Asking);
        if (row.typed == 0 && row.answer) {
            EXPECT_TRUE(recognitionTyped(drills, p, answer));
            EXPECT_TRUE(p.flags.showText);
            EXPECT_EQ(recognitionMark(drills), row.mark);
        }
        if (row.answer) {
            EXPECT_FALSE(recognitionTyped(drills, p, "E")) << "one answer per character";
        }
        ASSERT_TRUE(until([&] { return p.group.nextPause; }));
        EXPECT_TRUE(p.flags.showText) << "shown through the pause before the next";
        EXPECT_EQ(recognitionMark(drills), row.mark);
    }
    runToEnd();
    ASSERT_EQ(kinds.texts.size(), 4u);
    for (const auto& [index, k] : kinds.texts) EXPECT_EQ(k, "ccpp") << index;
}

TEST_F(DrillLogicTest, ScoredTextsTeachTheDrillOfTheRun) {
    create(/*seed=*/4);
    p.settings.OpMode = 0;
    p.settings.Drill = static_cast<std::uint16_t>(DrillChoice::Weak);
    p.textLimit = 1;
    startStop(p, shell);
    ASSERT_NE(drills.drill, nullptr);
    const double before = drills.drill->model().evidence('K').errorEstimate();
    drillTextScored(drills, scored("KKKK", 4));
    EXPECT_GT(drills.drill->model().evidence('K').errorEstimate(), before);
    runToEnd();
}

}  // namespace
}  // namespace tavik::testing

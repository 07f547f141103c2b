// SPDX-License-Identifier: GPL-3.0-or-later
// The sound stages as the program chooses them from the settings: the timing of a run, the
// path each item takes, START refusing a character speed slower than the text, and how the
// sound of a run ends on the speaker and in the recording.
#include "engine/sound_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/audio_device.h"
#include "logic_fixture.h"

namespace tavik::testing {
namespace {

struct TimingCase {
    const char* name;
    std::int32_t farns;
    std::uint16_t wpm;
    std::uint16_t charWpm;
    bool refused;
    std::uint16_t dit;      // samples at 8000 per second
    std::uint16_t charGap;  // dit + extraGap: the silence between two characters
};
void PrintTo(const TimingCase& row, std::ostream* os) {
    *os << row.name;
}

class SoundTiming : public ::testing::TestWithParam<TimingCase> {};

// Dits of 1.2 s / WPM; with Farnsworth spacing the gap between characters is three spacing
// units, (60 s / wpm - 31 dits) / 19 each.
TEST_P(SoundTiming, CharactersAtTheirSpeedGapsStretchedToTheOverallSpeed) {
    const TimingCase& row = GetParam();
    SettingsRecord s;
    s.Farns = row.farns;
    s.Wpm = row.wpm;
    s.CharWpm = row.charWpm;
    const CharSpeedTiming t = runTimingOf(s);
    if (row.refused) {
        EXPECT_EQ(t.error, CharSpeedError::CharsSlowerThanText);
        return;
    }
    ASSERT_EQ(t.error, CharSpeedError::None);
    EXPECT_EQ(t.timing.dit, row.dit);
    EXPECT_EQ(t.timing.dit + t.timing.extraGap, row.charGap);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundTiming,
    ::testing::Values(
        // The built-in character speed is the classic Farnsworth timing: 15 WPM characters
        // below 15, plain timing from 15 up.
        TimingCase{"ClassicFarnsworthAt10", 1, 10, 15, false, 640, 3 * ((48000 - 31 * 640) / 19)},
        TimingCase{"ClassicPlainAt20", 1, 20, 15, false, 480, 3 * 480},
        TimingCase{"NoFarnsworthIgnoresTheCharacterSpeed", 0, 12, 30, false, 800, 3 * 800},
        TimingCase{"NoFarnsworthNeverRefuses", 0, 20, 10, false, 480, 3 * 480},
        TimingCase{"CharactersAt25Of12", 1, 12, 25, false, 384, 3 * ((40000 - 31 * 384) / 19)},
        TimingCase{"CharactersAt60Of40", 1, 40, 60, false, 160, 3 * ((12000 - 31 * 160) / 19)},
        TimingCase{"EqualSpeedsArePlain", 1, 20, 20, false, 480, 3 * 480},
        TimingCase{"SlowerCharactersRefused", 1, 20, 10, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundChoice, OnlyTheBuiltInSoundKeepsTheClassicRendererAndUnknownValuesCountAsBuiltIn) {
    struct Row {
        const char* name;
        void (*change)(SettingsRecord&);
        bool classic;
        std::uint16_t pitch;
    };
    const std::vector<Row> rows = {
        {"built-in", [](SettingsRecord&) {}, true, 600},
        {"free tone", [](SettingsRecord& s) { s.Tone = 750; }, true, 750},
        {"tone below the range follows Freq",
         [](SettingsRecord& s) {
             s.Tone = 150;
             s.Freq = 800;
         },
         true, 800},
        {"character speed", [](SettingsRecord& s) { s.CharWpm = 30; }, true, 600},
        {"cosine keying", [](SettingsRecord& s) { s.Keying = 1; }, false, 600},
        {"unknown keying is hard", [](SettingsRecord& s) { s.Keying = 9; }, true, 600},
        {"high quality", [](SettingsRecord& s) { s.Quality = 1; }, false, 600},
        {"noise", [](SettingsRecord& s) { s.Noise = 1; }, false, 600},
        {"fading", [](SettingsRecord& s) { s.Qsb = 3; }, false, 600},
        {"unknown fading is off", [](SettingsRecord& s) { s.Qsb = 4; }, true, 600},
        {"static", [](SettingsRecord& s) { s.Qrn = 2; }, false, 600},
        {"other stations", [](SettingsRecord& s) { s.Qrm = 1; }, false, 600},
        {"bandwidth alone hears no band", [](SettingsRecord& s) { s.Bandwidth = 250; }, true, 600},
        {"level control alone hears no band", [](SettingsRecord& s) { s.Agc = 0; }, true, 600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsRecord s;
        row.change(s);
        EXPECT_EQ(classicSound(s), row.classic);
        EXPECT_EQ(tonePitchOf(s), row.pitch);
    }
}

TEST(SoundStagesRun, ShapedKeyingFollowsATimingChangedBetweenTexts) {
    // E is a dit, the dit after it and the gap after the character.
    auto lengthOfE = [](const SendTiming& t) { return 2u * t.dit + t.extraGap; };
    for (const std::uint8_t quality : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(quality);
        ProgramState p;
        p.settings.Keying = 1;
        p.settings.Quality = quality;
        p.settings.Farns = 0;
        p.device.format = soundFormatOf(p.settings);
        DeviceBuffer buffer;
        buffer.wide.resize(deviceBufferBytes(p.device.format));
        beginRunSound(p);
        const std::uint32_t bytes =
            p.device.format.bytesPerSample() * (p.device.format.rate / 8000);
        EXPECT_EQ(renderCharacterItem(p, 'E', buffer), lengthOfE(p.renderer.timing) * bytes);
        // The speed moves on (as a speed ladder moves it) before the next text.
        p.renderer.timing = computeSendTiming(30, 0);
        EXPECT_EQ(renderCharacterItem(p, 'E', buffer), lengthOfE(computeSendTiming(30, 0)) * bytes);
        EXPECT_EQ(renderPauseItem(p, buffer), 16000u * bytes);
    }
}

// Samples of the device's format (8 bits about 127, or 16 bits little-endian) as -1..1.
std::vector<float> levelsOf(std::span<const std::uint8_t> bytes, const AudioFormat& format) {
    std::vector<float> x;
    if (format.bits == 8) {
        for (const std::uint8_t b : bytes) x.push_back((b - 127.0F) / 127.0F);
        return x;
    }
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        x.push_back(static_cast<float>(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8)) /
                    32767.0F);
    }
    return x;
}

float largestStep(std::span<const float> x) {
    float step = 0.0F;
    for (std::size_t n = 1; n < x.size(); ++n) step = std::max(step, std::fabs(x[n] - x[n - 1]));
    return step;
}

double powerOf(std::span<const float> x) {
    double sum = 0.0;
    for (const float v : x) sum += static_cast<double>(v) * v;
    return sum / static_cast<double>(x.size());
}

// The last `fade` samples of a sound fall to silence without a step: from the sample before
// them on no step is larger than the largest of the half second before (the band's own noise
// and tone), the sound falls away (its last quarter far below the level before the fade), and
// the last sample is silence.
void expectFadesOut(const std::vector<float>& x, std::size_t fade, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GT(x.size(), 13 * fade);
    const std::span<const float> all(x);
    const std::span<const float> before = all.subspan(x.size() - 26 * fade, 25 * fade);
    const std::span<const float> tail = all.last(fade + 1);
    EXPECT_LE(largestStep(tail), largestStep(before));
    EXPECT_LT(powerOf(tail.last(fade / 4)), powerOf(before.last(fade)) / 20);
    EXPECT_EQ(x.back(), 0.0F);
}

// How a run ends: STOP mid-text, the run's own end after its last text, or the window closed
// mid-text (the queued sound plays out).
enum class RunEnd { Stop, Natural, WindowClosed };

struct EndCase {
    const char* name;
    std::uint8_t quality;
    bool band;
    RunEnd end;
};
void PrintTo(const EndCase& row, std::ostream* os) {
    *os << row.name;
}

class RunSoundEnd : public LogicTest, public ::testing::WithParamInterface<EndCase> {};

// With band conditions the sound of a run ends with the band's fade: at STOP the speaker's
// from where it had got to and the recording's after what it holds; at the run's end and when
// the window closes both the same, after the last sound. Without them it ends as ever: at STOP
// the speaker at once where it was, the recording after the buffers queued; at the end both
// after the last pause.
TEST_P(RunSoundEnd, WithBandConditionsTheSoundFadesToSilenceOnTheSpeakerAndInTheRecording) {
    const EndCase& c = GetParam();
    create(/*seed=*/3);
    p.settings.Voice = 0;
    p.settings.Keying = 1;
    p.settings.Quality = c.quality;
    p.settings.Noise = c.band ? 1 : 0;
    p.settings.Snr = 20;
    p.flags.recordWav = true;
    p.textLimit = 2;
    startStop(p, shell);
    ASSERT_FALSE(p.flags.stopped);
    const AudioFormat format = p.device.format;
    std::uint64_t heard = 0;
    if (c.end != RunEnd::Natural) {
        drain();  // Open: the first two characters are queued
        // The first character and half of the second have been heard: mid-buffer.
        heard = device->advanceSamples(p.device.bufferA->header.length +
                                       p.device.bufferB->header.length / 2);
        drain();
        if (c.end == RunEnd::Stop) {
            startStop(p, shell);
        } else {
            EXPECT_FALSE(requestClose(p, shell));
        }
        EXPECT_TRUE(p.flags.stopped);
    }
    runToEnd();
    ASSERT_FALSE(p.device.handleOpen);
    EXPECT_EQ(device->calls().fadeOut, c.band && c.end == RunEnd::Stop ? 1 : 0);
    EXPECT_EQ(shell.closes, c.end == RunEnd::WindowClosed ? 1 : 0);

    const std::vector<std::uint8_t> file = readBytes(dir / "wavfiles" / "tavik001.wav");
    ASSERT_GT(file.size(), kWavHeaderSize);
    const std::span<const std::uint8_t> recorded = std::span(file).subspan(kWavHeaderSize);
    const std::vector<float> speaker = levelsOf(device->played(), format);
    const std::vector<float> recording = levelsOf(recorded, format);
    const std::size_t fade = format.rate / 50;  // 20 ms
    if (c.band) {
        expectFadesOut(speaker, fade, "speaker");
        expectFadesOut(recording, fade, "recording");
    }
    if (c.end == RunEnd::Stop) {
        // The speaker stops within the fade; the recording holds more (what was queued).
        EXPECT_EQ(device->played().size(),
                  heard + (c.band ? std::uint64_t{fade} * format.bytesPerSample() : 0));
        EXPECT_GT(recording.size(), speaker.size());
    } else {
        EXPECT_EQ(std::vector<std::uint8_t>(recorded.begin(), recorded.end()), device->played());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunSoundEnd,
                         ::testing::Values(EndCase{"ClassicBandStop", 0, true, RunEnd::Stop},
                                           EndCase{"ClassicBandEnd", 0, true, RunEnd::Natural},
                                           EndCase{"HighBandStop", 1, true, RunEnd::Stop},
                                           EndCase{"HighBandEnd", 1, true, RunEnd::Natural},
                                           EndCase{"HighBandWindowClosed", 1, true,
                                                   RunEnd::WindowClosed},
                                           EndCase{"ClassicPlainStop", 0, false, RunEnd::Stop},
                                           EndCase{"HighPlainEnd", 1, false, RunEnd::Natural}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogicTest, StartRefusesACharacterSpeedSlowerThanTheTextAndOpensNothing) {
    create();
    p.settings.Farns = 1;
    p.settings.Wpm = 25;
    p.settings.CharWpm = 20;
    startStop(p, shell);
    EXPECT_TRUE(p.flags.stopped);
    EXPECT_EQ(device->calls().open, 0);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_NE(shell.messages[0].text.find("cannot be slower than the overall speed"),
              std::string::npos);
}

}  // namespace
}  // namespace tavik::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The Sound dialog's logic: what it shows of the settings, what the presets set, what OK stores
// and what it refuses.
#include "dialogs/sound_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using namespace sounddlg;

// A nonzero Tone decides what is shown: with Tone 730 the dialog opens on Other even though Freq
// holds 1000, which has a radio button of its own.
TEST(SoundDialog, OpensOnTheSettingsAndAFreeToneAsOther) {
    SettingsRecord s;
    SoundDialog d = openSoundDialog(s);
    EXPECT_EQ(d.keyingChoice, kHard);
    EXPECT_EQ(d.toneChoice, kTone600);
    EXPECT_EQ(d.rampText, "5");
    EXPECT_EQ(d.charWpmText, "15");
    EXPECT_EQ(d.bandwidthText, "500");
    EXPECT_FALSE(d.noise);
    EXPECT_TRUE(d.agc);

    s.Tone = 730;
    s.Keying = 2;
    s.Qsb = 3;
    s.Qrn = 1;
    s.Freq = 1000;
    d = openSoundDialog(s);
    EXPECT_EQ(d.toneChoice, kToneOther);
    EXPECT_EQ(d.toneText, "730");
    EXPECT_EQ(d.keyingChoice, kBlackman);
    EXPECT_EQ(d.qsbChoice, kQsbFlutter);
    EXPECT_EQ(d.qrnChoice, kQrnLight);
}

// Each preset turns on noise and AGC and sets keying 1; the rows hold the values in which they
// differ.
TEST(SoundDialog, ThePresetsSetTheBandAndLeaveToneSpeedAndQuality) {
    struct Row {
        int preset;
        int snr;
        int qsb;
        int qrn;
        int qrm;
    };
    const std::vector<Row> rows = {{kGoodBand, 20, 0, 0, 0},
                                   {kWeakSignal, 0, 1, 0, 0},
                                   {kPileUp, 10, 0, 0, 3},
                                   {kSummerStatic, 6, 2, 2, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        SettingsRecord s;
        // Tone, speeds and quality are set before opening, so a preset that reset one of them
        // would be caught. The text speed of 20 stays below the character speed of 25, which keeps
        // OK from refusing the pair.
        s.Tone = 700;
        s.CharWpm = 25;
        s.Wpm = 20;
        s.Quality = 1;
        SoundDialog d = openSoundDialog(s);
        clickSoundControl(d, row.preset);
        // The click changes only the dialog; the settings get the values here. An empty string
        // means that OK accepted them, and without that the checks below would be reading the old
        // settings.
        ASSERT_EQ(confirmSoundDialog(d, s), "");
        EXPECT_EQ(s.Keying, 1);
        EXPECT_EQ(s.Noise, 1);
        EXPECT_EQ(s.Snr, row.snr);
        EXPECT_EQ(s.Qsb, row.qsb);
        EXPECT_EQ(s.Qrn, row.qrn);
        EXPECT_EQ(s.Qrm, row.qrm);
        EXPECT_EQ(s.Agc, 1);
        EXPECT_EQ(s.Tone, 700);
        EXPECT_EQ(s.CharWpm, 25);
        EXPECT_EQ(s.Quality, 1);
    }
}

// A tone with a radio button goes into Freq and sets Tone to 0. Another tone goes into Tone and
// leaves Freq as it was, here 600.
TEST(SoundDialog, OkStoresTheToneAsFreqWhenItIsOneOfTheFourAndBesideFreqOtherwise) {
    struct Row {
        const char* name;
        std::function<void(SoundDialog&)> choose;
        std::uint16_t freq;
        std::uint16_t tone;
    };
    const std::vector<Row> rows = {
        {"a radio button", [](SoundDialog& d) { clickSoundControl(d, kTone800); }, 800, 0},
        {"other",
         [](SoundDialog& d) {
             clickSoundControl(d, kToneOther);
             d.toneText = "725";
         },
         600, 725},
        {"other of the four",
         [](SoundDialog& d) {
             // The number decides, not the button: 1000 typed under Other is stored as if its
             // radio button had been chosen.
             clickSoundControl(d, kToneOther);
             d.toneText = "1000";
         },
         1000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsRecord s;
        // Starting from a nonzero Tone shows that OK really clears it in the rows that expect 0.
        s.Tone = 450;
        SoundDialog d = openSoundDialog(s);
        row.choose(d);
        ASSERT_EQ(confirmSoundDialog(d, s), "");
        EXPECT_EQ(s.Freq, row.freq);
        EXPECT_EQ(s.Tone, row.tone);
    }
}

TEST(SoundDialog, OkRefusesWhatCannotBeSentAndStoresNothing) {
    // The change that makes one value unacceptable, and a part of the message that must name it.
    struct Row {
        const char* name;
        std::function<void(SoundDialog&)> change;
        const char* says;
    };
    const std::vector<Row> rows = {
        {"edge of 11 ms", [](SoundDialog& d) { d.rampText = "11"; }, "edge time"},
        {"edge of nothing", [](SoundDialog& d) { d.rampText = ""; }, "edge time"},
        {"character speed 61", [](SoundDialog& d) { d.charWpmText = "61"; }, "character speed"},
        {"characters slower than the text", [](SoundDialog& d) { d.charWpmText = "18"; },
         "cannot be slower"},
        {"tone of 150",
         [](SoundDialog& d) {
             clickSoundControl(d, kToneOther);
             d.toneText = "150";
         },
         "tone"},
        {"ratio of -11 dB", [](SoundDialog& d) { d.snrText = "-11"; }, "signal-to-noise"},
        {"bandwidth of 700", [](SoundDialog& d) { d.bandwidthText = "700"; }, "bandwidth"},
        {"four stations", [](SoundDialog& d) { d.qrmText = "4"; }, "other stations"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsRecord s;
        // With Farnsworth timing on and text at 20, a character speed of 18 is too slow. The other
        // rows, apart from the one with 61, keep the default 15, which is accepted with this text
        // speed, so they are refused for their own value.
        s.Farns = 1;
        s.Wpm = 20;
        const SettingsRecord before = s;
        SoundDialog d = openSoundDialog(s);
        // A valid change from the default hard keying goes along with the bad one, so the
        // comparison with before also shows that OK does not store the good part of a refused
        // dialog.
        clickSoundControl(d, kCosine);
        row.change(d);
        const std::string said = confirmSoundDialog(d, s);
        EXPECT_NE(said.find(row.says), std::string::npos) << said;
        EXPECT_EQ(s, before);
    }
    // At the classic 15 the specified Farnsworth timing stands: faster text is plain.
    SettingsRecord s;
    s.Farns = 1;
    s.Wpm = 20;
    // 15 is below the text speed of 20 just as the refused 18 was, yet OK accepts it.
    EXPECT_EQ(confirmSoundDialog(openSoundDialog(s), s), "");
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Sound dialog, opened from the Output options dialog: how the code is keyed (edges, the
// character speed, any tone), the output quality and the band conditions, with presets.
// Nothing reaches the settings before OK.
#include <string>
#include <string_view>

#include "config/settings_record.h"
#include "dialogs/dialog_template.h"

namespace tavik {

namespace sounddlg {
inline constexpr int kHard = 4001;
inline constexpr int kCosine = 4002;
inline constexpr int kBlackman = 4003;
inline constexpr int kRampEdit = 4004;
inline constexpr int kCharWpmEdit = 4005;
inline constexpr int kTone500 = 4010;
inline constexpr int kTone600 = 4011;
inline constexpr int kTone800 = 4012;
inline constexpr int kTone1000 = 4013;
inline constexpr int kToneOther = 4014;
inline constexpr int kToneEdit = 4015;
inline constexpr int kHighQuality = 4020;
inline constexpr int kNoise = 4021;
inline constexpr int kSnrEdit = 4022;
inline constexpr int kBandwidthEdit = 4030;
inline constexpr int kQsbOff = 4040;
inline constexpr int kQsbSlow = 4041;
inline constexpr int kQsbFast = 4042;
inline constexpr int kQsbFlutter = 4043;
inline constexpr int kQrnOff = 4050;
inline constexpr int kQrnLight = 4051;
inline constexpr int kQrnHeavy = 4052;
inline constexpr int kQrmEdit = 4060;
inline constexpr int kAgc = 4061;
inline constexpr int kGoodBand = 4070;
inline constexpr int kWeakSignal = 4071;
inline constexpr int kPileUp = 4072;
inline constexpr int kSummerStatic = 4073;
}  // namespace sounddlg

const DialogTemplate& soundTemplate();

struct SoundDialog {
    int keyingChoice = sounddlg::kHard;
    std::string rampText;
    std::string charWpmText;
    int toneChoice = sounddlg::kTone600;
    std::string toneText;  // the "other" tone
    bool high = false;
    bool noise = false;
    std::string snrText;
    std::string bandwidthText;
    int qsbChoice = sounddlg::kQsbOff;
    int qrnChoice = sounddlg::kQrnOff;
    std::string qrmText;
    bool agc = true;
};

SoundDialog openSoundDialog(const SettingsRecord& settings);

// A radio button becomes its group's choice, a check box toggles, a preset sets the band
// conditions and the keying it stands for (the tone, speed and quality stay).
void clickSoundControl(SoundDialog& dialog, int id);

// OK: the numbers are checked (edge 1 to 10 ms, character speed 5 to 60, tone 200 to 2000,
// signal-to-noise -10 to 40 dB, bandwidth 250, 500, 1000 or 2400 Hz, other stations 0 to
// 3; with Farnsworth spacing a character
// speed other than 15 must not be slower than the speed). Empty: stored, the dialog closes.
// Otherwise the sentence for the learner; nothing is stored.
std::string confirmSoundDialog(const SoundDialog& dialog, SettingsRecord& settings);

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Output options dialog ("SetGen", "Code Output Configuration"): speed, tone, group size,
// long text display, Farnsworth spacing, voice cues, WAV recording, grid bounds and the time
// limit. Nothing reaches the settings before OK, except the values that opening resets.
#include <string>
#include <string_view>

#include "config/settings_record.h"
#include "dialogs/dialog_template.h"
#include "dialogs/number_edit.h"

namespace tavik {

namespace setgen {
inline constexpr int kFreq500 = 3009;
inline constexpr int kFreq600 = 3010;
inline constexpr int kFreq800 = 3011;
inline constexpr int kFreq1000 = 3012;
inline constexpr int kSpeedGroup = 3014;
inline constexpr int kToneGroup = 3013;
inline constexpr int kFarnsworth = 3027;
inline constexpr int kVoiceCues = 3028;
inline constexpr int kSizeGroup = 3029;
inline constexpr int kSize1 = 3030;
inline constexpr int kSize2 = 3031;
inline constexpr int kSize4 = 3032;
inline constexpr int kSize5 = 3033;
inline constexpr int kBefore = 3039;
inline constexpr int kByWord = 3040;
inline constexpr int kAfter = 3041;
inline constexpr int kLowerBounds = 3043;
inline constexpr int kUpperBounds = 3045;
inline constexpr int kWaveFiles = 3046;
inline constexpr int kTimeLimitEdit = 3051;
inline constexpr int kTimeLimitArrows = 3052;
inline constexpr int kWpmEdit = 3053;
inline constexpr int kWpmArrows = 3054;
// Checking the learner's copy.
inline constexpr int kCheckCopy = 3060;
inline constexpr int kSound = 3061;  // opens the Sound dialog
}  // namespace setgen

inline constexpr std::string_view kGridBoundsWarning =
    "Grid Boundaries must be two letters\n  in the range AA to RR\n\nUpper Grid letters must "
    "not be less than\nthe corresponding Lower Grid letters.\n";

const DialogTemplate& outputOptionsTemplate();

// The dialog's controls while it is open.
struct OutputOptionsDialog {
    std::string wpmText;  // 3053
    UpDown wpmArrows;     // 3054, 5..40
    int freqChoice = setgen::kFreq600;
    int sizeChoice = setgen::kSize4;
    int textDisplayChoice = setgen::kByWord;
    bool farnsworth = false;
    bool voiceCues = false;
    bool waveFiles = false;
    std::string lowerBounds;  // LonMin, LatMin
    std::string upperBounds;  // LonMax, LatMax
    std::string timeLimitText;
    UpDown timeLimitArrows;    // 0..20
    std::string openingLower;  // the bound texts put in at opening
    std::string openingUpper;
    int focus = setgen::kWpmEdit;
    bool checkCopy = false;  // 3060
};

// Opening: a Freq, WdLen or TxtMode outside the offered values is reset in the settings at
// once (600, 4, 1), and recording is turned off, even if the dialog is then cancelled.
OutputOptionsDialog openOutputOptions(SettingsRecord& settings, bool& recordWav);

// A click on a radio button of one of the three groups makes it its group's choice.
void clickOutputRadio(OutputOptionsDialog& dialog, int id);
// A check box click (3027, 3028, 3046, 3060) toggles it.
void clickOutputCheckBox(OutputOptionsDialog& dialog, int id);

// Typing into the grid bound edits turns letters into capitals.
std::string gridEditText(std::string_view typed);

// Leaving the WPM edit pulls a changed number into 5..40; only the edit changes.
void wpmEditLostFocus(OutputOptionsDialog& dialog, const SettingsRecord& settings);

enum class DialogEnd { Close, StayOpen };

// OK stores speed, tone, size, display, Farnsworth, voice cues, recording and copy checking
// first, then checks
// the grid bounds. Invalid bounds: the faulty edits get their opening texts back, nothing more
// is stored, and StayOpen asks the caller to show kGridBoundsWarning. A WPM number outside
// 5..40 still in the edit is stored pulled into that range, so the speed is never 0.
DialogEnd confirmOutputOptions(OutputOptionsDialog& dialog, SettingsRecord& settings,
                               bool& recordWav);

}  // namespace tavik

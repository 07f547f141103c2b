// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/sound_dialog.h"

#include <array>
#include <charconv>
#include <optional>

#include "synth/char_speed.h"

namespace tavik {
namespace {

using namespace sounddlg;
using K = ControlKind;

// Holds the layout of the sound dialog and converts between a SettingsRecord and the texts and
// button ids of a SoundDialog. openSoundDialog only reads the settings, clickSoundControl changes
// only the dialog, and confirmSoundDialog checks the texts, then either writes the whole record in
// one assignment or leaves it untouched. The Choice tables link button ids to stored values: idOf
// goes from value to button and valueOf goes back. Presets fill in several controls at once, but
// nothing is stored until confirmation.
constexpr ControlTemplate kControls[] = {
    {kNoId, K::GroupBox, "Keying", 8, 6, 150, 44},
    {kHard, K::RadioButton, "&Hard", 16, 18, 34, 10},
    {kCosine, K::RadioButton, "&Raised cosine", 52, 18, 62, 10},
    {kBlackman, K::RadioButton, "&Blackman", 116, 18, 40, 10},
    {kRampEdit, K::Edit, "", 16, 32, 24, 12},
    {kNoId, K::Label, "&Edge time, ms (1 to 10)", 44, 34, 100, 8},
    {kCharWpmEdit, K::Edit, "", 166, 14, 24, 12},
    {kNoId, K::Label, "Character s&peed, WPM", 194, 16, 96, 8},
    {kNoId, K::Label, "(5 to 60, with Farnsworth)", 194, 26, 96, 8},
    {kHighQuality, K::CheckBox, "High &quality (48 kHz, 16 bits)", 166, 38, 124, 10},
    {kNoId, K::GroupBox, "Tone, Hz", 8, 54, 282, 26},
    {kTone500, K::RadioButton, "500", 16, 64, 28, 10},
    {kTone600, K::RadioButton, "600", 50, 64, 28, 10},
    {kTone800, K::RadioButton, "800", 84, 64, 28, 10},
    {kTone1000, K::RadioButton, "1000", 118, 64, 32, 10},
    {kToneOther, K::RadioButton, "O&ther", 156, 64, 32, 10},
    {kToneEdit, K::Edit, "", 192, 63, 30, 12},
    {kNoId, K::Label, "(&200 to 2000)", 226, 65, 60, 8},
    {kNoId, K::GroupBox, "Band conditions", 8, 84, 282, 118},
    {kNoise, K::CheckBox, "&Noise", 16, 96, 40, 10},
    {kSnrEdit, K::Edit, "", 60, 95, 24, 12},
    {kNoId, K::Label, "&Signal to noise, dB (-10 to 40)", 88, 97, 120, 8},
    {kBandwidthEdit, K::Edit, "", 16, 110, 30, 12},
    {kNoId, K::Label, "Recei&ver bandwidth, Hz (250, 500, 1000 or 2400)", 50, 112, 200, 8},
    {kNoId, K::Label, "Fading:", 16, 128, 40, 8},
    {kQsbOff, K::RadioButton, "Stea&dy", 60, 127, 48, 10},
    {kQsbSlow, K::RadioButton, "Slo&w", 112, 127, 48, 10},
    {kQsbFast, K::RadioButton, "&Fast", 164, 127, 48, 10},
    {kQsbFlutter, K::RadioButton, "F&lutter", 216, 127, 56, 10},
    {kNoId, K::Label, "Static:", 16, 144, 40, 8},
    {kQrnOff, K::RadioButton, "Q&uiet", 60, 143, 48, 10},
    {kQrnLight, K::RadioButton, "L&ight", 112, 143, 48, 10},
    {kQrnHeavy, K::RadioButton, "He&avy", 164, 143, 48, 10},
    {kQrmEdit, K::Edit, "", 16, 158, 18, 12},
    {kNoId, K::Label, "Other stations (0 to &3)", 38, 160, 90, 8},
    {kAgc, K::CheckBox, "Level control (A&GC)", 140, 159, 90, 10},
    {kGoodBand, K::PushButton, "Good band", 16, 180, 60, 14},
    {kWeakSignal, K::PushButton, "Weak signal", 82, 180, 60, 14},
    {kPileUp, K::PushButton, "Contest pile-up", 148, 180, 66, 14},
    {kSummerStatic, K::PushButton, "Summer static", 220, 180, 64, 14},
    {kIdOk, K::PushButton, "OK", 180, 208, 50, 14},
    {kIdCancel, K::PushButton, "Cancel", 238, 208, 50, 14},
};

constexpr DialogTemplate kTemplate{"Sound",  "Sound and Band Conditions", 110, 90, 298, 228,
                                   kControls};

// One radio button and the number stored in the settings when it is chosen.
struct Choice {
    int id;
    std::int32_t value;
};
constexpr std::array<Choice, 3> kKeyings{{{kHard, 0}, {kCosine, 1}, {kBlackman, 2}}};
// kToneOther is left out on purpose of lookup: it has no fixed value, so the code handles it
// separately.
constexpr std::array<Choice, 4> kTones{
    {{kTone500, 500}, {kTone600, 600}, {kTone800, 800}, {kTone1000, 1000}}};
constexpr std::array<Choice, 4> kFadings{
    {{kQsbOff, 0}, {kQsbSlow, 1}, {kQsbFast, 2}, {kQsbFlutter, 3}}};
constexpr std::array<Choice, 3> kStatics{{{kQrnOff, 0}, {kQrnLight, 1}, {kQrnHeavy, 2}}};

template <std::size_t N>
int idOf(const std::array<Choice, N>& group, std::int32_t value, int fallback) {
    for (const Choice& c : group) {
        if (c.value == value) return c.id;
    }
    // A stored value that no button stands for shows as the fallback button. The setting itself
    // changes only if the dialog is confirmed.
    return fallback;
}

template <std::size_t N>
std::optional<std::int32_t> valueOf(const std::array<Choice, N>& group, int id) {
    for (const Choice& c : group) {
        if (c.id == id) return c.value;
    }
    // The empty result also tells choose that the id belongs to another group.
    return std::nullopt;
}

// Returns whether the id is a button of this group; if not, the choice is left alone, so the
// caller can try the groups in turn.
template <std::size_t N>
bool choose(const std::array<Choice, N>& group, int id, int& choice) {
    if (!valueOf(group, id)) return false;
    choice = id;
    return true;
}

// A whole number in the text (a sign allowed, blanks around it), within low..high.
std::optional<int> numberIn(std::string_view text, int low, int high) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so a plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up: "12a" stops early and is refused, as are an empty text, a
    // number too large for int and one outside low..high. For the signal-to-noise edit " -5 "
    // gives -5.
    if (error != std::errc{} || end != text.data() + text.size() || v < low || v > high) {
        return std::nullopt;
    }
    return v;
}

// The settings one preset button fills in. The keying, qsb and qrn members hold ids of radio
// buttons, not stored values, while snr, bandwidth and qrm are the numbers written into the edits.
struct Preset {
    int id;
    int keying;
    int snr;
    // Must be one of the four bandwidths confirmSoundDialog accepts, or the preset would fill in a
    // text that OK refuses.
    int bandwidth;
    int qsb;
    int qrn;
    int qrm;
};
// Clean keying in each; a band that is open and quiet, a weak signal fading slowly in noise,
// three stations calling around a contest's run, and summer static with fast fading.
constexpr std::array<Preset, 4> kPresets{{
    {kGoodBand, kCosine, 20, 500, kQsbOff, kQrnOff, 0},
    {kWeakSignal, kCosine, 0, 500, kQsbSlow, kQrnOff, 0},
    {kPileUp, kCosine, 10, 1000, kQsbOff, kQrnOff, 3},
    {kSummerStatic, kCosine, 6, 500, kQsbFast, kQrnHeavy, 1},
}};

}  // namespace

const DialogTemplate& soundTemplate() {
    return kTemplate;
}

SoundDialog openSoundDialog(const SettingsRecord& s) {
    SoundDialog d;
    d.keyingChoice = idOf(kKeyings, s.Keying, kHard);
    d.rampText = std::to_string(s.RampMs);
    d.charWpmText = std::to_string(s.CharWpm);
    // A Tone within this range takes precedence over Freq and is shown under "Other"; with any
    // other value, such as the 0 stored for a fixed tone, Freq picks the button.
    const bool freeTone = s.Tone >= 200 && s.Tone <= 2000;
    d.toneChoice = freeTone ? kToneOther : idOf(kTones, s.Freq, kTone600);
    d.toneText = freeTone ? std::to_string(s.Tone) : std::string();
    d.high = s.Quality == 1;
    d.noise = s.Noise == 1;
    d.snrText = std::to_string(s.Snr);
    d.bandwidthText = std::to_string(s.Bandwidth);
    d.qsbChoice = idOf(kFadings, s.Qsb, kQsbOff);
    d.qrnChoice = idOf(kStatics, s.Qrn, kQrnOff);
    d.qrmText = std::to_string(s.Qrm);
    // Any value but 0 counts as on here, while Quality and Noise must be exactly 1.
    d.agc = s.Agc != 0;
    return d;
}

void clickSoundControl(SoundDialog& d, int id) {
    // The search stops at the first group that has the id, so one click changes one group at most.
    if (choose(kKeyings, id, d.keyingChoice) || choose(kTones, id, d.toneChoice) ||
        choose(kFadings, id, d.qsbChoice) || choose(kStatics, id, d.qrnChoice)) {
        return;
    }
    switch (id) {
        case kToneOther:
            d.toneChoice = kToneOther;
            return;
        case kHighQuality:
            d.high = !d.high;
            return;
        case kNoise:
            d.noise = !d.noise;
            return;
        case kAgc:
            d.agc = !d.agc;
            return;
        default:
            break;
    }
    // Reached only by ids that are no radio button or check box; an id that matches no preset
    // changes nothing.
    for (const Preset& p : kPresets) {
        if (p.id != id) continue;
        d.keyingChoice = p.keying;
        // Presets turn noise and level control on whatever their state was. The tone, edge time,
        // character speed and quality keep what the user set.
        d.noise = true;
        d.snrText = std::to_string(p.snr);
        d.bandwidthText = std::to_string(p.bandwidth);
        d.qsbChoice = p.qsb;
        d.qrnChoice = p.qrn;
        d.qrmText = std::to_string(p.qrm);
        d.agc = true;
    }
}

// Returns the message for the first entry that fails, in the order checked, or an empty text once
// everything is stored.
std::string confirmSoundDialog(const SoundDialog& d, SettingsRecord& settings) {
    const std::optional<int> ramp = numberIn(d.rampText, 1, 10);
    if (!ramp) return "The edge time must be 1 to 10 ms.";
    const std::optional<int> charWpm = numberIn(d.charWpmText, kMinCharWpm, kMaxCharWpm);
    if (!charWpm) return "The character speed must be 5 to 60 words per minute.";
    // Applies only with Farnsworth on, and compares with the speed already in the settings: at a
    // Wpm of 20, a character speed of 18 is refused, 20 or 25 passes, and 15 passes whatever Wpm
    // is.
    if (settings.Farns != 0 && *charWpm != 15 && *charWpm < settings.Wpm) {
        return std::string(charSpeedMessage(CharSpeedError::CharsSlowerThanText));
    }
    // Stays empty when one of the four fixed tones is chosen, so whatever is left in the tone edit
    // is neither checked nor used.
    std::optional<int> tone;
    if (d.toneChoice == kToneOther) {
        tone = numberIn(d.toneText, 200, 2000);
        if (!tone) return "The tone must be 200 to 2000 Hz.";
    }
    const std::optional<int> snr = numberIn(d.snrText, -10, 40);
    if (!snr) return "The signal-to-noise ratio must be -10 to 40 dB.";
    const std::optional<int> bandwidth = numberIn(d.bandwidthText, 250, 2400);
    // The range alone is not enough: 300 lies within it but is not one of the four bandwidths.
    if (!bandwidth ||
        (*bandwidth != 250 && *bandwidth != 500 && *bandwidth != 1000 && *bandwidth != 2400)) {
        return "The receiver bandwidth must be 250, 500, 1000 or 2400 Hz.";
    }
    const std::optional<int> qrm = numberIn(d.qrmText, 0, 3);
    if (!qrm) return "There can be 0 to 3 other stations.";

    // Changes are gathered in a copy, which also carries over the fields this dialog does not
    // show.
    SettingsRecord s = settings;
    // The choice must be a button of its group, since an empty result must not be dereferenced.
    // idOf, choose and the presets put in only such ids; the same holds for fading and static
    // below.
    s.Keying = static_cast<std::uint8_t>(*valueOf(kKeyings, d.keyingChoice));
    s.RampMs = static_cast<std::uint8_t>(*ramp);
    s.CharWpm = static_cast<std::uint16_t>(*charWpm);
    // A tone of the four is Freq's; any other stands beside Freq, which keeps its value.
    const std::int32_t pitch = tone ? *tone : *valueOf(kTones, d.toneChoice);
    // Tests whether the pitch is one of the four: idOf gives 0 for any other, and no tone button
    // may have the id 0. Typing 600 under "Other" stores Freq 600 and Tone 0, so the next opening
    // shows the 600 button; 700 is stored in Tone.
    if (valueOf(kTones, idOf(kTones, pitch, 0))) {
        s.Freq = static_cast<std::uint16_t>(pitch);
        s.Tone = 0;
    } else {
        s.Tone = static_cast<std::uint16_t>(pitch);
    }
    s.Quality = d.high ? 1 : 0;
    s.Noise = d.noise ? 1 : 0;
    s.Snr = *snr;
    // The narrowing casts here lose nothing, since numberIn has already limited each number to a
    // small range.
    s.Bandwidth = static_cast<std::uint16_t>(*bandwidth);
    s.Qsb = static_cast<std::uint8_t>(*valueOf(kFadings, d.qsbChoice));
    s.Qrn = static_cast<std::uint8_t>(*valueOf(kStatics, d.qrnChoice));
    s.Qrm = static_cast<std::uint8_t>(*qrm);
    s.Agc = d.agc ? 1 : 0;
    settings = s;
    return {};
}

}  // namespace tavik

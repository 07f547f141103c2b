// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user settings, named as their keys in the configuration file. A plain record:
// every layer reads the fields it needs when it needs them; only the configuration file, the
// dialogs, START and the voice loader write them.
#include <cstdint>

namespace tavik {

struct SettingsRecord {
    std::uint16_t OpMode = 0;   // the practice mode: a row of config/practice_modes.h
    std::uint16_t TxtMode = 1;  // long text display: 0 before, 1 by word, 2 after
    std::uint16_t Wpm = 13;     // words per minute
    std::uint16_t Freq = 600;   // tone in Hz
    std::uint16_t WdLen = 4;    // characters per letter group
    std::int32_t Farns = 1;     // Farnsworth spacing
    std::int32_t Voice = 1;     // voice cues; on only when exactly 1
    char LonMin = 'C';
    char LonMax = 'D';
    char LatMin = 'M';
    char LatMax = 'N';
    std::int32_t EmphLast = 1;   // extra weight on the newest learning character
    std::uint16_t LrnNum = 2;    // characters taken from the learning order, 2..43
    std::uint8_t TimeLimit = 0;  // minutes, 0 = no limit

    // Drills (section [Tavik]).
    std::uint16_t Drill = 0;  // letter groups from the drills: 0 none, 1 weak characters,
                              // 2 confused pairs, 3 instant recognition
    std::int32_t Ladder = 0;  // the speed ladder: the speed follows the checked copy
    // Checking the learner's copy.
    std::uint16_t CheckCopy = 0;  // 1: what the learner types is checked against what is sent
    // The sound stages, in [Tavik]. At these built-in values the classic renderer plays alone.
    std::uint8_t Keying = 0;        // element edges: 0 hard, 1 raised cosine, 2 Blackman-Harris
    std::uint8_t RampMs = 5;        // the full rise of a shaped edge, ms
    std::uint16_t CharWpm = 15;     // the characters' speed with Farnsworth spacing
    std::uint16_t Tone = 0;         // a tone of any pitch in Hz; 0: the Freq setting
    std::uint8_t Quality = 0;       // 0 classic (8000 Hz, 8 bits), 1 high (48000 Hz, 16 bits)
    std::int32_t Noise = 0;         // band noise at the signal-to-noise ratio Snr
    std::int32_t Snr = 10;          // dB, the key-down tone over the noise in 500 Hz
    std::uint16_t Bandwidth = 500;  // the receiver's filter, Hz
    std::uint8_t Qsb = 0;           // fading: 0 off, 1 slow, 2 fast, 3 flutter
    std::uint8_t Qrn = 0;           // static: 0 off, 1 light, 2 heavy
    std::uint8_t Qrm = 0;           // other stations, 0 to 3
    std::int32_t Agc = 1;           // the receiver's level control

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

// The practice modes that the program treats apart, as OpMode stores them (every mode is a row
// of config/practice_modes.h). A stored value of no row is no mode.
enum class PracticeMode : std::uint16_t {
    LetterGroups = 0,
    GridSquares = 1,
    WordFile = 2,
    QsoFile = 3
};
// When a line of a text file is shown, as TxtMode stores it.
enum class TextDisplay : std::uint16_t { Before = 0, ByWord = 1, After = 2 };

inline PracticeMode practiceMode(const SettingsRecord& s) {
    return static_cast<PracticeMode>(s.OpMode);
}
// The drills, as Drill stores them. A drill draws the letter groups of mode 0.
enum class DrillChoice : std::uint16_t { None = 0, Weak = 1, Pairs = 2, Recognition = 3 };
inline DrillChoice drillChoice(const SettingsRecord& s) {
    return s.Drill <= 3 ? static_cast<DrillChoice>(s.Drill) : DrillChoice::None;
}
inline TextDisplay textDisplay(const SettingsRecord& s) {
    return static_cast<TextDisplay>(s.TxtMode);
}
// The modes by their rows, with their text sources and sequencers: config/practice_modes.h.

}  // namespace tavik

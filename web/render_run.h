// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole run rendered as fast as the machine can, on the simulated device: the same run that
// `tavik-cli --config FILE --seed S --texts N --show -o out.wav` makes, for scripts and tests.
#include <cstdint>
#include <string>
#include <vector>

#include "playback/audio_output.h"

namespace tavik {

struct RenderRequest {
    std::string iniText;      // the settings, as tavik.ini holds them
    std::uint32_t seed = 0;   // the program's random seed
    std::uint32_t texts = 0;  // the run ends after this many texts (0: at its time limit)
    std::string textFile;     // the word or QSO file of modes 2 and 3
    std::string programDir;   // where words/, qsos/ and voice.iwv are
    std::string workDir;      // a folder of its own for the settings and the history
};

struct RenderedRun {
    std::vector<std::uint8_t> samples;  // every buffer queued, in the device's format
    AudioFormat format = kClassicFormat;
    std::vector<std::string> shown;     // each text shown, as --show prints them
    std::vector<std::string> messages;  // the message boxes of the run
    bool started = false;               // START began a run
};

RenderedRun renderRun(const RenderRequest& request);

}  // namespace tavik

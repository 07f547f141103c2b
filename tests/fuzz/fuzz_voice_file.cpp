// SPDX-License-Identifier: GPL-3.0-or-later
// The voice file loader on arbitrary bytes: it either refuses the file with a message and turns
// voice cues off, or every clip it then hands out lies inside the sample block and fits a buffer.
#include "fuzz_support.h"
#include "playback/voice_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavik;
    const std::string& path = fuzz::writeInput(data, size);
    VoiceBank bank;
    const VoiceLoad load = readVoiceBank(bank, path);
    fuzz::require(bank.loaded == load.ok());
    if (bank.loaded) {
        static SampleBuffer buffer;
        for (int ch = 33; ch <= 95; ++ch) {
            copyVoiceClip(bank, static_cast<std::uint8_t>(ch), buffer);
            fuzz::require(buffer.fill <= kSampleBufferSize);
        }
    }
    freeVoiceBank(bank);
    fuzz::require(!bank.loaded && bank.samples.empty());
    return 0;
}

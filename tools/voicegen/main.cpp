// SPDX-License-Identifier: GPL-3.0-or-later
// voicegen: speaks the name of every character with espeak-ng and writes the voice cue file.
#include <espeak-ng/speak_lib.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "playback/voice_bank.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#include "tools/voicegen/voice_clip.h"

namespace {

// espeak-ng hands over the samples of one utterance piece by piece; the utterance's own
// sample store travels in the event's user data.
int collectSamples(short* samples, int count, espeak_EVENT* events) {
    // The first event is read on every call, including the last one, which espeak-ng makes with
    // null samples to mark the end of the synthesis.
    auto* store = static_cast<std::vector<float>*>(events->user_data);
    if (samples != nullptr && store != nullptr) {
        // Dividing by 32768 maps -32768 to exactly -1.0 and keeps 32767 just below 1.0.
        for (int i = 0; i < count; ++i) store->push_back(samples[i] / 32768.0f);
    }
    // Zero tells espeak-ng to go on; any other value would stop the utterance.
    return 0;
}

// The address of samples travels as user data to collectSamples, which appends to it, so the old
// content is cleared first. Waiting in espeak_Synchronize ensures the vector is complete, and no
// longer written to, on return.
bool speak(const std::string& text, std::vector<float>& samples) {
    samples.clear();
    const espeak_ERROR error = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_AUTO, nullptr, &samples);
    return error == EE_OK && espeak_Synchronize() == EE_OK;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the voice cue file: the spoken name of every character."};
    std::string voice = "en-us";
    int speed = 150;
    bool phonetic = false;
    std::string output = "voice.iwv";
    app.add_option("--voice", voice, "espeak-ng voice")->capture_default_str();
    app.add_option("--speed", speed, "speaking rate in words per minute")
        ->check(CLI::Range(80, 450))
        ->capture_default_str();
    app.add_flag("--phonetic", phonetic, "letters as the phonetic alphabet (Alfa, Bravo, ...)");
    app.add_option("-o,--output", output, "file to write")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // Synchronous output plays nothing and hands the samples to the callback. The return value is
    // the sample rate in Hz, needed later for resampling, or negative on failure.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0) {
        std::cerr << "voicegen: espeak-ng could not start (is espeak-ng-data installed?)\n";
        return 1;
    }
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        std::cerr << "voicegen: espeak-ng has no voice \"" << voice << "\"\n";
        return 1;
    }
    espeak_SetParameter(espeakRATE, speed, 0);
    espeak_SetSynthCallback(collectSamples);

    std::vector<std::vector<std::uint8_t>> clips;
    std::vector<float> speech;
    // A clip's position in clips is its code index, so a failed name ends the run instead of being
    // skipped, which would shift all later clips.
    for (int index = 0; index < tavik::kCodeCount; ++index) {
        const std::string name = tavik::spokenName(index, phonetic);
        if (!speak(name, speech)) {
            std::cerr << "voicegen: espeak-ng failed to speak \"" << name << "\"\n";
            return 1;
        }
        std::vector<std::uint8_t> clip = tavik::makeVoiceClip(speech, rate);
        // The chain gives an empty clip when there is no sound or when resampling fails.
        if (clip.empty()) {
            std::cerr << "voicegen: \"" << name << "\" came out silent\n";
            return 1;
        }
        // A clip of exactly kSampleBufferSize is refused too. One byte is one sample, so 12000
        // bytes are reported as 1.5 s.
        if (clip.size() >= tavik::kSampleBufferSize) {
            std::cerr << "voicegen: \"" << name << "\" lasts " << clip.size() / 8000.0
                      << " s, more than one sample buffer holds; raise --speed\n";
            return 1;
        }
        clips.push_back(std::move(clip));
    }
    espeak_Terminate();

    const std::vector<std::uint8_t> file = tavik::encodeVoiceFile(clips);
    // The file is opened only after every clip has passed, so a failed synthesis leaves an earlier
    // output file untouched.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // Closing before the test flushes the buffered bytes, so the one check below catches a failed
    // open, write or flush.
    out.close();
    if (!out) {
        std::cerr << "voicegen: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}

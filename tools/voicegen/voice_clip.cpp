// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicegen/voice_clip.h"

#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "synth/characters.h"

namespace tavik {
namespace {

// Indexed directly by code index, so the letters must hold indexes 0 to 25 in alphabetical order:
// 0 gives Alfa, 25 gives Zulu.
constexpr std::array<const char*, 26> kPhoneticLetters = {
    "Alfa",    "Bravo", "Charlie", "Delta",  "Echo",     "Foxtrot", "Golf",   "Hotel",  "India",
    "Juliett", "Kilo",  "Lima",    "Mike",   "November", "Oscar",   "Papa",   "Quebec", "Romeo",
    "Sierra",  "Tango", "Uniform", "Victor", "Whiskey",  "X-ray",   "Yankee", "Zulu"};

constexpr std::size_t kFrame = 160;  // 20 ms at 8000 Hz

}  // namespace

std::string spokenName(int codeIndex, bool phonetic) {
    if (codeIndex < 0 || codeIndex >= kCodeCount) return {};
    const Character& ch = CHARACTERS[codeIndex];
    // The group test also keeps the index inside the 26 entries; digits, punctuation and signals
    // keep their own names in phonetic mode.
    if (phonetic && ch.group == CharacterGroup::Letter) return kPhoneticLetters[codeIndex];
    return std::string(ch.spokenName);
}

std::vector<float> resampleToClipRate(const std::vector<float>& samples, double rate) {
    if (samples.empty()) return {};
    // Expected length rounded up, plus 64 samples of slack: 22050 samples at 22050 Hz reserve
    // 8064. The rate must be above zero.
    const std::size_t capacity =
        static_cast<std::size_t>(std::ceil(samples.size() * kClipRate / rate)) + 64;
    std::vector<float> out(capacity);
    std::size_t produced = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t error =
        soxr_oneshot(rate, kClipRate, 1, samples.data(), samples.size(), nullptr, out.data(),
                     out.size(), &produced, &io, &quality, nullptr);
    if (error != nullptr) return {};
    // Cuts off the unused zeros behind what the resampler delivered.
    out.resize(produced);
    return out;
}

std::vector<float> trimSilence(const std::vector<float>& samples, float thresholdOfPeak,
                               std::size_t leadSamples, std::size_t tailSamples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // Covers empty input as well as pure silence.
    if (peak <= 0.0f) return {};
    // Relative to the peak, so quiet and loud recordings are trimmed alike: a peak of 0.5 with the
    // default 0.02 gives 0.01. With a fraction below 1 the peak sample itself counts as loud, so
    // both searches find something.
    const float threshold = peak * thresholdOfPeak;
    auto loud = [threshold](float s) { return std::fabs(s) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    // The base of the reverse iterator points one past the last loud sample, which makes it a
    // half-open end.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const auto firstLoud = static_cast<std::size_t>(first - samples.begin());
    const auto afterLastLoud = static_cast<std::size_t>(last - samples.begin());
    // Taking the minimum first keeps the unsigned subtraction from wrapping: with a lead of 160, a
    // first loud sample at 1000 begins at 840, one at 100 begins at 0.
    const std::size_t begin = firstLoud - std::min(leadSamples, firstLoud);
    const std::size_t end = std::min(samples.size(), afterLastLoud + tailSamples);
    return {samples.begin() + static_cast<std::ptrdiff_t>(begin),
            samples.begin() + static_cast<std::ptrdiff_t>(end)};
}

float spokenLoudness(const std::vector<float>& samples) {
    std::vector<double> frameEnergy;  // mean square of each frame
    for (std::size_t at = 0; at < samples.size(); at += kFrame) {
        const std::size_t end = std::min(samples.size(), at + kFrame);
        double sum = 0.0;
        for (std::size_t i = at; i < end; ++i) sum += double(samples[i]) * samples[i];
        // The last frame can be short and is divided by its own length: 400 samples make frames of
        // 160, 160 and 80.
        frameEnergy.push_back(sum / double(end - at));
    }
    if (frameEnergy.empty()) return 0.0f;
    const double loudest = *std::max_element(frameEnergy.begin(), frameEnergy.end());
    // Energies are squares, so a factor of 100 here is a factor of 10 in level: if the loudest
    // frame has RMS 0.3, frames below 0.03 are left out.
    const double gate = loudest * 0.01;  // 20 dB below in energy
    double sum = 0.0;
    int frames = 0;
    for (double energy : frameEnergy) {
        if (energy >= gate) {
            sum += energy;
            ++frames;
        }
    }
    return frames == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / frames));
}

void normaliseLoudness(std::vector<float>& samples, const LoudnessTarget& target) {
    const float loudness = spokenLoudness(samples);
    if (loudness <= 0.0f) return;
    // A loudness of 0.05 with the default target of 0.2 gives a gain of 4. It is measured before
    // the peaks are bent, so a clip with bent peaks ends slightly under the target.
    const float gain = target.rms / loudness;
    // Used as a divisor below, so the ceiling must lie above the knee.
    const float room = target.ceiling - target.knee;
    for (float& s : samples) {
        const float v = s * gain;
        const float magnitude = std::fabs(v);
        if (magnitude <= target.knee) {
            s = v;
            continue;
        }
        // Slope 1 at the knee, approaching the ceiling without reaching it.
        const float bent = target.knee + room * std::tanh((magnitude - target.knee) / room);
        // The bend works on the magnitude, so the sign is put back here; the minimum guards
        // against rounding. With the defaults, 0.95 becomes about 0.87.
        s = std::copysign(std::min(bent, target.ceiling), v);
    }
}

std::vector<std::uint8_t> toUnsigned8(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size());
    for (float s : samples) {
        // Gives -1 as 0, 0 as 127, 0.5 as 191 and 1 as 254; 255 never occurs.
        const long level = 127 + std::lround(std::clamp(s, -1.0f, 1.0f) * 127.0f);
        out.push_back(static_cast<std::uint8_t>(std::clamp(level, 0L, 254L)));
    }
    return out;
}

// Resampling comes first because the trim margins and the loudness frames are counted in samples
// at 8000 Hz. An empty result passes through the remaining steps and comes out as an empty clip.
std::vector<std::uint8_t> makeVoiceClip(const std::vector<float>& samples, double rate,
                                        const LoudnessTarget& target) {
    std::vector<float> clip = trimSilence(resampleToClipRate(samples, rate));
    normaliseLoudness(clip, target);
    return toUnsigned8(clip);
}

}  // namespace tavik

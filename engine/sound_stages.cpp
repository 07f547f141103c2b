// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sound_stages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "engine/program_state.h"
#include "engine/run_hooks.h"
#include "text/station_text.h"

namespace tavik {

namespace {

constexpr std::uint16_t kMinTone = 200;
constexpr std::uint16_t kMaxTone = 2000;
// The level control holds this much longer than the run's longest gap.
constexpr double kHangMarginSeconds = 0.5;

std::uint16_t bandwidthOf(const SettingsRecord& s) {
    for (const std::uint16_t hz : {250, 500, 1000, 2400}) {
        if (s.Bandwidth == hz) return hz;
    }
    return 500;
}

// The samples of `audio` quantised into the buffer in the stages' format, 16 bits
// little-endian; returns the bytes written.
std::uint32_t quantiseInto(SoundStages& st, std::span<const float> audio, DeviceBuffer& buffer) {
    if (st.format.bits == 8) {
        const auto n =
            static_cast<std::uint32_t>(std::min<std::size_t>(audio.size(), kSampleBufferSize));
        if (st.band) {
            st.band->quantise8(audio.first(n), buffer.samples.samples.data());
        } else {
            quantise8(audio.first(n), buffer.samples.samples.data());
        }
        buffer.samples.fill = n;
        return n;
    }
    const std::size_t n = std::min(audio.size(), buffer.wide.size() / 2);
    st.words.resize(n);
    quantise16(audio.first(n), st.words.data());
    for (std::size_t i = 0; i < n; ++i) {
        const auto w = static_cast<std::uint16_t>(st.words[i]);
        buffer.wide[2 * i] = static_cast<std::uint8_t>(w & 0xFF);
        buffer.wide[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
    }
    return static_cast<std::uint32_t>(2 * n);
}

// n samples of baseband at the keyer's rate in st.baseband: through the band when it is on,
// else brought to the pitch; then into the buffer.
std::uint32_t finish(SoundStages& st, std::uint32_t n, DeviceBuffer& buffer) {
    const std::span<const Baseband> wanted = std::span(st.baseband).first(n);
    if (st.band) {
        const std::uint32_t factor = st.band->factor();
        const auto keyed = [](Baseband b) { return b != Baseband{}; };
        const auto first = std::find_if(wanted.begin(), wanted.end(), keyed);
        const auto last = std::find_if(wanted.rbegin(), wanted.rend(), keyed);
        // Heard the band's delay later, within this buffer.
        const std::uint32_t length = n * factor, delay = st.band->delay();
        st.keyedBegin =
            std::min(static_cast<std::uint32_t>(first - wanted.begin()) * factor + delay, length);
        st.keyedEnd =
            first == wanted.end()
                ? st.keyedBegin
                : std::min(static_cast<std::uint32_t>(wanted.rend() - last) * factor + delay,
                           length);
        const std::span<float> out = std::span(st.audio).first(n * factor);
        st.band->process(wanted, out);
        return quantiseInto(st, out, buffer);
    }
    const std::span<float> out = std::span(st.audio).first(n);
    bringToPitch(st.pitch, wanted, out);
    if (st.format != kClassicFormat) {
        for (float& v : out) v *= kWantedLevel;
    }
    return quantiseInto(st, out, buffer);
}

// The silence of a run's longest gap: the last character's element space and gap, the text's
// trailing space and the pause after it.
double longestGapSeconds(const SendTiming& t) {
    return (static_cast<double>(t.dit) + t.extraGap + t.wordSpace + t.pause) / kClassicRate;
}

// The largest magnitude of the samples, 8-bit (127 the centre) or in -1..1.
float peakOf(std::span<const std::uint8_t> bytes) {
    int peak = 0;
    for (const std::uint8_t b : bytes) peak = std::max(peak, std::abs(int{b} - 127));
    return static_cast<float>(peak) / 127.0F;
}
float peakOf(std::span<const float> x) {
    float peak = 0.0F;
    for (const float v : x) peak = std::max(peak, std::fabs(v));
    return peak;
}

}  // namespace

KeyingShape keyingShapeOf(const SettingsRecord& s) {
    switch (s.Keying) {
        case 1:
            return KeyingShape::Cosine;
        case 2:
            return KeyingShape::Blackman;
        default:
            return KeyingShape::Hard;
    }
}

bool highQuality(const SettingsRecord& s) {
    return s.Quality == 1;
}

std::uint16_t tonePitchOf(const SettingsRecord& s) {
    return s.Tone >= kMinTone && s.Tone <= kMaxTone ? s.Tone : s.Freq;
}

bool bandConditionsOn(const SettingsRecord& s) {
    const bool fading = s.Qsb >= 1 && s.Qsb <= 3;
    const bool statics = s.Qrn == 1 || s.Qrn == 2;
    return s.Noise == 1 || fading || statics || s.Qrm > 0;
}

bool classicSound(const SettingsRecord& s) {
    return keyingShapeOf(s) == KeyingShape::Hard && !highQuality(s) && !bandConditionsOn(s);
}

AudioFormat soundFormatOf(const SettingsRecord& s) {
    return highQuality(s) ? kHighFormat : kClassicFormat;
}

BandSettings bandSettingsOf(const SettingsRecord& s, std::uint64_t seed, std::uint32_t outputRate) {
    BandSettings b;
    b.noise = s.Noise == 1;
    b.snrDb = std::clamp(s.Snr, -10, 40);
    b.bandwidthHz = bandwidthOf(s);
    b.qsb = s.Qsb <= 3 ? static_cast<Fading>(s.Qsb) : Fading::Off;
    b.qrn = s.Qrn <= 2 ? static_cast<Static>(s.Qrn) : Static::Off;
    b.qrm = std::min<int>(s.Qrm, 3);
    b.agc = s.Agc != 0;
    b.seed = seed;
    b.pitchHz = tonePitchOf(s);
    b.outputRate = outputRate;
    return b;
}

CharSpeedTiming runTimingOf(const SettingsRecord& s) {
    if (s.Farns == 0 || s.CharWpm == kClassicCharWpm) {
        return {CharSpeedError::None, computeSendTiming(s.Wpm, s.Farns)};
    }
    return computeCharSpeedTiming(s.Wpm, s.CharWpm);
}

SendTiming settingsTimingOf(const SettingsRecord& s) {
    const CharSpeedTiming t = runTimingOf(s);
    return t.error == CharSpeedError::None ? t.timing : computeSendTiming(s.Wpm, 0);
}

void beginRunSound(ProgramState& p) {
    const SettingsRecord& s = p.settings;
    // The run's timing: the settings', or the drill's and the ladder's where they move it.
    p.renderer.timing = runTiming(p);
    SoundStages& st = p.sound;
    ++st.runs;
    // The format the device was opened at.
    st.format = p.device.format;
    const bool high = st.format != kClassicFormat;
    st.classic = classicSound(s) && !high;
    st.band.reset();
    if (st.classic) return;

    const double pitch = tonePitchOf(s);
    const bool band = bandConditionsOn(s);
    const std::uint32_t keyerRate = band ? kBandModelRate : st.format.rate;
    st.keyer = makeShapedKeyer(p.renderer.timing, keyingShapeOf(s), s.RampMs, keyerRate, pitch);
    st.pitch = makePitchOscillator(pitch, keyerRate);
    st.baseband.resize(static_cast<std::size_t>(kSampleBufferSize) * st.keyer.factor);
    if (band) {
        // The band's numbers follow the seed and the run, never the practice text's generator.
        const std::uint64_t seed = p.seed * 0x9E3779B97F4A7C15ULL + st.runs;
        BandSettings settings = bandSettingsOf(s, seed, st.format.rate);
        settings.hangSeconds = longestGapSeconds(p.renderer.timing) + kHangMarginSeconds;
        st.band = std::make_unique<BandConditions>(settings, stationTextFrom(p.programDir));
        st.audio.resize(st.baseband.size() * st.band->factor());
    } else {
        st.audio.resize(st.baseband.size());
    }
    st.clip.resize(st.audio.size());
    // The voice clips at the wider rate, made once for each bank loaded.
    if (high && p.voice.loaded &&
        (st.voiceOf != p.voice.samples.data() || st.voice.rate != st.format.rate)) {
        st.voice = resampleVoiceBank(p.voice, st.format.rate);
        st.voiceOf = p.voice.samples.data();
    }
    // Wherever the clips are mixed, they are heard at the wanted signal's level: the bank's
    // loudest sample at the tone's key-down peak.
    if (p.voice.loaded) {
        const float peak = high ? peakOf(std::span<const float>(st.voice.samples))
                                : peakOf(std::span<const std::uint8_t>(p.voice.samples));
        st.voiceGain = peak > 0.0F ? kWantedLevel / peak : 1.0F;
    }
}

namespace {

// The run's timing may change between texts (a speed that follows the learner): the keyer
// takes it up, its edge fitted to the new dit.
void followTiming(ProgramState& p) {
    SoundStages& st = p.sound;
    const SendTiming& t = p.renderer.timing;
    const SendTiming& k = st.keyer.timing;
    if (t.dit == k.dit && t.extraGap == k.extraGap && t.wordSpace == k.wordSpace &&
        t.pause == k.pause) {
        return;
    }
    const PitchOscillator offset = st.keyer.offsetTone;
    const PitchOscillator noCode = st.keyer.noCodeTone;
    st.keyer = makeShapedKeyer(t, keyingShapeOf(p.settings), p.settings.RampMs, st.keyer.sampleRate,
                               st.keyer.pitchHz, st.keyer.offsetHz);
    st.keyer.offsetTone = offset;
    st.keyer.noCodeTone = noCode;
}

}  // namespace

std::uint32_t renderCharacterItem(ProgramState& p, std::uint8_t ch, DeviceBuffer& buffer) {
    SoundStages& st = p.sound;
    if (st.classic) {
        renderCharacter(p.renderer, ch, buffer.samples, tonePitchOf(p.settings));
        return buffer.samples.fill;
    }
    followTiming(p);
    return finish(st, renderShapedCharacter(st.keyer, ch, st.baseband), buffer);
}

std::uint32_t renderPauseItem(ProgramState& p, DeviceBuffer& buffer) {
    SoundStages& st = p.sound;
    if (st.classic) {
        renderPause(p.renderer, buffer.samples);
        return buffer.samples.fill;
    }
    followTiming(p);
    return finish(st, renderShapedPause(st.keyer, st.baseband), buffer);
}

std::uint32_t renderBandItem(ProgramState& p, DeviceBuffer& buffer) {
    SoundStages& st = p.sound;
    const auto n = std::min<std::uint32_t>(kClassicRate / 4, kSampleBufferSize);
    std::fill_n(st.baseband.begin(), n, Baseband{});
    return finish(st, n, buffer);
}

bool bandRunsOn(const ProgramState& p) {
    return p.sound.band != nullptr;
}

std::uint32_t renderBandEnd(ProgramState& p, DeviceBuffer& buffer) {
    SoundStages& st = p.sound;
    if (!st.band) return 0;
    std::uint32_t bytes = 0;
    if (st.band->sounding()) {
        const std::uint32_t n = st.band->fadeOut(st.audio);
        bytes = quantiseInto(st, std::span<const float>(st.audio).first(n), buffer);
    }
    st.band.reset();
    return bytes;
}

std::uint32_t renderClipItem(ProgramState& p, std::uint8_t ch, DeviceBuffer& buffer) {
    SoundStages& st = p.sound;
    // Without band conditions at the classic format a clip is its bytes as the file holds
    // them. Otherwise it is scaled to the wanted signal's level, and with band conditions heard
    // through the band, which runs on beneath it.
    if (st.format == kClassicFormat) {
        copyVoiceClip(p.voice, ch, buffer.samples);
        if (!st.band) return buffer.samples.fill;
        const auto bytes = std::span<const std::uint8_t>(buffer.samples.samples)
                               .first(std::min<std::size_t>(buffer.samples.fill, st.clip.size()));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            st.clip[i] = (static_cast<float>(bytes[i]) - 127.0F) / 127.0F * st.voiceGain;
        }
        const std::span<float> out = std::span(st.audio).first(bytes.size());
        st.band->mixClip(std::span<const float>(st.clip).first(bytes.size()), out);
        return quantiseInto(st, out, buffer);
    }
    const std::span<const float> wide = wideVoiceClip(st.voice, ch);
    const std::size_t n = std::min({wide.size(), st.audio.size(), st.clip.size()});
    for (std::size_t i = 0; i < n; ++i) st.clip[i] = wide[i] * st.voiceGain;
    const std::span<const float> clip = std::span<const float>(st.clip).first(n);
    const std::span<float> out = std::span(st.audio).first(n);
    if (st.band) {
        st.band->mixClip(clip, out);
    } else {
        std::copy_n(clip.begin(), n, out.begin());
    }
    return quantiseInto(st, out, buffer);
}

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/voice_bank.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {
namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr char kMagic[8] = {'v', 'o', 'i', 'c', 'w', 'a', 'v', '\0'};
// The offset storage has room for N + 1 entries up to 512.
constexpr std::uint32_t kMaxClipCount = kVoiceClipSlots - 1;

std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The clips the program plays (0..56) must each lie inside the sample block, in order, and fit
// one sample buffer. Entries past 57 are never used and are not judged.
bool usedClipsAreSound(const std::array<std::uint32_t, kVoiceClipSlots>& offsets,
                       std::uint32_t blockLength) {
    for (int i = 0; i < kVoiceClipsUsed; ++i) {
        const std::uint32_t start = offsets[i];
        const std::uint32_t end = offsets[i + 1];
        if (end < start || end > blockLength || end - start > kSampleBufferSize) return false;
    }
    return true;
}

// A read that failed: a file too short for what its header claims is `whenShort`; an error of the
// system is told with the file and its reason.
VoiceLoad readFailure(const InputFile& f, VoiceError whenShort) {
    if (f.problem().kind == FileError::ShortRead) return {whenShort, {}, {}};
    return {VoiceError::ReadFailed, f.problem().path, f.problem().reason()};
}

VoiceLoad failure(VoiceError kind) {
    return {kind, {}, {}};
}

VoiceLoad load(VoiceBank& bank, InputFile& f) {
    std::uint8_t header[kHeaderSize];
    if (!f.readAt(0, header, kHeaderSize)) return readFailure(f, VoiceError::BadFile);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return failure(VoiceError::BadFile);
    const std::uint32_t clipCount = readU16(header + 8);
    const std::uint32_t tableOffset = readU32(header + 12);
    const std::uint32_t blockOffset = readU32(header + 16);
    const std::uint32_t blockLength = readU32(header + 20);
    if (clipCount < kVoiceClipsUsed || clipCount > kMaxClipCount)
        return failure(VoiceError::BadFile);

    std::array<std::uint8_t, kVoiceClipSlots * 4> table{};
    const std::size_t tableBytes = (clipCount + 1) * 4;
    if (!f.readAt(tableOffset, table.data(), tableBytes))
        return readFailure(f, VoiceError::BadFile);
    bank.offsets.fill(0);
    for (std::uint32_t i = 0; i <= clipCount; ++i) bank.offsets[i] = readU32(&table[i * 4]);
    if (!usedClipsAreSound(bank.offsets, blockLength)) return failure(VoiceError::BadFile);

    // A header may claim a block far larger than the file; such a block cannot be read, so it is
    // refused before memory is taken for it.
    if (std::uint64_t{blockOffset} + blockLength > f.size())
        return failure(VoiceError::BlockTooLong);
    // Only the clips that are played are read: from the start of the first to the end of the
    // last, at most 57 sample buffers whatever size the block claims.
    const std::uint32_t first = bank.offsets[0];
    const std::uint32_t last = bank.offsets[kVoiceClipsUsed];
    try {
        bank.samples.assign(last - first, kSilence);
    } catch (const std::bad_alloc&) {
        return failure(VoiceError::NoMemory);
    }
    bank.sampleBase = first;
    if (!f.readAt(std::uint64_t{blockOffset} + first, bank.samples.data(), bank.samples.size())) {
        return readFailure(f, VoiceError::BlockTooLong);
    }
    bank.loaded = true;
    return {};
}

}  // namespace

VoiceLoad readVoiceBank(VoiceBank& bank, const std::string& path) {
    freeVoiceBank(bank);
    // Only a regular file is read, opened without blocking.
    InputFile f(path);
    VoiceLoad result =
        f.isOpen() ? load(bank, f) : VoiceLoad{VoiceError::CannotOpen, path, f.problem().reason()};
    if (result.ok()) return result;
    freeVoiceBank(bank);
    bank.offsets.fill(0);
    return result;
}

void freeVoiceBank(VoiceBank& bank) {
    bank.samples.clear();
    bank.samples.shrink_to_fit();
    bank.sampleBase = 0;
    bank.loaded = false;
}

void copyVoiceClip(const VoiceBank& bank, std::uint8_t ch, SampleBuffer& buffer) {
    std::uint8_t i = codeIndexOf(ch);
    if (i >= kCodeCount) i = kErrorCodeIndex;
    const std::uint32_t start = bank.offsets[i] - bank.sampleBase;
    const std::uint32_t end = bank.offsets[i + 1] - bank.sampleBase;
    // A loaded bank has been checked; an empty one gives an empty clip.
    if (!bank.loaded || bank.offsets[i] < bank.sampleBase || end < start ||
        end > bank.samples.size() || end - start > kSampleBufferSize) {
        buffer.fill = 0;
        return;
    }
    std::copy(bank.samples.begin() + start, bank.samples.begin() + end, buffer.samples.begin());
    buffer.fill = end - start;
}

WideVoice resampleVoiceBank(const VoiceBank& bank, std::uint32_t rate) {
    WideVoice wide;
    if (!bank.loaded || rate < 8000) return wide;
    wide.rate = rate;
    const std::uint32_t factor = rate / 8000;
    std::vector<float> in;
    for (int i = 0; i < kVoiceClipsUsed; ++i) {
        wide.offsets[i] = static_cast<std::uint32_t>(wide.samples.size());
        SampleBuffer clip;
        copyVoiceClip(bank, static_cast<std::uint8_t>(CHARACTERS[i].character), clip);
        in.resize(clip.fill);
        for (std::uint32_t n = 0; n < clip.fill; ++n) in[n] = (clip.samples[n] - 127.0F) / 127.0F;
        const std::size_t out = std::size_t{clip.fill} * factor;
        const std::size_t at = wide.samples.size();
        wide.samples.resize(at + out, 0.0F);
        if (clip.fill == 0) continue;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        std::size_t done = 0;
        // A clip whose resampling fails is heard as silence of its length.
        soxr_oneshot(8000, rate, 1, in.data(), in.size(), nullptr, wide.samples.data() + at, out,
                     &done, &io, &q, nullptr);
    }
    wide.offsets[kVoiceClipsUsed] = static_cast<std::uint32_t>(wide.samples.size());
    return wide;
}

std::span<const float> wideVoiceClip(const WideVoice& voice, std::uint8_t ch) {
    if (voice.rate == 0) return {};
    std::uint8_t i = codeIndexOf(ch);
    if (i >= kCodeCount) i = kErrorCodeIndex;
    return std::span(voice.samples)
        .subspan(voice.offsets[i], voice.offsets[i + 1] - voice.offsets[i]);
}

std::vector<std::uint8_t> encodeVoiceFile(const std::vector<std::vector<std::uint8_t>>& clips) {
    if (clips.size() > 0xFFFF) throw std::invalid_argument("too many voice clips");
    const auto count = static_cast<std::uint16_t>(clips.size());
    const std::size_t tableOffset = kHeaderSize;
    const std::size_t blockOffset = tableOffset + (clips.size() + 1) * 4;
    std::size_t blockLength = 0;
    for (const auto& clip : clips) blockLength += clip.size();
    if (blockLength > 0xFFFFFFFFu) throw std::invalid_argument("voice clips too long");

    std::vector<std::uint8_t> out(blockOffset);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    putU16(out, 8, count);
    putU32(out, 12, static_cast<std::uint32_t>(tableOffset));
    putU32(out, 16, static_cast<std::uint32_t>(blockOffset));
    putU32(out, 20, static_cast<std::uint32_t>(blockLength));
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        putU32(out, tableOffset + i * 4, offset);
        out.insert(out.end(), clips[i].begin(), clips[i].end());
        offset += static_cast<std::uint32_t>(clips[i].size());
    }
    putU32(out, tableOffset + clips.size() * 4, offset);
    return out;
}

}  // namespace tavik

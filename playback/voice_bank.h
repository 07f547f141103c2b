// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Voice cues: the spoken name of every character, loaded from "voice.iwv".
//
// File format, little-endian: a 24-byte header ("voicwav" and a NUL; u16 clip count N >= 57;
// u16 unused; u32 file offset of the clip offset table; u32 file offset of the sample block;
// u32 length L of the sample block), a table of N + 1 u32 offsets relative to the sample block
// (entry N ends the last clip), and L bytes of 8000 Hz unsigned 8-bit samples.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "synth/characters.h"
#include "synth/renderer.h"

namespace tavik {

inline constexpr int kVoiceClipSlots = 512;
inline constexpr int kVoiceClipsUsed = kCodeCount;  // one clip for each code index

struct VoiceBank {
    bool loaded = false;
    // The part of the sample block that the played clips span: from sampleBase, where clip 0
    // begins, to the end of clip 56.
    std::vector<std::uint8_t> samples;
    std::uint32_t sampleBase = 0;
    std::array<std::uint32_t, kVoiceClipSlots> offsets{};  // clip i is [offsets[i], offsets[i+1])
};

// Why a voice file could not be loaded.
enum class VoiceError {
    None,
    CannotOpen,    // not opened (missing, not a regular file, no permission): path and reason
    BadFile,       // not a voice file, or its header or clip table is unsound
    NoMemory,      // no memory for the clips
    ReadFailed,    // the system failed a read: path and reason
    BlockTooLong,  // the sample block the header claims reaches past the end of the file
};

struct VoiceLoad {
    VoiceError kind = VoiceError::None;
    std::string path;    // CannotOpen and ReadFailed
    std::string reason;  // the system's words, CannotOpen and ReadFailed
    bool ok() const { return kind == VoiceError::None; }
};

// Loads the voice file at path. On failure the bank holds nothing.
VoiceLoad readVoiceBank(VoiceBank& bank, const std::string& path);
void freeVoiceBank(VoiceBank& bank);
// The clip of ch (clip 56, the error signal, for characters without a code index) into the
// buffer from byte 0; buffer.fill becomes its length.
void copyVoiceClip(const VoiceBank& bank, std::uint8_t ch, SampleBuffer& buffer);

// The clips of a bank at a higher rate (a multiple of 8000), resampled once, as samples in
// -1..1; every clip keeps its length in time to the sample: clip i is [offsets[i],
// offsets[i + 1]) of samples.
struct WideVoice {
    std::uint32_t rate = 0;  // 0: none made
    std::vector<float> samples;
    std::array<std::uint32_t, kVoiceClipsUsed + 1> offsets{};
};
WideVoice resampleVoiceBank(const VoiceBank& bank, std::uint32_t rate);
// The clip of ch at the wide rate (the error signal's for characters without a code index).
std::span<const float> wideVoiceClip(const WideVoice& voice, std::uint8_t ch);

// Builds the bytes of a voice file holding the given clips in code-index order.
std::vector<std::uint8_t> encodeVoiceFile(const std::vector<std::vector<std::uint8_t>>& clips);

}  // namespace tavik

#include "playback/voice_bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "synth/code_table.h"

namespace tavik {
namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr char kMagic[8] = {'v', 'o', 'i', 'c', 'w', 'a', 'v', '\0'};
// The offset storage has room for N + 1 entries up to 512.
constexpr std::uint32_t kMaxClipCount = kVoiceClipSlots - 1;

const char* const kCouldNotOpen = "Could not open Voice File!\n";
const char* const kBadFile = "Problem with Voice File!\n";
const char* const kNoMemory = "Error allocating memory!";
const char* const kReadProblem = "Problem reading Voice File!\n";

struct FileCloser {
    void operator()(std::FILE* f) const { (void)std::fclose(f); }  // only read from
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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

bool readAt(std::FILE* f, std::uint32_t offset, std::uint8_t* into, std::size_t count) {
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(into, 1, count, f) == count;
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

long fileSize(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

// Returns the message of the failure, or nullptr when the bank has been loaded.
const char* load(VoiceBank& bank, std::FILE* f) {
    std::uint8_t header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, f) != kHeaderSize) return kBadFile;
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return kBadFile;
    const std::uint32_t clipCount = readU16(header + 8);
    const std::uint32_t tableOffset = readU32(header + 12);
    const std::uint32_t blockOffset = readU32(header + 16);
    const std::uint32_t blockLength = readU32(header + 20);
    if (clipCount < kVoiceClipsUsed || clipCount > kMaxClipCount) return kBadFile;

    std::array<std::uint8_t, kVoiceClipSlots * 4> table{};
    const std::size_t tableBytes = (clipCount + 1) * 4;
    if (!readAt(f, tableOffset, table.data(), tableBytes)) return kBadFile;
    bank.offsets.fill(0);
    for (std::uint32_t i = 0; i <= clipCount; ++i) bank.offsets[i] = readU32(&table[i * 4]);
    if (!usedClipsAreSound(bank.offsets, blockLength)) return kBadFile;

    // A header may claim a block far larger than the file; such a block cannot be read, so it is
    // refused before memory is taken for it.
    const long size = fileSize(f);
    if (size < 0 ||
        static_cast<std::uint64_t>(blockOffset) + blockLength > static_cast<std::uint64_t>(size)) {
        return kReadProblem;
    }
    try {
        bank.samples.assign(blockLength, kSilence);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (!readAt(f, blockOffset, bank.samples.data(), blockLength)) return kReadProblem;
    bank.loaded = true;
    return nullptr;
}

}  // namespace

void loadVoiceBank(VoiceBank& bank, Shell& shell, const std::string& programDir,
                   SettingsRecord& settings) {
    loadVoiceBankFrom(bank, shell, programDir + "voice.iwv", settings);
}

void loadVoiceBankFrom(VoiceBank& bank, Shell& shell, const std::string& path,
                       SettingsRecord& settings) {
    freeVoiceBank(bank);
    std::string message;
    if (File f{std::fopen(path.c_str(), "rb")}) {
        const char* failure = load(bank, f.get());
        if (failure == nullptr) return;
        message = failure;
    } else {
        message = std::string(kCouldNotOpen) + path;
    }
    freeVoiceBank(bank);
    bank.offsets.fill(0);
    settings.Voice = 0;
    shell.messageBox(message, MessageIcon::Warning);
}

void freeVoiceBank(VoiceBank& bank) {
    bank.samples.clear();
    bank.samples.shrink_to_fit();
    bank.loaded = false;
}

void copyVoiceClip(const VoiceBank& bank, std::uint8_t ch, SampleBuffer& buffer) {
    std::uint8_t i = codeIndexOf(ch);
    if (i >= kCodeCount) i = kErrorCodeIndex;
    const std::uint32_t start = bank.offsets[i];
    const std::uint32_t end = bank.offsets[i + 1];
    // A loaded bank has been checked; an empty one gives an empty clip.
    if (!bank.loaded || end < start || end > bank.samples.size() ||
        end - start > kSampleBufferSize) {
        buffer.fill = 0;
        return;
    }
    std::copy(bank.samples.begin() + start, bank.samples.begin() + end, buffer.samples.begin());
    buffer.fill = end - start;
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

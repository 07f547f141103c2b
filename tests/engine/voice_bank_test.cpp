// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/voice_bank.h"

#include <gtest/gtest.h>

#include <span>

#include <numbers>

#include <cmath>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/loaders.h"
#include "support/fake_shell.h"
#include "support/file_kinds.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// Clip i holds i + 1 samples of value 100 + i, so every clip has its own length and bytes.
std::vector<std::vector<std::uint8_t>> distinctClips(int count) {
    std::vector<std::vector<std::uint8_t>> clips;
    for (int i = 0; i < count; ++i) {
        // Count and value, so clip 0 is a single 100 and clip 56 is 57 bytes of 156. Values stay
        // distinct in a byte up to i = 155.
        clips.emplace_back(static_cast<std::size_t>(i + 1), static_cast<std::uint8_t>(100 + i));
    }
    return clips;
}

// Overwrites four bytes in place, lowest byte first, so 0x1234 is stored as 34 12 00 00. The
// vector must already reach at + 4.
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Goes from the highest byte down, shifting the earlier ones up, which undoes putU32.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
    return v;
}

// Clip offset table entry i of a file made by encodeVoiceFile (the table follows the header).
constexpr std::size_t entryAt(std::size_t i) {
    // Entries are four bytes after a 24-byte header, so entry 57, the end of the last clip, lies
    // at 252. Entry i is where clip i starts and entry i + 1 where it ends, both counted from the
    // start of the sample block.
    return 24 + 4 * i;
}

// Gives each test its own folder, bank, settings and fake shell. The usual order is to write
// voice.iwv, call load, then look at the bank or call expectRefused.
class VoiceBankTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("voice_bank_") + info->test_suite_name() + "_" + info->name();
        // Names of parameterised tests contain slashes, which would otherwise become nested
        // folders.
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::path(::testing::TempDir()) / name;
        // Clears what an interrupted earlier run may have left, so a test for a missing file
        // really finds none.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The slash is needed because the file name is appended directly.
        programDir = dir.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeVoiceFile(const std::vector<std::uint8_t>& bytes) {
        std::FILE* f = std::fopen((programDir + "voice.iwv").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
        // write.
        ASSERT_EQ(std::fclose(f), 0);
    }

    void load() { loadVoiceBank(bank, shell, programDir, settings); }

    // Expects exactly one message, so a test that loads repeatedly must clear the list in between.
    // A refusal must leave no samples and switch Voice off, not just report.
    void expectRefused(const std::string& message) {
        EXPECT_FALSE(bank.loaded);
        EXPECT_TRUE(bank.samples.empty());
        EXPECT_EQ(settings.Voice, 0);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, message);
        EXPECT_EQ(shell.messages[0].icon, MessageIcon::Warning);
    }

    fs::path dir;
    std::string programDir;
    VoiceBank bank;
    testing::FakeShell shell;
    SettingsRecord settings;
};

TEST_F(VoiceBankTest, FileWith57ClipsLoadsAndEveryClipIsExactlyItsBytes) {
    const auto clips = distinctClips(kVoiceClipsUsed);
    writeVoiceFile(encodeVoiceFile(clips));
    load();
    ASSERT_TRUE(bank.loaded);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(settings.Voice, 1);

    SampleBuffer buffer;
    for (std::uint8_t index = 0; index < kCodeCount; ++index) {
        const char ch = codeCharacter(index);
        copyVoiceClip(bank, static_cast<std::uint8_t>(ch), buffer);
        // The length is asserted first because the comparison below runs over the expected clip
        // and would otherwise read samples beyond the fill.
        ASSERT_EQ(buffer.fill, clips[index].size()) << "character " << ch;
        EXPECT_TRUE(std::equal(clips[index].begin(), clips[index].end(), buffer.samples.begin()))
            << "character " << ch;
    }
}

TEST_F(VoiceBankTest, ClipsResampledToTheHighRateKeepTheirLengthAndTheirSound) {
    // Each clip a 400 Hz tone of a length of its own.
    std::vector<std::vector<std::uint8_t>> clips;
    for (int i = 0; i < kVoiceClipsUsed; ++i) {
        // Lengths run from 800 samples for clip 0 to 1360 for clip 56, so a clip taken from the
        // wrong place shows in its size.
        std::vector<std::uint8_t> clip(800 + 10 * i);
        for (std::size_t n = 0; n < clip.size(); ++n)
            clip[n] = static_cast<std::uint8_t>(
                std::lround(127 + 100 * std::sin(2 * std::numbers::pi * 400 * n / 8000.0)));
        clips.push_back(std::move(clip));
    }
    writeVoiceFile(encodeVoiceFile(clips));
    load();
    ASSERT_TRUE(bank.loaded);
    const WideVoice wide = resampleVoiceBank(bank, 48000);
    EXPECT_EQ(wide.rate, 48000u);
    for (std::uint8_t index = 0; index < kCodeCount; ++index) {
        const auto ch = static_cast<std::uint8_t>(codeCharacter(index));
        const std::span<const float> clip = wideVoiceClip(wide, ch);
        // From 8000 to 48000 samples a second is a factor of 6, so clip 0 grows from 800 to 4800
        // samples.
        ASSERT_EQ(clip.size(), 6 * clips[index].size()) << "character " << ch;
        // Away from the clip's ends, every sixth sample is the clip's own, and the ones between
        // follow the tone.
        double worst = 0;
        // Skips 600 samples at each end, which is 100 of the original ones. Adding to n instead of
        // subtracting from the size keeps the unsigned arithmetic from wrapping.
        for (std::size_t n = 600; n + 600 < clip.size(); ++n) {
            // The bytes swing by 100 around 127, and the wide clip is scaled so that 127 steps
            // become 1.0, giving a peak of about 0.79.
            const double want = 100.0 / 127 * std::sin(2 * std::numbers::pi * 400 * n / 48000.0);
            worst = std::max(worst, std::abs(clip[n] - want));
        }
        // Rounding the tone to whole bytes already costs up to 0.5 / 127, about 0.004, so the
        // limit leaves room for that and for the filter.
        EXPECT_LT(worst, 0.02) << "character " << ch;
    }
    // An empty bank gives rate 0 instead of a voice.
    EXPECT_EQ(resampleVoiceBank(VoiceBank{}, 48000).rate, 0u);
}

TEST_F(VoiceBankTest, CharacterWithoutCodeIndexGetsTheErrorSignalClip) {
    const auto clips = distinctClips(kVoiceClipsUsed);
    writeVoiceFile(encodeVoiceFile(clips));
    load();
    ASSERT_TRUE(bank.loaded);
    // Confirms the premise: if '%' ever gained a code of its own, this test would no longer reach
    // the fallback.
    ASSERT_EQ(codeIndexOf('%'), kNoCodeIndex);
    SampleBuffer buffer;
    copyVoiceClip(bank, '%', buffer);
    ASSERT_EQ(buffer.fill, clips[kErrorCodeIndex].size());
    EXPECT_EQ(buffer.samples[0], clips[kErrorCodeIndex][0]);
}

TEST_F(VoiceBankTest, ExtraBytesAfterTheSampleBlockAreAcceptedAndBelongToNoClip) {
    const auto clips = distinctClips(kVoiceClipsUsed);
    auto bytes = encodeVoiceFile(clips);
    // Taken before the extra bytes are added; the header still states this length afterwards, and
    // it decides how much is loaded.
    const std::size_t blockLength = getU32(bytes, 20);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    writeVoiceFile(bytes);
    load();
    ASSERT_TRUE(bank.loaded);
    EXPECT_EQ(bank.samples.size(), blockLength);
    SampleBuffer buffer;
    // The error signal's clip is the last one, so it is the clip that would grow if the extra
    // bytes were counted in.
    copyVoiceClip(bank, static_cast<std::uint8_t>(codeCharacter(kErrorCodeIndex)), buffer);
    EXPECT_EQ(buffer.fill, clips.back().size());
}

TEST_F(VoiceBankTest, TableAndBlockMayLieAnywhereTheHeaderSays) {
    // Block first, then the table, with a gap of junk before each.
    const auto clips = distinctClips(kVoiceClipsUsed);
    const auto plain = encodeVoiceFile(clips);
    // One entry more than there are clips, since the last clip needs an end: 58 entries, 232
    // bytes.
    const std::uint32_t tableBytes = (kVoiceClipsUsed + 1) * 4;
    const std::uint32_t blockLength = getU32(plain, 20);
    // The header is kept and only its two positions are patched below. With ten junk bytes after
    // it, the block starts at 34.
    std::vector<std::uint8_t> bytes(plain.begin(), plain.begin() + 24);
    bytes.insert(bytes.end(), 10, 0xEE);
    const auto blockAt = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), plain.begin() + 24 + tableBytes, plain.end());
    bytes.insert(bytes.end(), 3, 0xEE);
    const auto tableAt = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), plain.begin() + 24, plain.begin() + 24 + tableBytes);
    // Bytes 12 and 16 of the header hold the positions of table and block. The table's entries
    // need no change because they count from the start of the block.
    putU32(bytes, 12, tableAt);
    putU32(bytes, 16, blockAt);
    ASSERT_EQ(getU32(bytes, 20), blockLength);
    writeVoiceFile(bytes);
    load();
    ASSERT_TRUE(bank.loaded);
    SampleBuffer buffer;
    copyVoiceClip(bank, 'B', buffer);
    // B is clip 1: two samples of 101. Reading junk or a shifted table would give another length
    // or value.
    EXPECT_EQ(buffer.fill, 2u);
    EXPECT_EQ(buffer.samples[0], 101);
}

// Each row spoils a good file in one way, and the damage function changes the bytes in place
// before they are written.
struct BadFileCase {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::string message;
};

void PrintTo(const BadFileCase& row, std::ostream* os) {
    *os << row.name;
}

class VoiceBankRefusal : public VoiceBankTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(VoiceBankRefusal, DamagedFileIsRefusedWithItsMessageAndVoiceTurnedOff) {
    auto bytes = encodeVoiceFile(distinctClips(kVoiceClipsUsed));
    GetParam().damage(bytes);
    writeVoiceFile(bytes);
    load();
    expectRefused(GetParam().message);
}

// The first message covers a header or table that does not make sense, the second a plausible
// layout whose sample bytes are not all in the file.
const std::string kBadFile = "Problem with Voice File!\n";
const std::string kReadProblem = "Problem reading Voice File!\n";

// Rows aim at one check each. TableCutShort leaves room for only two entries before the file ends,
// and DecreasingOffsets makes clip 9 end before it starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceBankRefusal,
    ::testing::Values(
        BadFileCase{"FiftySixClips",
                    [](auto& b) { b = encodeVoiceFile(distinctClips(kVoiceClipsUsed - 1)); },
                    kBadFile},
        BadFileCase{"MoreClipsThanTheTableHolds",
                    [](auto& b) { b = encodeVoiceFile(distinctClips(kVoiceClipSlots)); }, kBadFile},
        BadFileCase{"MagicWithoutItsNul", [](auto& b) { b[7] = 'X'; }, kBadFile},
        BadFileCase{"WrongMagic", [](auto& b) { b[0] = 'V'; }, kBadFile},
        BadFileCase{"ShortHeader", [](auto& b) { b.resize(23); }, kBadFile},
        BadFileCase{"EmptyFile", [](auto& b) { b.clear(); }, kBadFile},
        BadFileCase{"TableCutShort",
                    [](auto& b) {
                        // The table is the last thing in the file and ends early.
                        putU32(b, 12, static_cast<std::uint32_t>(b.size() - 8));
                    },
                    kBadFile},
        BadFileCase{"TableBeyondTheFile", [](auto& b) { putU32(b, 12, 0x7FFFFFF0u); }, kBadFile},
        BadFileCase{"DecreasingOffsets", [](auto& b) { putU32(b, entryAt(10), 0); }, kBadFile},
        BadFileCase{"OffsetPastTheBlock",
                    [](auto& b) { putU32(b, entryAt(57), getU32(b, 20) + 1); }, kBadFile},
        BadFileCase{"ClipLongerThanASampleBuffer",
                    [](auto& b) {
                        // Claim a block big enough that clip 56 may end 65537 bytes on.
                        const std::uint32_t end = getU32(b, entryAt(56)) + 65537;
                        putU32(b, 20, end);
                        // Entry 57 ends clip 56, so that clip becomes 65537 bytes long while its
                        // end still equals the block length and passes the check on offsets.
                        putU32(b, entryAt(57), end);
                        // The file grows as well, so the claimed bytes exist and only the clip's
                        // length can cause the refusal.
                        b.resize(b.size() + 65537, 127);
                    },
                    kBadFile},
        BadFileCase{"SampleBlockCutShort", [](auto& b) { b.resize(b.size() - 1); }, kReadProblem},
        BadFileCase{"HugeSampleBlockClaimed", [](auto& b) { putU32(b, 20, 0xFFFFFFF0u); },
                    kReadProblem}),
    [](const auto& info) { return info.param.name; });

TEST_F(VoiceBankTest, ClipOfExactlyOneSampleBufferIsAccepted) {
    auto clips = distinctClips(kVoiceClipsUsed);
    // Fills clip 0 to the largest size allowed, the counterpart of the refused longer clip above.
    clips[0].assign(kSampleBufferSize, 9);
    writeVoiceFile(encodeVoiceFile(clips));
    load();
    ASSERT_TRUE(bank.loaded);
    SampleBuffer buffer;
    copyVoiceClip(bank, 'A', buffer);
    EXPECT_EQ(buffer.fill, kSampleBufferSize);
    // The last place in the buffer holds clip data, so the copy did not stop one short.
    EXPECT_EQ(buffer.samples.back(), 9);
}

TEST_F(VoiceBankTest, OnlyARegularFileIsReadAndNoneWhole) {
    for (const testing::HostileFile& kind : testing::hostileFiles()) {
        SCOPED_TRACE(kind.name);
        if (testing::cannotTry(kind)) continue;
        const std::string path = kind.make(dir, "voice_" + kind.name + ".iwv");
        shell.messages.clear();
        // The previous refusal turned Voice off; setting it again makes each round prove its own.
        settings.Voice = 1;
        testing::finishesSoon(kind.name, [&] { loadVoiceBankFrom(bank, shell, path, settings); });
        // A huge file of zeros has no voice file's header.
        expectRefused(kind.huge ? kBadFile
                                : "Could not open Voice File!\n" + path + "\n" + kind.reason);
    }
}

TEST_F(VoiceBankTest, HugeFileGivesOnlyTheClipsThatArePlayed) {
    // A header claiming a sample block of nearly 4 GiB, with the clips at its very end: only the
    // span of the played clips is read and held.
    const auto clips = distinctClips(kVoiceClipsUsed);
    const auto plain = encodeVoiceFile(clips);
    const std::uint32_t blockAt = getU32(plain, 16);
    const std::uint32_t clipBytes = getU32(plain, 20);
    // Chosen so that block start plus length is 0xFFFF0000, which keeps every position within 32
    // bits.
    const std::uint32_t blockLength = 0xFFFF0000u - blockAt;
    // The distance from the block's start to the first clip. Added to every table entry, end entry
    // included, it moves the clips so that the last one ends with the block.
    const std::uint32_t shift = blockLength - clipBytes;
    auto head = std::vector<std::uint8_t>(plain.begin(), plain.begin() + blockAt);
    putU32(head, 20, blockLength);
    for (int i = 0; i <= kVoiceClipsUsed; ++i)
        putU32(head, entryAt(i), getU32(head, entryAt(i)) + shift);

    const std::string path = programDir + "voice.iwv";
    // The file gets its full length without nearly 4 GiB of data being written.
    testing::makeSparseFile(path, std::uint64_t{blockAt} + blockLength);
    // Opened for update, because "wb" would cut the file back to nothing.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), f), head.size());
    ASSERT_EQ(std::fseek(f, static_cast<long>(blockAt) + shift, SEEK_SET), 0);
    // The clips land in the last clipBytes of the file, where the shifted entries point.
    ASSERT_EQ(std::fwrite(plain.data() + blockAt, 1, clipBytes, f), clipBytes);
    ASSERT_EQ(std::fclose(f), 0);

    testing::finishesSoon("a 4 GiB voice file", [&] { load(); });
    ASSERT_TRUE(bank.loaded);
    EXPECT_TRUE(shell.messages.empty());
    // Only the span from the first clip's start to the last one's end is held, so the offsets used
    // for copying must be taken relative to that span.
    EXPECT_EQ(bank.samples.size(), clipBytes);
    SampleBuffer buffer;
    for (std::uint8_t index = 0; index < kCodeCount; ++index) {
        copyVoiceClip(bank, static_cast<std::uint8_t>(codeCharacter(index)), buffer);
        ASSERT_EQ(buffer.fill, clips[index].size()) << int{index};
        EXPECT_TRUE(std::equal(clips[index].begin(), clips[index].end(), buffer.samples.begin()))
            << int{index};
    }
}

TEST_F(VoiceBankTest, MissingFileNamesItsPathAndTurnsVoiceOff) {
    load();
    expectRefused("Could not open Voice File!\n" + programDir + "voice.iwv\n" +
                  std::strerror(ENOENT));
}

TEST_F(VoiceBankTest, FailedReloadDropsTheBankThatWasLoaded) {
    writeVoiceFile(encodeVoiceFile(distinctClips(kVoiceClipsUsed)));
    load();
    ASSERT_TRUE(bank.loaded);
    fs::remove(programDir + "voice.iwv");
    load();
    expectRefused("Could not open Voice File!\n" + programDir + "voice.iwv\n" +
                  std::strerror(ENOENT));
    SampleBuffer buffer;
    // A leftover count shows that copying from an empty bank sets the fill to 0 and does not
    // simply leave the buffer alone.
    buffer.fill = 77;
    copyVoiceClip(bank, 'A', buffer);
    EXPECT_EQ(buffer.fill, 0u);
}

TEST_F(VoiceBankTest, FreeLeavesNothingLoadedAndTheFileReloadsFromDisk) {
    writeVoiceFile(encodeVoiceFile(distinctClips(kVoiceClipsUsed)));
    load();
    ASSERT_TRUE(bank.loaded);
    freeVoiceBank(bank);
    EXPECT_FALSE(bank.loaded);
    EXPECT_TRUE(bank.samples.empty());

    auto changed = distinctClips(kVoiceClipsUsed);
    // Clip 0 was one sample of 100 before, so three samples ending in 3 can only come from the
    // rewritten file.
    changed[0] = {1, 2, 3};
    writeVoiceFile(encodeVoiceFile(changed));
    load();
    ASSERT_TRUE(bank.loaded);
    SampleBuffer buffer;
    copyVoiceClip(bank, 'A', buffer);
    ASSERT_EQ(buffer.fill, 3u);
    EXPECT_EQ(buffer.samples[2], 3);
}

}  // namespace
}  // namespace tavik

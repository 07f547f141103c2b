#pragma once
// A whole program on the simulated device, with helpers to step it one notification at a time
// and to build, independently of the sequencers, what a run must sound like.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/logic/program.h"
#include "playback/simulated_output.h"
#include "support/fake_shell.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#include "text/generators.h"

namespace tavik::testing {

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The samples of a WAV file written by the recorder, after checking its header sizes.
inline std::vector<std::uint8_t> wavSamples(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes = readFile(path);
    EXPECT_GE(bytes.size(), 44u) << path;
    if (bytes.size() < 44) return {};
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    const std::uint32_t data = u32(40);
    EXPECT_EQ(u32(4), data + 36) << path;
    EXPECT_EQ(bytes.size(), 44u + data) << path;
    return {bytes.begin() + 44, bytes.end()};
}

class LogicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own, so that runs of the tests side by side never meet.
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-logic-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        destroyProgram(p);
        std::filesystem::remove_all(dir);
    }

    void create(std::uint32_t seed = 1, std::uint32_t startTick = 0) {
        device = std::make_unique<SimulatedOutput>(startTick);
        createProgram(p, *device, dir.string() + "/", seed);
    }

    // Handles one notification, playing the next buffer when none waits. false when nothing
    // can happen any more.
    bool step() {
        DeviceNotification n;
        if (!device->takeNotification(n)) {
            if (!device->waitForNotification()) return false;
            if (!device->takeNotification(n)) return false;
        }
        events.push_back(n.event);
        handleNotification(p, shell, n);
        return true;
    }
    // Runs until nothing more can happen (or the bound is reached).
    void runToEnd(int bound = 100000) {
        while (bound-- > 0 && step()) {
        }
    }
    void drain() {
        DeviceNotification n;
        while (device->takeNotification(n)) {
            events.push_back(n.event);
            handleNotification(p, shell, n);
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<SimulatedOutput> device;
    ProgramState p;
    FakeShell shell;
    std::vector<DeviceEvent> events;
};

// What a run in a group mode must sound like, built straight from the generators and the
// renderer: each text's characters, then its clips or the pause.
struct ExpectedGroupRun {
    std::vector<std::uint8_t> samples;
    std::vector<std::string> shown;

    ExpectedGroupRun(const SettingsRecord& settings, const SelectionList& selection,
                     std::uint32_t seed, int texts,
                     const std::vector<std::vector<std::uint8_t>>* clips) {
        RandomState random;
        seedRandom(random, seed);
        RendererState renderer;
        renderer.timing = computeSendTiming(settings.Wpm, settings.Farns);
        SampleBuffer buffer;
        CurrentText text;
        for (int t = 0; t < texts; ++t) {
            if (settings.OpMode == 0)
                makeGroup(text, settings, selection, random);
            else
                makeGridSquare(text, settings, random);
            for (int i = 0; i < text.sendLength; ++i) {
                renderCharacter(renderer, text.SendText[i], buffer, settings.Freq);
                samples.insert(samples.end(), buffer.samples.begin(),
                               buffer.samples.begin() + buffer.fill);
            }
            shown.emplace_back(text.display());
            if (clips != nullptr && text.sendLength > 1) {
                for (int i = 0; i + 1 < text.sendLength; ++i) {
                    const auto& clip = (*clips)[codeIndexOf(text.SendText[i]) == kNoCodeIndex
                                                    ? kErrorCodeIndex
                                                    : codeIndexOf(text.SendText[i])];
                    samples.insert(samples.end(), clip.begin(), clip.end());
                }
            } else {
                renderPause(renderer, buffer);
                samples.insert(samples.end(), buffer.samples.begin(),
                               buffer.samples.begin() + buffer.fill);
            }
        }
    }
};

}  // namespace tavik::testing

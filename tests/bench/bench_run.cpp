// A full fast-forward practice run: one hour of letter groups with voice cues from a synthetic
// voice file, on the simulated device, through the same program logic the windows use.
//
// Reports the real-time factor (audio seconds per wall second) and the longest single buffer
// refill (the handling of one device notification) against the shortest time any queued item can
// play at that speed, which is the time the other buffer gives a refill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/logic/program.h"
#include "playback/simulated_output.h"
#include "playback/voice_bank.h"

namespace tavik {
namespace {

struct QuietShell : Shell {
    void repaint() override {}
    void setNextButtonVisible(bool) override {}
    void setTextBoxVisible(bool) override {}
    void setTextBoxText(std::string_view) override {}
    void messageBox(std::string_view, MessageIcon) override {}
    void warningBeep() override {}
    std::optional<std::string> chooseTextFile(const FileChooserRequest&) override {
        return std::nullopt;
    }
    void closeWindow() override {}
};

std::filesystem::path makeProgramDir() {
    auto dir = std::filesystem::temp_directory_path() / "tavik-bench-run";
    std::filesystem::create_directories(dir);
    // Spoken names are about half a second; give each clip its own length around that.
    std::vector<std::vector<std::uint8_t>> clips;
    for (int i = 0; i < kVoiceClipsUsed; ++i) {
        std::vector<std::uint8_t> clip(3000 + 40 * i);
        for (std::size_t s = 0; s < clip.size(); ++s) clip[s] = static_cast<std::uint8_t>(s * 7);
        clips.push_back(std::move(clip));
    }
    const auto bytes = encodeVoiceFile(clips);
    std::ofstream(dir / "voice.iwv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return dir;
}

void BM_HourOfGroupsWithCues(benchmark::State& state) {
    static const std::filesystem::path dir = makeProgramDir();
    const auto wpm = static_cast<std::uint16_t>(state.range(0));
    double audioSeconds = 0, wallSeconds = 0, longestRefill = 0;
    std::uint32_t shortestItem = kSampleBufferSize;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        SimulatedOutput device;
        QuietShell shell;
        ProgramState p;
        createProgram(p, device, dir.string() + "/", 1);
        p.settings.Wpm = wpm;
        p.settings.TimeLimit = 60;
        p.settings.Voice = 1;
        const auto begin = std::chrono::steady_clock::now();
        startStop(p, shell);
        DeviceNotification n;
        while (true) {
            if (!device.takeNotification(n)) {
                if (!device.waitForNotification() || !device.takeNotification(n)) break;
            }
            const auto t0 = std::chrono::steady_clock::now();
            handleNotification(p, shell, n);
            const auto t1 = std::chrono::steady_clock::now();
            longestRefill = std::max(longestRefill, std::chrono::duration<double>(t1 - t0).count());
            if (n.event == DeviceEvent::Done && n.header != nullptr && n.header->dwBufferLength > 0)
                shortestItem = std::min(shortestItem, n.header->dwBufferLength);
        }
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        audioSeconds += static_cast<double>(device.elapsedSamples()) / kSampleRate;
        destroyProgram(p);
    }
    const double shortestSeconds = static_cast<double>(shortestItem) / kSampleRate;
    state.counters["audio_s"] = audioSeconds / static_cast<double>(state.iterations());
    state.counters["realtime_factor"] = audioSeconds / wallSeconds;
    state.counters["longest_refill_us"] = longestRefill * 1e6;
    state.counters["shortest_item_ms"] = shortestSeconds * 1e3;
    state.counters["refill_pct_of_item"] = 100.0 * longestRefill / shortestSeconds;
}

BENCHMARK(BM_HourOfGroupsWithCues)
    ->Arg(5)
    ->Arg(10)
    ->Arg(13)
    ->Arg(20)
    ->Arg(30)
    ->Arg(40)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavik

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// Whole fast-forward practice runs through tavik-cli's own path: the command line is read and
// run by runCommandLine on a simulated device built as the program's main builds it. One hour of
// letter groups with voice cues from a synthetic voice file.
//
// BM_CliRun reports the real-time factor (audio seconds per wall second). BM_CliRenderToFile
// does the same with --out, so that every sample is also written to a WAV file.
// BM_CliRefills runs the same hour with the device wrapped in a clock, and reports the longest
// single buffer refill (the handling of one device notification) against the shortest time any
// queued item can play at that speed, which is the time the other buffer gives a refill.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "playback/simulated_output.h"
#include "playback/voice_bank.h"

namespace tavik {
namespace {

std::filesystem::path programDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "tavik-bench-run";
        std::filesystem::create_directories(d);
        // Spoken names are about half a second; give each clip its own length around that.
        std::vector<std::vector<std::uint8_t>> clips;
        for (int i = 0; i < kVoiceClipsUsed; ++i) {
            std::vector<std::uint8_t> clip(3000 + 40 * i);
            for (std::size_t s = 0; s < clip.size(); ++s)
                clip[s] = static_cast<std::uint8_t>(s * 7);
            clips.push_back(std::move(clip));
        }
        const auto bytes = encodeVoiceFile(clips);
        std::ofstream(d / "voice.iwv", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return d;
    }();
    return dir;
}

// The arguments of `tavik-cli` for one hour of groups with cues at `wpm`, and any more.
std::vector<std::string> hourOfGroups(std::int64_t wpm, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"tavik-cli",
                                     "--program-dir",
                                     programDir().string(),
                                     "--seed",
                                     "1",
                                     "--mode",
                                     "0",
                                     "--cues",
                                     "1",
                                     "--wpm",
                                     std::to_string(wpm),
                                     "--set",
                                     "TimeLimit=60"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

int runCli(const std::vector<std::string>& args, AudioOutput& device) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostream discard(nullptr);
    return runCommandLine(static_cast<int>(argv.size()), argv.data(), {discard, discard},
                          [&](bool) -> AudioOutput& { return device; });
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The real-time factor by the wall clock, and by the processor time the run took (user and
// system, so file writes count): the second is steadier on a machine shared with other work.
void reportRate(benchmark::State& state, double audioSeconds, double wallSeconds,
                double cpuSeconds) {
    state.counters["audio_s"] = audioSeconds / static_cast<double>(state.iterations());
    state.counters["realtime_factor"] = audioSeconds / wallSeconds;
    state.counters["realtime_factor_cpu"] = audioSeconds / cpuSeconds;
}

// Runs `args` once per iteration on a fresh device, timing the whole call.
void runAndReport(benchmark::State& state, const std::vector<std::string>& args) {
    double audioSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    for (auto _ : state) {       // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        SimulatedOutput device;  // as tavik-cli's main makes it
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = processSeconds();
        const int status = runCli(args, device);
        cpuSeconds += processSeconds() - cpuBegin;
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (status != 0) state.SkipWithError("tavik-cli failed");
        // The device counts bytes of its format.
        const AudioFormat& f = device.format();
        audioSeconds += static_cast<double>(device.elapsedSamples()) /
                        (static_cast<double>(f.rate) * f.bytesPerSample());
    }
    reportRate(state, audioSeconds, wallSeconds, cpuSeconds);
}

void BM_CliRun(benchmark::State& state) {
    runAndReport(state, hourOfGroups(state.range(0)));
}

// The same hour with every band condition on (noise, flutter, heavy static, three other
// stations) and shaped keying, at classic (0) or high (1) quality.
void BM_CliRunBand(benchmark::State& state) {
    runAndReport(state, hourOfGroups(20, {"--keying", "cosine", "--snr", "5", "--qsb", "flutter",
                                          "--qrn", "heavy", "--qrm", "3", "--quality",
                                          state.range(0) == 0 ? "classic" : "high"}));
}

void BM_CliRenderToFile(benchmark::State& state) {
    const std::string out = (programDir() / "hour.wav").string();
    runAndReport(state, hourOfGroups(state.range(0), {"--out", out, "--force"}));
    std::filesystem::remove(out);
}

// A simulated device that notes, for every notification it hands out, how long the caller took
// until it came back for the next one: the handling of that notification.
class ClockedOutput : public AudioOutput {
  public:
    bool open(const AudioFormat& format) override { return inner.open(format); }
    void write(WaveHeader& header) override { inner.write(header); }
    void reset() override { inner.reset(); }
    bool close() override { return inner.close(); }
    bool isOpen() const override { return inner.isOpen(); }
    std::uint32_t tickCount() const override { return inner.tickCount(); }
    bool takeNotification(DeviceNotification& out) override {
        const auto now = std::chrono::steady_clock::now();
        if (handing)
            longest = std::max(longest, std::chrono::duration<double>(now - given).count());
        handing = inner.takeNotification(out);
        if (handing && out.event == DeviceEvent::Done && out.header != nullptr &&
            out.header->length > 0)
            shortestItem = std::min(shortestItem, out.header->length);
        given = std::chrono::steady_clock::now();
        return handing;
    }
    bool waitForNotification() override {
        handing = false;
        return inner.waitForNotification();
    }
    void setNotificationHook(std::function<void()> hook) override {
        inner.setNotificationHook(std::move(hook));
    }

    SimulatedOutput inner;
    bool handing = false;
    std::chrono::steady_clock::time_point given;
    double longest = 0;
    std::uint32_t shortestItem = kSampleBufferSize;
};

void BM_CliRefills(benchmark::State& state) {
    double longest = 0;
    std::uint32_t shortestItem = kSampleBufferSize;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop counter
        ClockedOutput device;
        if (runCli(hourOfGroups(state.range(0)), device) != 0)
            state.SkipWithError("tavik-cli failed");
        longest = std::max(longest, device.longest);
        shortestItem = std::min(shortestItem, device.shortestItem);
    }
    const double shortestSeconds = static_cast<double>(shortestItem) / kSampleRate;
    state.counters["longest_refill_us"] = longest * 1e6;
    state.counters["shortest_item_ms"] = shortestSeconds * 1e3;
    state.counters["refill_pct_of_item"] = 100.0 * longest / shortestSeconds;
}

void speeds(benchmark::internal::Benchmark* b) {
    for (int wpm : {5, 10, 13, 20, 30, 40}) b->Arg(wpm);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CliRun)->Apply(speeds)->Iterations(3);
BENCHMARK(BM_CliRenderToFile)->Apply(speeds)->Iterations(3);
BENCHMARK(BM_CliRunBand)
    ->ArgName("high")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliRefills)->Apply(speeds)->Iterations(1);

}  // namespace
}  // namespace tavik

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/station_text.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {

namespace {

// Builds the texts of the band's other stations in two stages. The files are read once into
// cleaned, capitalised lines; after that each text is composed from those lines or from a made-up
// call, with every choice drawn from the caller's BandRandom. The number and order of draws
// therefore decide what a seed produces.
constexpr std::size_t kMaxFileBytes = 50000;
constexpr std::size_t kMaxLineLength = 120;

// A character another station can send: one with Morse code, in capitals, or a space.
bool sendable(char& c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    if (c == ' ') return true;
    // Where char is signed, bytes from 128 up would be negative, so the range test works on the
    // unsigned value; it also comes first, so codeRow is asked only about codes in range.
    const auto u = static_cast<std::uint8_t>(c);
    return u > kFirstTableChar && u <= kLastTableChar && codeRow(u).pattern != 0;
}

// The lines of the files of `folder` whose names start with `prefix`, in the order of the names.
void readLines(const std::filesystem::path& folder, const std::string& prefix,
               std::vector<std::string>& lines) {
    // With an error code, a folder that can't be opened gives an end iterator instead of an
    // exception, and the loop adds nothing.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".txt")) files.push_back(entry.path());
    }
    // Directory order is unspecified; without the sort the same seed could pick different lines on
    // another machine.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const FileContents contents = readRegularFile(path.string(), kMaxFileBytes);
        if (!contents.ok()) continue;
        std::string line;
        // Trims trailing spaces and drops blank lines, so the second call for a CR LF pair adds
        // nothing.
        auto endLine = [&] {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (!line.empty()) lines.push_back(line);
            line.clear();
        };
        for (const std::uint8_t b : contents.bytes) {
            char c = static_cast<char>(b);
            if (c == '\n' || c == '\r') {
                endLine();
            } else if (sendable(c) && line.size() < kMaxLineLength && !(c == ' ' && line.empty())) {
                // sendable has already capitalised c in place. Characters beyond the 120th are
                // dropped up to the line's end, not carried into a new line.
                line.push_back(c);
            }
        }
        // Keeps a last line that has no line end.
        endLine();
    }
}

// n must not be 0; callers drawing from a list check that it isn't empty first.
std::uint64_t below(BandRandom& random, std::uint64_t n) {
    return nextBandRandom(random) % n;
}

char letter(BandRandom& random) {
    return static_cast<char>('A' + below(random, 26));
}

char digit(BandRandom& random) {
    return static_cast<char>('0' + below(random, 10));
}

}  // namespace

StationLines loadStationLines(const std::string& programDir) {
    StationLines lines;
    const std::filesystem::path dir(programDir);
    readLines(dir / "qsos", "qs_", lines.qsoLines);
    readLines(dir / "words", "wd_", lines.words);
    return lines;
}

void randomCall(BandRandom& random, std::string& call) {
    call.clear();
    call.push_back(letter(random));
    // Shape 0 leaves the single letter, so with a two-letter suffix the three shapes give forms
    // like K1AB, KA1AB and K21AB.
    const std::uint64_t shape = below(random, 3);
    if (shape == 1) call.push_back(letter(random));
    if (shape == 2) call.push_back(digit(random));
    call.push_back(digit(random));
    const std::uint64_t suffix = 1 + below(random, 3);
    for (std::uint64_t i = 0; i < suffix; ++i) call.push_back(letter(random));
}

void nextStationText(const StationLines& lines, BandRandom& random, std::string& text) {
    text.clear();
    std::string call;
    randomCall(random, call);
    // With no files, kinds 0 and 1 fall through to the CQ along with kind 3.
    const std::uint64_t kind = below(random, 4);
    if (kind == 0 && !lines.qsoLines.empty()) {
        text = lines.qsoLines[below(random, lines.qsoLines.size())];
    } else if (kind == 1 && !lines.words.empty()) {
        // Two to five words, repeats possible.
        const std::uint64_t count = 2 + below(random, 4);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!text.empty()) text.push_back(' ');
            text += lines.words[below(random, lines.words.size())];
        }
    } else if (kind == 2) {
        // A contest exchange: the call, the report and a serial number.
        text = call + " 5NN " + std::to_string(1 + below(random, 999));
    } else {
        text = "CQ CQ DE " + call + " " + call + " K";
    }
    text.push_back(' ');
}

StationText stationTextFrom(const std::string& programDir) {
    // The returned callable shares ownership of the lines, so they outlive this call and aren't
    // read again for each text.
    auto lines = std::make_shared<const StationLines>(loadStationLines(programDir));
    return
        [lines](BandRandom& random, std::string& text) { nextStationText(*lines, random, text); };
}

}  // namespace tavik

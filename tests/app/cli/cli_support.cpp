#include "cli_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/cli/cli_run.h"
#include "support/fake_shell.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#include "text/current_text.h"
#include "text/generators.h"
#include "text/random.h"
#include "text/text_file.h"

namespace tavik::testing {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string trimmed(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string{} : std::string(s.substr(0, end + 1));
}

void append(std::vector<std::uint8_t>& to, const SampleBuffer& buffer) {
    to.insert(to.end(), buffer.samples.begin(), buffer.samples.begin() + buffer.fill);
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::listing() const {
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_)) {
        std::string row = std::filesystem::relative(e.path(), path_).string();
        if (e.is_regular_file()) row += " " + std::to_string(e.file_size());
        entries.push_back(row);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const std::string& keys) {
    std::vector<const char*> argv{"tavik-cli"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream keyStream(keys);
    CliResult r;
    r.status = runCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err, &keyStream},
                              [&](bool) -> AudioOutput& { return device; });
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> wavSamples(const std::string& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    if (b.size() < 44) {
        ADD_FAILURE() << path << " is " << b.size() << " bytes, shorter than a WAV header";
        return {};
    }
    const auto total = static_cast<std::uint32_t>(b.size() - 44);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), total + 36);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(b, 22), 1);      // channels
    EXPECT_EQ(le32(b, 24), 8000u);  // samples per second
    EXPECT_EQ(le16(b, 34), 8);      // bits per sample
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), total);
    return {b.begin() + 44, b.end()};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::vector<std::uint8_t>> syntheticClips() {
    std::vector<std::vector<std::uint8_t>> clips;
    for (int i = 0; i < kCodeCount; ++i) {
        clips.emplace_back(static_cast<std::size_t>(40 + 3 * i), static_cast<std::uint8_t>(i + 1));
    }
    return clips;
}

ExpectedRun expectedGroups(std::uint32_t seed, std::uint32_t texts, const SettingsRecord& settings,
                           const SelectionList& selection,
                           const std::vector<std::vector<std::uint8_t>>* clips) {
    ExpectedRun run;
    RandomState random;
    seedRandom(random, seed);
    RendererState renderer;
    renderer.timing = computeSendTiming(settings.Wpm, settings.Farns);
    auto buffer = std::make_unique<SampleBuffer>();
    auto text = std::make_unique<CurrentText>();
    for (std::uint32_t t = 0; t < texts; ++t) {
        if (settings.OpMode == 0) {
            makeGroup(*text, settings, selection, random);
        } else {
            makeGridSquare(*text, settings, random);
        }
        for (std::uint16_t k = 0; k < text->sendLength; ++k) {
            renderCharacter(renderer, text->SendText[k], *buffer, settings.Freq);
            append(run.samples, *buffer);
        }
        run.shown.push_back(trimmed(text->display()));
        if (clips != nullptr) {
            for (std::uint16_t k = 0; k + 1 < text->sendLength; ++k) {
                std::uint8_t index = codeIndexOf(text->SendText[k]);
                if (index == kNoCodeIndex) index = kErrorCodeIndex;
                const auto& clip = (*clips)[index];
                run.samples.insert(run.samples.end(), clip.begin(), clip.end());
            }
        } else {
            renderPause(renderer, *buffer);
            append(run.samples, *buffer);
        }
    }
    return run;
}

ExpectedRun expectedLines(std::uint32_t seed, std::uint32_t texts, const SettingsRecord& settings,
                          const std::string& textFile) {
    ExpectedRun run;
    FakeShell shell;
    auto file = std::make_unique<TextFile>();
    EXPECT_EQ(loadTextFileAt(*file, shell, textFile), 1);
    RandomState random;
    seedRandom(random, seed);
    RendererState renderer;
    renderer.timing = computeSendTiming(settings.Wpm, settings.Farns);
    auto buffer = std::make_unique<SampleBuffer>();
    auto text = std::make_unique<CurrentText>();
    for (std::uint32_t t = 0; t < texts; ++t) {
        pickRandomLine(*file, *text, random);
        std::string heard;
        std::string lastShown;
        for (std::uint16_t k = 0; k < text->sendLength; ++k) {
            const std::uint8_t c = text->SendText[k];
            renderCharacter(renderer, c, *buffer, settings.Freq);
            append(run.samples, *buffer);
            heard += displayTextOf(c);
            // By word: the line as heard so far at every space.
            if (settings.TxtMode == 1 && c == ' ' && trimmed(heard) != lastShown &&
                !trimmed(heard).empty()) {
                lastShown = trimmed(heard);
                run.shown.push_back(lastShown);
            }
        }
        if (settings.TxtMode == 0) run.shown.push_back(trimmed(text->display()));
        if (settings.TxtMode == 2) run.shown.push_back(trimmed(heard));
        if (settings.OpMode == 2) {
            renderPause(renderer, *buffer);
            append(run.samples, *buffer);
        }
    }
    return run;
}

}  // namespace tavik::testing

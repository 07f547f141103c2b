// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run must sound like and show, built straight from the generators and the renderer,
// independently of the sequencers: each text's characters, then its voice clips or the pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_record.h"
#include "synth/code_table.h"
#include "synth/renderer.h"
#include "synth/written_text.h"
#include "text/current_text.h"
#include "text/generators.h"
#include "text/random.h"
#include "text/selection.h"
#include "text/text_file.h"

namespace tavik::testing {

using Clips = std::vector<std::vector<std::uint8_t>>;

// A voice clip per code index, each of its own length and sample value, so that every clip can
// be told from the others and from the tones.
inline Clips syntheticClips() {
    Clips clips;
    for (int i = 0; i < kCodeCount; ++i) {
        clips.emplace_back(static_cast<std::size_t>(40 + 3 * i), static_cast<std::uint8_t>(i + 1));
    }
    return clips;
}

struct ExpectedRun {
    std::vector<std::uint8_t> samples;
    std::vector<std::string> shown;  // each text as shown, trailing blanks trimmed
    // Each text once as written (prosigns as <AR>), as tavik-cli --show prints it.
    std::vector<std::string> written;
};

inline std::string trimmedRight(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string{} : std::string(s.substr(0, end + 1));
}

// The text's characters as written, without its closing blank.
inline std::string writtenText(const CurrentText& text) {
    const std::string_view sent(reinterpret_cast<const char*>(text.SendText.data()),
                                text.sendLength);
    return writtenForm(trimmedRight(sent));
}

inline void appendFill(std::vector<std::uint8_t>& to, const SampleBuffer& buffer) {
    to.insert(to.end(), buffer.samples.begin(), buffer.samples.begin() + buffer.fill);
}

// Modes 0 and 1: `texts` groups or grid squares, each followed by the clips naming its
// characters (when `clips` is given and the text has any) or by the pause.
inline ExpectedRun expectedGroups(std::uint32_t seed, std::uint32_t texts,
                                  const SettingsRecord& settings, const SelectionList& selection,
                                  const Clips* clips) {
    ExpectedRun run;
    RandomState random;
    seedRandom(random, seed);
    RendererState renderer;
    renderer.timing = computeSendTiming(settings.Wpm, settings.Farns);
    auto buffer = std::make_unique<SampleBuffer>();
    auto text = std::make_unique<CurrentText>();
    for (std::uint32_t t = 0; t < texts; ++t) {
        if (settings.OpMode == 0) {
            makeGroup(*text, settings.WdLen, selection, random);
        } else {
            makeGridSquare(*text,
                           {settings.LonMin, settings.LonMax, settings.LatMin, settings.LatMax},
                           random);
        }
        for (std::uint16_t k = 0; k < text->sendLength; ++k) {
            renderCharacter(renderer, text->SendText[k], *buffer, settings.Freq);
            appendFill(run.samples, *buffer);
        }
        run.shown.push_back(trimmedRight(text->display()));
        run.written.push_back(writtenText(*text));
        if (clips != nullptr && text->sendLength > 1) {
            for (std::uint16_t k = 0; k + 1 < text->sendLength; ++k) {
                std::uint8_t index = codeIndexOf(text->SendText[k]);
                if (index == kNoCodeIndex) index = kErrorCodeIndex;
                const auto& clip = (*clips)[index];
                run.samples.insert(run.samples.end(), clip.begin(), clip.end());
            }
        } else {
            renderPause(renderer, *buffer);
            appendFill(run.samples, *buffer);
        }
    }
    return run;
}

// Modes 2 and 3: `texts` random lines of the file, each followed by the pause in mode 2. The
// shown lines are those of the settings' TxtMode.
inline ExpectedRun expectedLines(std::uint32_t seed, std::uint32_t texts,
                                 const SettingsRecord& settings, const std::string& textFile) {
    ExpectedRun run;
    auto file = std::make_unique<TextFile>();
    EXPECT_EQ(readTextFile(*file, textFile).kind, FileError::None);
    RandomState random;
    seedRandom(random, seed);
    RendererState renderer;
    renderer.timing = computeSendTiming(settings.Wpm, settings.Farns);
    auto buffer = std::make_unique<SampleBuffer>();
    auto text = std::make_unique<CurrentText>();
    for (std::uint32_t t = 0; t < texts; ++t) {
        pickRandomLine(*file, *text, random);
        run.written.push_back(writtenText(*text));
        std::string heard;
        std::string lastShown;
        for (std::uint16_t k = 0; k < text->sendLength; ++k) {
            const std::uint8_t c = text->SendText[k];
            renderCharacter(renderer, c, *buffer, settings.Freq);
            appendFill(run.samples, *buffer);
            // Signal characters show as their names; every other byte as itself.
            const bool signal =
                std::string_view("#+(\\&^").find(static_cast<char>(c)) != std::string_view::npos;
            heard += signal ? std::string(displayTextOf(c)) : std::string(1, static_cast<char>(c));
            // By word: the line as heard so far at every space.
            if (settings.TxtMode == 1 && c == ' ' && trimmedRight(heard) != lastShown &&
                !trimmedRight(heard).empty()) {
                lastShown = trimmedRight(heard);
                run.shown.push_back(lastShown);
            }
        }
        if (settings.TxtMode == 0) run.shown.push_back(trimmedRight(text->display()));
        if (settings.TxtMode == 2) run.shown.push_back(trimmedRight(heard));
        if (settings.OpMode == 2) {
            renderPause(renderer, *buffer);
            appendFill(run.samples, *buffer);
        }
    }
    return run;
}

}  // namespace tavik::testing

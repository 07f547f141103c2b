// SPDX-License-Identifier: GPL-3.0-or-later
// The answer key and report writers on arbitrary texts: each kind of key is valid UTF-8 and reads
// back to the texts as written, with their times; a text sent from a written one reads back to
// what was sent; the report of a copy checked against the texts parses as JSON with the counts
// of the result.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "playback/answer_key.h"
#include "synth/renderer.h"
#include "synth/written_text.h"
#include "text/copy_check.h"
#include "text/copy_report.h"

namespace {

using namespace tavik;

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80                 ? 1
                        : b >= 0xC2 && b <= 0xDF ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// The key of a run that sent these texts: each byte a buffer whose length follows the byte,
// sounding at its end unless it is a blank, and the two-second pause after each text.
AnswerKey keyOf(const std::vector<std::string>& texts) {
    AnswerKey key;
    key.setRunNote("Seed=1 OpMode=2");
    std::vector<std::uint8_t> samples;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string sending = texts[t] + ' ';
        const std::span<const std::uint8_t> span(
            reinterpret_cast<const std::uint8_t*>(sending.data()), sending.size());
        for (const char c : sending) {
            samples.assign(40 + static_cast<unsigned char>(c) % 7 * 13, kSilence);
            if (c != ' ') samples[samples.size() / 2] = 200;
            key.append(samples.data(), static_cast<std::uint32_t>(samples.size()),
                       {SentKind::Character, static_cast<std::uint8_t>(c),
                        static_cast<std::uint32_t>(t), span, kClassicFormat});
        }
        samples.assign(16000, kSilence);
        key.append(samples.data(), static_cast<std::uint32_t>(samples.size()),
                   {SentKind::Pause, 0, static_cast<std::uint32_t>(t), span, kClassicFormat});
    }
    return key;
}

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses whether the texts are read as written (as --text reads them) or
    // taken byte for byte (as the random lines of a word file are); line ends part them.
    if (size == 0) return 0;
    const bool written = (data[0] & 1) != 0;
    std::vector<std::string> texts(1);
    for (std::size_t i = 1; i < size && texts.size() <= 64; ++i) {
        const auto b = static_cast<char>(data[i]);
        if (b == '\n') {
            texts.emplace_back();
        } else if (static_cast<unsigned char>(b) >= 32 && texts.back().size() < 800) {
            texts.back() += b;
        }
    }
    if (written) {
        for (std::string& t : texts) {
            const SendableText s =
                sendableText(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
            t.assign(s.bytes.begin(), s.bytes.end());
            for (char& c : t) {
                if (static_cast<unsigned char>(c) < 32) c = ' ';
            }
        }
    }
    const AnswerKey key = keyOf(texts);
    const std::vector<KeyEntry> sounding = key.soundingEntries();
    for (const KeyFormat format : {KeyFormat::Text, KeyFormat::Lyrics, KeyFormat::WebVtt,
                                   KeyFormat::SubRip, KeyFormat::Csv}) {
        std::ostringstream out;
        key.write(out, format, "Title");
        const std::string file = out.str();
        fuzz::require(validUtf8(file));
        std::istringstream in(file);
        const ReadKey read = readAnswerKey(in, format);
        if (format != KeyFormat::SubRip) fuzz::require(read.runNote == "Seed=1 OpMode=2");
        // A subtitle line cannot hold its timing arrow; nor a text line a line of its own
        // that the reader skips (blanks at its end are trimmed, a text of blanks has none).
        bool readable = true;
        for (const KeyEntry& e : sounding) {
            if (format == KeyFormat::SubRip && e.text.find("-->") != std::string::npos) {
                readable = false;
            }
        }
        if (!readable) continue;
        fuzz::require(read.entries.size() == sounding.size());
        for (std::size_t i = 0; i < sounding.size(); ++i) {
            const KeyEntry& want = sounding[i];
            const KeyEntry& got = read.entries[i];
            fuzz::require(got.text == want.text);
            if (written) {
                const SendableText back = sendableText(std::span(
                    reinterpret_cast<const std::uint8_t*>(got.text.data()), got.text.size()));
                fuzz::require(back.dropped.empty());
            }
            switch (format) {
                case KeyFormat::Csv:
                    fuzz::require(got.start == want.start && got.end == want.end);
                    break;
                case KeyFormat::WebVtt:
                case KeyFormat::SubRip:
                    fuzz::require(distance(got.start, want.start) < 8 &&
                                  distance(got.end, want.end) < 8);
                    break;
                case KeyFormat::Lyrics:
                    fuzz::require(distance(got.start, want.start) < 80 &&
                                  distance(got.end, want.end) < 80);
                    break;
                case KeyFormat::Text:
                    break;
            }
        }
    }
    // A text read as written comes back as what was sent.
    if (written) {
        for (const std::string& t : texts) {
            const std::string form = writtenForm(t);
            const SendableText back = sendableText(
                std::span(reinterpret_cast<const std::uint8_t*>(form.data()), form.size()));
            fuzz::require(std::string(back.bytes.begin(), back.bytes.end()) == t);
        }
    }

    // The report of a copy: the input itself is the copy of the texts.
    std::vector<SentText> sent;
    for (const std::string& t : texts) sent.push_back({t + ' ', {}});
    TypedCopy copy;
    copy.text.assign(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 4000));
    const CopyResult result = checkCopy(sent, copy);
    const std::string report = copyReportJson(result);
    fuzz::require(validUtf8(report));
    const nlohmann::json parsed = nlohmann::json::parse(report);
    fuzz::require(parsed["sent_characters"] == result.sentCharacters);
    fuzz::require(parsed["correct"] == result.correct);
    fuzz::require(parsed["substituted"] == result.substituted);
    fuzz::require(parsed["missed"] == result.missed);
    fuzz::require(parsed["extra"] == result.extra);
    fuzz::require(parsed["texts"].size() == result.texts.size());
    return 0;
}

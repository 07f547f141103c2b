// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/answer_key.h"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <ostream>

#include "playback/audio_export.h"
#include "synth/code_table.h"
#include "synth/names.h"
#include "synth/renderer.h"

namespace tavik {
namespace {

// Collects when each sent text sounds while the run's buffers pass through, and writes the result
// in one of five formats. Append opens an entry when the text number changes and stretches it over
// the sounding samples; write then turns the entries into lines, using the helpers here for times
// and escaping. Times stay whole sample counts until they are printed, so rounding happens once,
// in the format's own unit.
std::string shownText(std::span<const std::uint8_t> sending) {
    std::string shown;
    for (const std::uint8_t ch : sending) {
        switch (ch) {
            case '#':
            case '&':
            case '(':
            case '+':
            case '\\':
            case '^':
                shown += displayTextOf(ch);
                break;
            default:
                shown += static_cast<char>(ch);
        }
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

// h:mm:ss.mmm (separator '.' or ','), the milliseconds rounded down for a start and up for an
// end, so that a cue covers the sound.
std::string clock(std::uint64_t samples, char separator, bool roundUp) {
    // At 8000 samples per second a millisecond is 8 samples: sample 12001 gives 1500 ms as a start
    // and (12001 + 7) / 8 = 1501 ms as an end.
    const std::uint64_t perMs = kRecordingRate / 1000;
    const std::uint64_t ms = roundUp ? (samples + perMs - 1) / perMs : samples / perMs;
    char text[48];
    // Minutes and seconds wrap at 60, hours do not: 3661005 ms prints as 01:01:01 and 005.
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu%c%03llu",
                  static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60), separator,
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

// [mm:ss.xx], hundredths rounded down.
std::string lyricsTime(std::uint64_t samples) {
    // A hundredth is 80 samples: 500000 samples are 6250 hundredths, printed as [01:02.50].
    const std::uint64_t cs = samples / (kRecordingRate / 100);
    char text[40];
    std::snprintf(
        text, sizeof text, "[%02llu:%02llu.%02llu]", static_cast<unsigned long long>(cs / 6000),
        static_cast<unsigned long long>(cs / 100 % 60), static_cast<unsigned long long>(cs % 100));
    return text;
}

// Six decimals hold a time exactly, as one sample lasts 125 microseconds: 12001 samples give
// 1.500125.
std::string seconds(std::uint64_t samples) {
    char text[40];
    std::snprintf(
        text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(samples / kRecordingRate),
        static_cast<unsigned long long>(samples % kRecordingRate * 1000000 / kRecordingRate));
    return text;
}

// Cue text is markup in WebVTT, so these three characters must be written as entities to be shown
// as themselves.
std::string vttEscaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

// Quotes a field only when it holds a comma, a quote or a line feed, and doubles the quotes
// inside: a"b becomes "a""b".
std::string csvField(std::string_view s) {
    if (s.find_first_of(",\"\n") == std::string_view::npos) return std::string(s);
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// The extension is matched without regard to case; an unknown or absent one gives nullopt.
std::optional<KeyFormat> keyFormatOfPath(std::string_view path) {
    const std::string e = lowerCase(extensionOf(path));
    if (e == "txt") return KeyFormat::Text;
    if (e == "lrc") return KeyFormat::Lyrics;
    if (e == "vtt") return KeyFormat::WebVtt;
    if (e == "srt") return KeyFormat::SubRip;
    if (e == "csv") return KeyFormat::Csv;
    return std::nullopt;
}

void AnswerKey::append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) {
    // Times are kept at 8000 samples per second whatever the format: a wider format's samples
    // are counted in steps of its rate factor, a sounding one marking the step it falls in.
    const bool wide = what.format.bits == 16;
    // 1 at 8000 samples per second, 6 at 48000. The lower bound of 1 keeps the divisions below
    // from dividing by zero.
    const std::uint32_t factor = std::max<std::uint32_t>(1, what.format.rate / kRecordingRate);
    // The count is in bytes, and a 16-bit sample takes two.
    const std::uint32_t n = wide ? count / 2 : count;
    const auto sounds = [&](std::uint32_t i) {
        return wide ? (samples[2 * i] | samples[2 * i + 1]) != 0 : samples[i] != kSilence;
    };
    // Where this buffer starts, in samples of its own rate.
    const std::uint64_t at = wide ? widePosition_ : position_ * factor;
    // The text number, not the wording, separates entries, so two equal texts in a row get an
    // entry each. The unset text_ differs from every number, so the first character opens one.
    if (what.kind == SentKind::Character && !what.sending.empty() && text_ != what.text) {
        text_ = what.text;
        sounded_ = false;
        entries_.push_back({shownText(what.sending), position_, position_});
    }
    if (what.kind == SentKind::Character && text_ == what.text && !entries_.empty()) {
        KeyEntry& e = entries_.back();
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!sounds(i)) continue;
            // The start is set once, by the first sounding sample; the end moves with each later
            // one. With a factor of 6, a first sound at wide sample 13 gives start 2 and end 3.
            if (!sounded_) e.start = (at + i) / factor;
            sounded_ = true;
            e.end = (at + i) / factor + 1;
        }
        // While nothing has sounded, the entry is an empty span that moves along to the end of the
        // buffer.
        if (!sounded_) e.start = e.end = (at + n) / factor;
    }
    // Buffers of every kind advance the time, so pauses between texts count. The wide count keeps
    // the remainder: with a factor of 6, two buffers of 100 samples reach 200 / 6 = 33, not 16 +
    // 16.
    widePosition_ = at + n;
    position_ = widePosition_ / factor;
}

// Writes the entries in sending order. The title is used by the lyrics and WebVTT formats alone.
void AnswerKey::write(std::ostream& out, KeyFormat format, const std::string& title) const {
    switch (format) {
        case KeyFormat::Text:
            for (const KeyEntry& e : entries_) out << e.text << '\n';
            break;
        case KeyFormat::Lyrics:
            if (!title.empty()) out << "[ti:" << title << "]\n";
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const KeyEntry& e = entries_[i];
                out << lyricsTime(e.start) << e.text << '\n';
                // A blank line clears the text when the next does not follow at once.
                if (i + 1 == entries_.size() ||
                    lyricsTime(entries_[i + 1].start) != lyricsTime(e.end)) {
                    // Times are compared as printed: an end at 800 and a next start at 860 both
                    // show 10 hundredths, so no blank line comes between them.
                    out << lyricsTime(e.end) << '\n';
                }
            }
            break;
        case KeyFormat::WebVtt:
            out << "WEBVTT";
            if (!title.empty()) out << " - " << title;
            out << "\n\n";
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const KeyEntry& e = entries_[i];
                // Cues are numbered from 1, and the empty line after the text ends the cue.
                out << i + 1 << '\n'
                    << clock(e.start, '.', false) << " --> " << clock(e.end, '.', true) << '\n'
                    << vttEscaped(e.text) << "\n\n";
            }
            break;
        case KeyFormat::SubRip:
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const KeyEntry& e = entries_[i];
                out << i + 1 << '\n'
                    << clock(e.start, ',', false) << " --> " << clock(e.end, ',', true) << '\n'
                    << e.text << "\n\n";
            }
            break;
        case KeyFormat::Csv:
            out << "start,end,text\n";
            for (const KeyEntry& e : entries_) {
                out << seconds(e.start) << ',' << seconds(e.end) << ',' << csvField(e.text) << '\n';
            }
            break;
    }
}

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/answer_key.h"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "playback/audio_export.h"
#include "synth/code_table.h"
#include "synth/names.h"
#include "synth/renderer.h"
#include "synth/written_text.h"

namespace tavik {
namespace {

// The text as written, without the blank that ends every text.
std::string writtenText(std::span<const std::uint8_t> sending) {
    // The view shares the bytes of `sending`, so trimming copies nothing; only blanks at the end
    // go, those inside the text stay.
    std::string_view text(reinterpret_cast<const char*>(sending.data()), sending.size());
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return writtenForm(text);
}

// h:mm:ss.mmm (separator '.' or ','), the milliseconds rounded down for a start and up for an
// end, so that a cue covers the sound.
std::string clock(std::uint64_t samples, char separator, bool roundUp) {
    // At 8000 samples per second a millisecond is 8 samples: 8001 samples give 1000 ms rounded
    // down and (8001 + 7) / 8 = 1001 ms rounded up, written 00:00:01.001.
    const std::uint64_t perMs = kRecordingRate / 1000;
    const std::uint64_t ms = roundUp ? (samples + perMs - 1) / perMs : samples / perMs;
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu%c%03llu",
                  static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60), separator,
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

// [mm:ss.xx], hundredths rounded down.
std::string lyricsTime(std::uint64_t samples) {
    // A hundredth is 80 samples, so 12345 samples give 154 and [00:01.54]. The minutes are not
    // wrapped at 60, as the format has no hours: one hour is [60:00.00].
    const std::uint64_t cs = samples / (kRecordingRate / 100);
    char text[40];
    std::snprintf(
        text, sizeof text, "[%02llu:%02llu.%02llu]", static_cast<unsigned long long>(cs / 6000),
        static_cast<unsigned long long>(cs / 100 % 60), static_cast<unsigned long long>(cs % 100));
    return text;
}

// Six decimals hold a time exactly, since one sample is 0.000125 s: 12345 samples leave 4345 after
// the whole second, written 1.543125, which samplesOf turns back into 12345.
std::string seconds(std::uint64_t samples) {
    char text[40];
    std::snprintf(
        text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(samples / kRecordingRate),
        static_cast<unsigned long long>(samples % kRecordingRate * 1000000 / kRecordingRate));
    return text;
}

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

// A field is quoted only when it holds a comma, a quote or a line break, and a quote inside is
// doubled: say "hi" becomes "say ""hi""". csvRecord undoes this.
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

std::optional<KeyFormat> keyFormatOfPath(std::string_view path) {
    const std::string e = lowerCase(extensionOf(path));
    if (e == "txt") return KeyFormat::Text;
    if (e == "lrc") return KeyFormat::Lyrics;
    if (e == "vtt") return KeyFormat::WebVtt;
    if (e == "srt") return KeyFormat::SubRip;
    if (e == "csv") return KeyFormat::Csv;
    return std::nullopt;
}

// Must be given the run's buffers in order, the silent ones included: the times come only from
// counting samples. A character of a new text opens an entry, later characters of that text
// stretch it, and other kinds of buffer just move the position on.
void AnswerKey::append(const std::uint8_t* samples, std::uint32_t count, const SentBuffer& what) {
    // Times are kept at 8000 samples per second whatever the format: a wider format's samples
    // are counted in steps of its rate factor, a sounding one marking the step it falls in.
    const bool wide = what.format.bits == 16;
    const std::uint32_t factor = std::max<std::uint32_t>(1, what.format.rate / kRecordingRate);
    // `count` is in bytes, and a 16-bit sample takes two of them.
    const std::uint32_t n = wide ? count / 2 : count;
    const auto sounds = [&](std::uint32_t i) {
        // A 16-bit sample is silent when both its bytes are 0; in the other format silence is the
        // code kSilence.
        return wide ? (samples[2 * i] | samples[2 * i + 1]) != 0 : samples[i] != kSilence;
    };
    // `at` is the buffer's first sample counted at the buffer's own rate, the scale in which the
    // offsets below are added before dividing by `factor`.
    const std::uint64_t at = wide ? widePosition_ : position_ * factor;
    // The new entry starts out empty at the current position; clearing `sounded_` lets its first
    // sound set the start.
    if (what.kind == SentKind::Character && !what.sending.empty() && text_ != what.text) {
        text_ = what.text;
        sounded_ = false;
        entries_.push_back({writtenText(what.sending), position_, position_});
    }
    if (what.kind == SentKind::Character && text_ == what.text && !entries_.empty()) {
        KeyEntry& e = entries_.back();
        if (what.keyedKnown) {
            // Noise and the like sound everywhere: the character's own signal is known.
            if (what.keyedEnd > what.keyedBegin) {
                // The start is set once, by the first sound of the text; the end moves on with
                // each later one.
                if (!sounded_) e.start = (at + what.keyedBegin) / factor;
                sounded_ = true;
                // The end is exclusive and taken from the last sounding sample, so a step sounding
                // only in part is covered. With factor 6, `at` 0 and a signal from 10 to 21, the
                // start is 10 / 6 = 1 and the end 20 / 6 + 1 = 4.
                e.end = (at + what.keyedEnd - 1) / factor + 1;
            }
        } else {
            for (std::uint32_t i = 0; i < n; ++i) {
                if (!sounds(i)) continue;
                if (!sounded_) e.start = (at + i) / factor;
                sounded_ = true;
                e.end = (at + i) / factor + 1;
            }
        }
        // Until something sounds, the empty entry is carried along to the end of each buffer. If
        // nothing ever does, start and end stay equal and soundingEntries drops it.
        if (!sounded_) e.start = e.end = (at + n) / factor;
    }
    widePosition_ = at + n;
    // Derived from the finer count rather than summed, so remainders are not lost: three 16-bit
    // buffers of 10 samples at factor 6 end at 1, 3 and 5, where adding 10 / 6 each time would
    // reach only 3.
    position_ = widePosition_ / factor;
}

std::vector<KeyEntry> AnswerKey::soundingEntries() const {
    // A text with nothing that sounds (a line of characters that have no code) has no cue.
    std::vector<KeyEntry> sounding;
    for (const KeyEntry& e : entries_) {
        if (e.end > e.start) sounding.push_back(e);
    }
    return sounding;
}

// readAnswerKey reads these formats back, so the note's prefix, the CSV heading and the time
// patterns must change in both places together.
void AnswerKey::write(std::ostream& out, KeyFormat format, const std::string& title) const {
    const std::vector<KeyEntry> entries = soundingEntries();
    // The run's note is one line: a line break in it would end the place it stands in.
    std::string note = runNote_;
    for (char& c : note) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    switch (format) {
        case KeyFormat::Text:
            if (!note.empty()) out << kRunNotePrefix << note << '\n';
            for (const KeyEntry& e : entries) out << e.text << '\n';
            break;
        case KeyFormat::Lyrics:
            if (!title.empty()) out << "[ti:" << title << "]\n";
            // The prefix loses its first two characters here and in WebVTT, where the tag or NOTE
            // marks the line instead; the reader cuts it in the same way.
            if (!note.empty()) out << "[re:" << kRunNotePrefix.substr(2) << note << "]\n";
            // Times are compared as printed, not in samples: an end at 8010 and a next start at
            // 8070 both print [00:01.00], so no blank line comes between them.
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const KeyEntry& e = entries[i];
                out << lyricsTime(e.start) << e.text << '\n';
                // A blank line clears the text when the next does not follow at once.
                if (i + 1 == entries.size() ||
                    lyricsTime(entries[i + 1].start) != lyricsTime(e.end)) {
                    out << lyricsTime(e.end) << '\n';
                }
            }
            break;
        case KeyFormat::WebVtt:
            out << "WEBVTT";
            if (!title.empty()) out << " - " << title;
            out << "\n\n";
            if (!note.empty()) out << "NOTE " << kRunNotePrefix.substr(2) << note << "\n\n";
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const KeyEntry& e = entries[i];
                out << i + 1 << '\n'
                    << clock(e.start, '.', false) << " --> " << clock(e.end, '.', true) << '\n'
                    << vttEscaped(e.text) << "\n\n";
            }
            break;
        // SubRip output leaves out both the title and the run's note.
        case KeyFormat::SubRip:
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const KeyEntry& e = entries[i];
                out << i + 1 << '\n'
                    << clock(e.start, ',', false) << " --> " << clock(e.end, ',', true) << '\n'
                    << e.text << "\n\n";
            }
            break;
        case KeyFormat::Csv:
            if (!note.empty()) out << kRunNotePrefix << note << '\n';
            out << "start,end,text\n";
            for (const KeyEntry& e : entries) {
                out << seconds(e.start) << ',' << seconds(e.end) << ',' << csvField(e.text) << '\n';
            }
            break;
    }
}

namespace {

// getline takes off the '\n' but leaves the '\r' of a file with CRLF line ends.
std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

std::string vttUnescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // An entity is replaced by its character and skipped whole; `i` stops on its last
            // character because the loop adds one more. The text is passed over once, so
            // "&amp;lt;" gives "&lt;" and not "<". An '&' that starts none of the three is kept.
            for (const auto& [name, c] :
                 {std::pair<std::string_view, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}}) {
                if (s.substr(i, name.size()) == name) {
                    out += c;
                    i += name.size() - 1;
                    goto next;
                }
            }
        }
        out += s[i];
    next:;
    }
    return out;
}

// The fields of one CSV record starting at `line`, reading more lines for a quoted line break.
std::vector<std::string> csvRecord(std::istream& in, std::string line) {
    // There is always at least one field, so fields.back() is valid from the start.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (;;) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                // Inside quotes a doubled quote stands for one and a single quote ends the
                // quoting: 1,2,"a""b" gives the fields 1, 2 and a"b.
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    fields.back() += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    fields.back() += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        // The record ends with its line unless a quote is still open. An open quote at the end of
        // the input ends it too, with what was read so far.
        if (!quoted || !std::getline(in, line)) break;
        line = withoutLineEnd(line);
        fields.back() += '\n';
    }
    return fields;
}

// Seconds as the key writes them ("12.345000"), in samples.
std::uint64_t samplesOf(const std::string& text) {
    char* end = nullptr;
    const double s = std::strtod(text.c_str(), &end);
    // Adding 0.5 rounds to the nearest sample, as the product may fall just below a whole number
    // and be cut to one sample less. Text that is no number gives 0.
    return s > 0 ? static_cast<std::uint64_t>(s * kRecordingRate + 0.5) : 0;
}

// "hh:mm:ss.mmm" (or with a comma) in samples; nullopt when it is none.
std::optional<std::uint64_t> clockSamples(std::string_view t) {
    unsigned h = 0, m = 0, sec = 0, ms = 0;
    char sep = 0;
    // All five parts are needed, so a time without hours such as "02:03.456" gives nullopt. What
    // follows the milliseconds is ignored.
    if (std::sscanf(std::string(t).c_str(), "%u:%u:%u%c%u", &h, &m, &sec, &sep, &ms) != 5) {
        return std::nullopt;
    }
    // 00:00:01.500 gives 1500 ms, and 8 samples to each make 12000.
    const std::uint64_t total = ((std::uint64_t{h} * 60 + m) * 60 + sec) * 1000 + ms;
    return total * (kRecordingRate / 1000);
}

}  // namespace

ReadKey readAnswerKey(std::istream& in, KeyFormat format) {
    ReadKey key;
    std::string line;
    // Stores the rest of the text as the run's note when it begins with the prefix; otherwise it
    // changes nothing and the caller treats the line as content.
    const auto note = [&](std::string_view text, std::string_view prefix) {
        if (text.substr(0, prefix.size()) != prefix) return false;
        key.runNote = std::string(text.substr(prefix.size()));
        return true;
    };
    switch (format) {
        case KeyFormat::Text:
            while (std::getline(in, line)) {
                line = withoutLineEnd(line);
                // A note is looked for only before the first entry, so a later line that begins
                // like one stays text. This format has no times, hence the zeros.
                if (key.entries.empty() && key.runNote.empty() && note(line, kRunNotePrefix)) {
                    continue;
                }
                if (!line.empty()) key.entries.push_back({line, 0, 0});
            }
            break;
        case KeyFormat::Csv:
            while (std::getline(in, line)) {
                line = withoutLineEnd(line);
                if (note(line, kRunNotePrefix) || line == "start,end,text" || line.empty()) {
                    continue;
                }
                // csvRecord may read further lines from `in` for a quoted text, so the loop goes
                // on after the whole record, not after its first line.
                const std::vector<std::string> fields = csvRecord(in, line);
                if (fields.size() < 3) continue;
                key.entries.push_back({fields[2], samplesOf(fields[0]), samplesOf(fields[1])});
            }
            break;
        case KeyFormat::Lyrics: {
            // A line of lyrics tells only its start, so the entry waits here until the next timed
            // line gives its end. [00:01.00]A followed by [00:02.50] makes an entry from 8000 to
            // 20000.
            std::optional<KeyEntry> open;
            while (std::getline(in, line)) {
                line = withoutLineEnd(line);
                // The 5 characters taken off are "[re:" and the closing bracket; the size check
                // comes first so that the length cannot wrap round.
                if (line.rfind("[re:", 0) == 0 && line.size() > 5 && line.back() == ']' &&
                    note(std::string_view(line).substr(4, line.size() - 5),
                         kRunNotePrefix.substr(2))) {
                    continue;
                }
                unsigned m = 0, sec = 0, cs = 0;
                int used = 0;
                // %n is not counted in sscanf's result, and `used` stays 0 when the closing
                // bracket is missing. Tags such as the title fail at the first number and are
                // skipped.
                if (std::sscanf(line.c_str(), "[%u:%u.%u]%n", &m, &sec, &cs, &used) != 3 ||
                    used == 0) {
                    continue;
                }
                const std::uint64_t at =
                    ((std::uint64_t{m} * 60 + sec) * 100 + cs) * (kRecordingRate / 100);
                if (open) {
                    open->end = at;
                    key.entries.push_back(*open);
                    open.reset();
                }
                const std::string text = line.substr(static_cast<std::size_t>(used));
                // A time with no text after it only closes the entry before it.
                if (!text.empty()) open = KeyEntry{text, at, at};
            }
            // With no later time in the file, the last entry keeps an end equal to its start.
            if (open) key.entries.push_back(*open);
            break;
        }
        case KeyFormat::WebVtt:
        case KeyFormat::SubRip: {
            // Set only inside a cue: the heading, the cue numbers and other lines outside one are
            // passed over because there are no times for them.
            std::optional<std::pair<std::uint64_t, std::uint64_t>> times;
            std::string text;
            const auto flush = [&] {
                if (times && !text.empty()) {
                    key.entries.push_back({format == KeyFormat::WebVtt ? vttUnescaped(text) : text,
                                           times->first, times->second});
                }
                times.reset();
                text.clear();
            };
            while (std::getline(in, line)) {
                line = withoutLineEnd(line);
                if (line.rfind("NOTE ", 0) == 0 && note(line.substr(5), kRunNotePrefix.substr(2))) {
                    continue;
                }
                const std::size_t arrow = line.find(" --> ");
                if (arrow != std::string::npos) {
                    // Closes a cue that no blank line ended, before its times are overwritten.
                    flush();
                    const auto start = clockSamples(std::string_view(line).substr(0, arrow));
                    const auto end = clockSamples(std::string_view(line).substr(arrow + 5));
                    // When either time cannot be read, `times` stays empty and the text that
                    // follows is dropped with it.
                    if (start && end) times = std::pair(*start, *end);
                } else if (line.empty()) {
                    flush();
                } else if (times) {
                    text += (text.empty() ? "" : "\n") + line;
                }
            }
            // The last cue may end with the file instead of a blank line.
            flush();
            break;
        }
    }
    return key;
}

}  // namespace tavik

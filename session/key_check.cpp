// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/key_check.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <sstream>

#include "config/settings_keys.h"
#include "playback/audio_export.h"
#include "session/copy_session.h"
#include "synth/renderer.h"
#include "synth/written_text.h"

namespace tavik {
namespace {

// The samples the session hears for the texts of the key: each text's characters spread over
// its cue (or a tenth of a second each in a key without times), its last sample sounding, and
// the silence between the cues.
std::uint64_t replayKey(const std::vector<KeyEntry>& entries, RecordingSink& sink) {
    // Counts the samples sent so far, which is also the position on the key's time line, so the
    // cues' start and end are compared with it directly.
    std::uint64_t at = 0;
    std::vector<std::uint8_t> samples;
    for (std::size_t t = 0; t < entries.size(); ++t) {
        const KeyEntry& e = entries[t];
        const std::string_view written = e.text;
        SendableText sendable = sendableText(
            std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
        std::vector<std::uint8_t>& text = sendable.bytes;
        for (std::uint8_t& c : text) {
            if (c < ' ') c = ' ';
        }
        // The closing blank also keeps the text from being empty, which the division by its size
        // below relies on.
        text.push_back(' ');
        // A cue that starts before the previous text's samples are used up gets no pause and
        // follows directly.
        if (e.start > at) {
            samples.assign(static_cast<std::size_t>(e.start - at), kSilence);
            sink.append(samples.data(), static_cast<std::uint32_t>(samples.size()),
                        {SentKind::Pause, 0, static_cast<std::uint32_t>(t), text, kClassicFormat});
            at = e.start;
        }
        const std::uint64_t span = e.end > e.start ? e.end - e.start : 800 * text.size();
        // Two bytes and the closing blank in a cue of 2402 samples get 800 each. The 2 left over
        // are made up by the next pause, which is measured from at. The minimum of 1 keeps
        // samples.back() valid in a cue shorter than its text.
        const std::uint64_t each = std::max<std::uint64_t>(1, span / text.size());
        for (const std::uint8_t c : text) {
            samples.assign(static_cast<std::size_t>(each), kSilence);
            // The one sounding sample stands last, so the character's sound ends exactly where its
            // share of the cue ends.
            if (c != ' ') samples.back() = 255;
            sink.append(
                samples.data(), static_cast<std::uint32_t>(samples.size()),
                {SentKind::Character, c, static_cast<std::uint32_t>(t), text, kClassicFormat});
            at += each;
        }
    }
    return at;
}

}  // namespace

CopyResult checkCopyAgainstKey(const std::vector<KeyEntry>& entries, const SettingsRecord& settings,
                               const TypedCopy& copy, Shell& shell,
                               const std::string& historyPath) {
    // The clock stands at 0 while the run begins and the key is replayed, so the session's times
    // count from 0. The lambda holds a reference, so the session sees the later change.
    std::uint32_t now = 0;
    CopySession session([&now] { return now; }, shell, HistoryPlace{historyPath});
    session.begin(settings);
    const std::uint64_t length = replayKey(entries, session.sink());
    // Samples become milliseconds, with a second added so that the last sound has ended by then.
    // At 8000 samples a second, 24000 samples give 3000 + 1000 = 4000.
    now = static_cast<std::uint32_t>(length / (kRecordingRate / 1000) + 1000);
    session.end(now);
    // The whole copy is accepted because nothing has been scored yet: update was not called, and
    // finish does the scoring.
    session.setCopy(copy);
    return session.finish();
}

NotedRun notedRun(const std::string& note) {
    NotedRun run;
    std::istringstream words(note);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        // The seed is taken before the settings keys are searched. The whole value must be a
        // number that fits 32 bits; "12x" or an empty value leaves the seed as it was.
        if (name == "Seed") {
            char* end = nullptr;
            const unsigned long n = std::strtoul(value.c_str(), &end, 10);
            if (end != value.c_str() && *end == '\0' && n <= 0xFFFFFFFFul) {
                run.seed = static_cast<std::uint32_t>(n);
            }
            continue;
        }
        const SettingKey* key = findSettingKey(name);
        if (key == nullptr) continue;
        // An unknown key or an unreadable value is passed over, and that setting keeps its
        // default.
        if (const std::optional<std::int64_t> v = readSettingText(*key, value)) {
            setSettingValue(run.settings, *key, *v);
        }
    }
    return run;
}

CopyResult checkCopyAgainstKeyFile(std::istream& key, const std::string& keyName,
                                   const TypedCopy& copy, Shell& shell,
                                   const std::string& historyPath, std::string& problem) {
    const std::optional<KeyFormat> format = keyFormatOfPath(keyName);
    // The format follows from the name alone. This failure and an empty key both return before a
    // session is made, so neither touches the history.
    if (!format) {
        problem = "an answer key is named .txt, .lrc, .vtt, .srt or .csv";
        return {};
    }
    const ReadKey read = readAnswerKey(key, *format);
    if (read.entries.empty()) {
        problem = "no texts in it";
        return {};
    }
    return checkCopyAgainstKey(read.entries, notedRun(read.runNote).settings, copy, shell,
                               historyPath);
}

}  // namespace tavik

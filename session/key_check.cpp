// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/key_check.h"

#include <algorithm>
#include <span>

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
        text.push_back(' ');
        if (e.start > at) {
            samples.assign(static_cast<std::size_t>(e.start - at), kSilence);
            sink.append(samples.data(), static_cast<std::uint32_t>(samples.size()),
                        {SentKind::Pause, 0, static_cast<std::uint32_t>(t), text, kClassicFormat});
            at = e.start;
        }
        const std::uint64_t span = e.end > e.start ? e.end - e.start : 800 * text.size();
        const std::uint64_t each = std::max<std::uint64_t>(1, span / text.size());
        for (const std::uint8_t c : text) {
            samples.assign(static_cast<std::size_t>(each), kSilence);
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
    std::uint32_t now = 0;
    CopySession session([&now] { return now; }, shell, HistoryPlace{historyPath});
    session.begin(settings);
    const std::uint64_t length = replayKey(entries, session.sink());
    now = static_cast<std::uint32_t>(length / (kRecordingRate / 1000) + 1000);
    session.end(now);
    session.setCopy(copy);
    return session.finish();
}

}  // namespace tavik

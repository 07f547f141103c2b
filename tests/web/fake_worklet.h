// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fake of the page's worklet: what the browser's sound device opened, posted, flushed, faded and
// closed, and the clock it reads.
#include <cstdint>
#include <vector>

#include "web/web_audio_output.h"

namespace tavik {

struct FakeWorklet {
    bool opens = true;
    AudioFormat opened;
    std::vector<std::uint32_t> posted;  // ids, in order
    std::vector<std::vector<std::uint8_t>> bytes;
    int flushes = 0;
    std::vector<std::uint32_t> fades;  // the frames of each fade asked for
    int closes = 0;
    double now = 0;

    WorkletPort port() {
        return {[this](const AudioFormat& f) {
                    opened = f;
                    return opens;
                },
                [this](std::uint32_t id, const std::uint8_t* b, std::uint32_t n) {
                    posted.push_back(id);
                    bytes.emplace_back(b, b + n);
                },
                [this] { ++flushes; },
                [this] { ++closes; },
                [this] { return now; },
                [this](std::uint32_t frames) { fades.push_back(frames); }};
    }
};

}  // namespace tavik

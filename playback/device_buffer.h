// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One output buffer of the wave-output device: its header and its samples. A buffer is
// identified by &header.
#include <cstddef>
#include <vector>

#include "playback/audio_output.h"
#include "synth/renderer.h"

namespace tavik {

// At 8000 Hz and 8 bits the samples are the classic renderer's buffer; a wider format (48000 Hz,
// 16 bits) gets `wide`, as long in time: kSampleBufferSize samples at 8000 Hz, at its rate and
// bytes per sample. The header points at whichever the format uses.
struct DeviceBuffer {
    WaveHeader header;
    SampleBuffer samples;
    std::vector<std::uint8_t> wide;
};

// The bytes of a buffer of `format`.
inline std::size_t deviceBufferBytes(const AudioFormat& format) {
    return std::size_t{kSampleBufferSize} * (format.rate / 8000) * format.bytesPerSample();
}

}  // namespace tavik

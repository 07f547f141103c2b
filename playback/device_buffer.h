#pragma once
// One output buffer of the wave-output device: its header and its samples. A buffer is
// identified by &header.
#include "playback/audio_output.h"
#include "synth/renderer.h"

namespace tavik {

struct DeviceBuffer {
    WaveHeader header;
    SampleBuffer samples;
};

}  // namespace tavik

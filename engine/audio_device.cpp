// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio_device.h"

#include <new>

namespace tavik {
namespace {

// Plays a practice run through one output device with two buffers, and ends the run when its
// limits are reached. openDevice allocates the buffers and sets up their headers; filled sound
// then goes through recordBuffer for the recording and the sinks, and through queueBuffer for the
// device. handleOpen gates queueing, reset and close, and it stays set after closeDevice until
// releaseDevice clears it. endOfText counts texts and leads both limits to endRunAtTextBoundary,
// while stopRunSound cuts a run short in the middle of a text.
void prepare(DeviceBuffer& buffer) {
    buffer.header = WaveHeader{};
    // The header points into the buffer's own storage, so wide must have its final size before
    // this runs; a later resize could leave the pointer dangling.
    buffer.header.data = buffer.wide.empty() ? buffer.samples.samples.data() : buffer.wide.data();
    buffer.header.length =
        buffer.wide.empty() ? kSampleBufferSize : static_cast<std::uint32_t>(buffer.wide.size());
    buffer.samples.fill = 0;
}

}  // namespace

void endRunAtTextBoundary(ProgramState& p) {
    p.flags.stopped = true;
    if (p.device.bufferA) queueBandEnd(p, *p.device.bufferA);
    // Fails while the band's fade is queued: its Done closes the device.
    closeDevice(p.device);
}

void queueBandEnd(ProgramState& p, DeviceBuffer& buffer) {
    const std::uint32_t bytes = renderBandEnd(p, buffer);
    // Zero bytes means there is no fade to play: the queue stays as it was, so the close in
    // endRunAtTextBoundary is not held up by it.
    if (bytes == 0) return;
    recordBuffer(p, buffer.header.data, bytes, SentKind::Pause, 0);
    buffer.header.tag = 0;
    // The fade need not fill the buffer, so the header is cut to the bytes rendered. prepare sets
    // the full length again at the next openDevice.
    buffer.header.length = bytes;
    queueBuffer(p.device, buffer.header);
}

void stopRunSound(ProgramState& p) {
    AudioDevice& device = p.device;
    DeviceBuffer* buffer = device.bufferA.get();
    // With no band heard, no handle or no buffer there is nothing to fade: the queue is returned
    // at once and the band dropped.
    if (!bandRunsOn(p) || !device.handleOpen || buffer == nullptr) {
        resetDevice(device);
        p.sound.band.reset();
        return;
    }
    if (device.output != nullptr) {
        // The fade length is given in samples, seconds times rate: 0.1 s at a rate of 8000 would
        // be 800.
        device.output->fadeOut(static_cast<std::uint32_t>(kBandFadeSeconds * device.format.rate));
    }
    // The device reads no buffer any more: one of them takes the recording's end.
    const std::uint32_t bytes = renderBandEnd(p, *buffer);
    // Recorded but not queued, unlike in queueBandEnd: the device makes its own fade from what it
    // is playing.
    if (bytes > 0) recordBuffer(p, buffer->header.data, bytes, SentKind::Pause, 0);
}

DeviceOpen openDevice(AudioDevice& device) {
    try {
        device.bufferA = std::make_unique<DeviceBuffer>();
        device.bufferB = std::make_unique<DeviceBuffer>();
        // The classic format plays from the fixed sample array. Any other format gets wide
        // storage, and prepare chooses between the two by whether wide is empty.
        if (device.format != kClassicFormat) {
            device.bufferA->wide.resize(deviceBufferBytes(device.format));
            device.bufferB->wide.resize(deviceBufferBytes(device.format));
        }
    } catch (const std::bad_alloc&) {
        // The second allocation or a resize can fail after the first buffer exists, so both are
        // dropped.
        device.bufferA.reset();
        device.bufferB.reset();
        return DeviceOpen::NoMemory;
    }
    if (device.output == nullptr || !device.output->open(device.format)) {
        device.bufferA.reset();
        device.bufferB.reset();
        device.handleOpen = false;
        return DeviceOpen::NoDevice;
    }
    device.handleOpen = true;
    prepare(*device.bufferA);
    prepare(*device.bufferB);
    return DeviceOpen::Opened;
}

bool openDeviceOrWarn(AudioDevice& device, Shell& shell) {
    const DeviceOpen opened = openDevice(device);
    if (opened == DeviceOpen::Opened) return true;
    shell.warningBeep();
    shell.messageBox(opened == DeviceOpen::NoMemory ? "Error allocating memory!"
                                                    : "Error opening waveform audio device!",
                     MessageIcon::Warning);
    return false;
}

void queueBuffer(AudioDevice& device, WaveHeader& header) {
    if (device.handleOpen && device.output != nullptr) device.output->write(header);
}

void resetDevice(AudioDevice& device) {
    if (device.handleOpen && device.output != nullptr) device.output->reset();
}

bool closeDevice(AudioDevice& device) {
    // False can mean that no handle is held or that the device refused. handleOpen is left alone
    // here, because the buffers must outlive the close until its notification.
    if (!device.handleOpen || device.output == nullptr) return false;
    return device.output->close();
}

void releaseDevice(AudioDevice& device) {
    device.bufferA.reset();
    device.bufferB.reset();
    device.handleOpen = false;
}

DeviceBuffer* bufferOf(AudioDevice& device, const WaveHeader* header) {
    if (header == nullptr) return nullptr;
    // Matched by address alone, without reading the header; groupSequencer uses the nullptr result
    // to ignore a buffer that is not one of these two.
    if (device.bufferA && &device.bufferA->header == header) return device.bufferA.get();
    if (device.bufferB && &device.bufferB->header == header) return device.bufferB.get();
    return nullptr;
}

void startTimeLimit(ProgramState& p) {
    if (p.settings.TimeLimit == 0) return;
    TimeLimitState& t = p.timeLimit;
    t.timeLimitStart = p.device.output != nullptr ? p.device.output->tickCount() : 0;
    // Minutes become milliseconds in 32-bit arithmetic that may wrap. Starting at 4294900000 with
    // a limit of 2, the end is 52704, below the start, and timeLimitWrapped is set.
    t.timeLimitEnd = t.timeLimitStart + static_cast<std::uint32_t>(p.settings.TimeLimit) * 60000u;
    t.timeLimitWrapped = t.timeLimitEnd < t.timeLimitStart;
}

void checkTimeLimit(ProgramState& p) {
    if (p.settings.TimeLimit == 0) return;
    const TimeLimitState& t = p.timeLimit;
    const std::uint32_t now = p.device.output != nullptr ? p.device.output->tickCount() : 0;
    // After a wrap, ticks above the start are still early. With start 4294900000 and end 52704,
    // 4294950000 has not passed but 60000 has. Without a wrap, start 1000 and one minute give
    // 61000, passed from 61001 on.
    const bool passed = t.timeLimitWrapped ? (now <= t.timeLimitStart && now > t.timeLimitEnd)
                                           : (now > t.timeLimitEnd);
    if (passed) endRunAtTextBoundary(p);
}

void endOfText(ProgramState& p) {
    // Counted only once the text has ended, so recordBuffer labels a text's own buffers with the
    // number of texts completed before it.
    ++p.textsCompleted;
    if (p.settings.TimeLimit != 0) checkTimeLimit(p);
    // The stopped test keeps a run that the time limit has just ended from being ended a second
    // time, which would queue and close again.
    if (!p.flags.stopped && p.textLimit != 0 && p.textsCompleted >= p.textLimit) {
        endRunAtTextBoundary(p);
    }
}

void recordBuffer(ProgramState& p, const std::uint8_t* bytes, std::uint32_t count, SentKind kind,
                  std::uint8_t ch) {
    if (p.flags.recordWav) appendToWavFile(p.wav, bytes, count);
    if (p.sinks.empty()) return;
    SentBuffer what{
        kind, ch, p.textsCompleted, {p.text.SendText.data(), p.text.sendLength}, p.device.format};
    // The keyed range is passed on only for a character rendered with a band outside classic
    // sound; pauses and clips leave keyedKnown at its default.
    if (kind == SentKind::Character && p.sound.band && !p.sound.classic) {
        what.keyedKnown = true;
        what.keyedBegin = p.sound.keyedBegin;
        what.keyedEnd = p.sound.keyedEnd;
    }
    what.introducing = p.introduction.current;
    for (RecordingSink* sink : p.sinks) sink->append(bytes, count, what);
}

}  // namespace tavik

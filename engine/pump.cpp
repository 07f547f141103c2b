// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/pump.h"

#include "engine/audio_device.h"

namespace tavik {

// A null from bufferOf sends nothing, yet sendNextItem still advances the position.
void sendItem(ProgramState& p, WaveHeader* header, ItemKind kind, std::uint8_t ch) {
    DeviceBuffer* buffer = bufferOf(p.device, header);
    if (buffer == nullptr) return;
    std::uint32_t bytes = 0;
    switch (kind) {
        case ItemKind::Character:
            bytes = renderCharacterItem(p, ch, *buffer);
            break;
        case ItemKind::Pause:
            bytes = renderPauseItem(p, *buffer);
            break;
        case ItemKind::Clip:
            bytes = renderClipItem(p, ch, *buffer);
            break;
        case ItemKind::Band:
            bytes = renderBandItem(p, *buffer);
            break;
    }
    // A band stretch is recorded as a pause, with character 0.
    recordBuffer(p, buffer->header.data, bytes,
                 kind == ItemKind::Character ? SentKind::Character
                 : kind == ItemKind::Clip    ? SentKind::Clip
                                             : SentKind::Pause,
                 kind == ItemKind::Character || kind == ItemKind::Clip ? ch : 0);
    // The character a buffer carries, so that it can be shown once heard; 0 for the rest.
    buffer->header.tag = kind == ItemKind::Character ? ch : 0;
    buffer->header.length = bytes;
    queueBuffer(p.device, buffer->header);
}

// The count must be at least 1, since one item is sent before any comparison with it.
void startSequence(ProgramState& p, PumpState& pump, WaveHeader* first, WaveHeader* second,
                   ItemKind kind, std::uint16_t count) {
    pump.position = 0;
    if (first != nullptr) {
        sendItem(p, first, kind, p.text.SendText[0]);
        pump.position = 1;
        pump.parked = nullptr;
        // With a count of 1, the second buffer must stay idle: sending in it would move the
        // position to 2, past the equality test that sets last.
        if (pump.position == count) {
            pump.last = first;
            pump.parked = second;
            return;
        }
    }
    sendNextItem(p, pump, second, kind, count);
}

// With three items in A and B, A returns as More and takes item 2, B then returns as Parked, and A
// finally as Last.
Returned bufferReturned(PumpState& pump, WaveHeader* b, std::uint16_t count) {
    if (pump.position < count) return Returned::More;
    if (b == pump.last) {
        // Cleared so that the same buffer, reused for the pause, comes back as Held and not as
        // Last again.
        pump.last = nullptr;
        return Returned::Last;
    }
    if (b == pump.held) {
        pump.held = nullptr;
        return Returned::Held;
    }
    pump.parked = b;
    return Returned::Parked;
}

void sendNextItem(ProgramState& p, PumpState& pump, WaveHeader* b, ItemKind kind,
                  std::uint16_t count) {
    sendItem(p, b, kind, p.text.SendText[pump.position]);
    ++pump.position;
    if (pump.position == count) pump.last = b;
}

// The position stays at the count, so the buffer's return gets past the More test and is matched
// against held.
void holdWithPause(ProgramState& p, PumpState& pump, WaveHeader* b) {
    sendItem(p, b, ItemKind::Pause, 0);
    pump.held = b;
}

}  // namespace tavik

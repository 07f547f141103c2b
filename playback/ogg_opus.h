// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ogg Opus written with libopus and libogg, the encoder set for a keyed tone: the CELT layer
// alone (restricted low delay) at the lowest complexity, which encodes the tone as well as the
// full search does at several times the speed (docs/performance.md).
#include <cstdint>
#include <string>
#include <vector>

struct OpusEncoder;

namespace tavik {

class OggOpusWriter {
  public:
    OggOpusWriter();
    ~OggOpusWriter();
    OggOpusWriter(const OggOpusWriter&) = delete;
    OggOpusWriter& operator=(const OggOpusWriter&) = delete;

    // Starts the stream on `fd` (8000, 12000, 16000, 24000 or 48000 samples per second) with
    // its headers; the title and the comment are tags when not empty. false with the reason in
    // `error`.
    bool open(int fd, int rate, const std::string& title, const std::string& comment,
              std::string& error);
    // Samples in -1..1. false (the system's reason in errno) when the stream cannot be written.
    bool write(const float* samples, std::size_t n);
    // Encodes what is left and ends the stream: it decodes to exactly the samples written.
    bool finish();

  private:
    bool encodeFrame(const float* frame, bool last);
    bool writePages(bool flush);

    struct Stream;
    Stream* stream_ = nullptr;
    OpusEncoder* encoder_ = nullptr;
    int fd_ = -1;
    int rate_ = 0;
    int frame_ = 0;               // samples a packet carries
    int lookahead_ = 0;           // the encoder's delay, samples at rate_
    std::vector<float> pending_;  // samples not yet a whole frame
    std::uint64_t written_ = 0;   // samples given to write()
    std::uint64_t encoded_ = 0;   // samples encoded, padding included
    std::int64_t packets_ = 0;
};

}  // namespace tavik

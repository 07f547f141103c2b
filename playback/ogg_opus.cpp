// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/ogg_opus.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace tavik {
namespace {

// Granule positions of Ogg Opus count at 48000 per second whatever the input's rate.
constexpr std::int64_t kGranuleRate = 48000;
// A fixed serial number: the same run gives the same file.
constexpr int kSerial = 0x5441564B;

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// errno tells why it failed.
bool writeAll(int fd, const unsigned char* data, long size) {
    int errnum = 0;
    if (size <= 0 || platform::writeAll(fd, data, static_cast<std::size_t>(size), errnum)) {
        return true;
    }
    errno = errnum;
    return false;
}

}  // namespace

struct OggOpusWriter::Stream {
    ogg_stream_state state{};
};

OggOpusWriter::OggOpusWriter() = default;

OggOpusWriter::~OggOpusWriter() {
    if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
    if (stream_ != nullptr) {
        ogg_stream_clear(&stream_->state);
        delete stream_;
    }
}

bool OggOpusWriter::open(int fd, int rate, const std::string& title, const std::string& comment,
                         std::string& error) {
    int status = OPUS_OK;
    encoder_ = opus_encoder_create(rate, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &status);
    if (encoder_ == nullptr || status != OPUS_OK) {
        error = std::string("Opus encoder: ") + opus_strerror(status);
        return false;
    }
    opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(0));
    opus_encoder_ctl(encoder_, OPUS_GET_LOOKAHEAD(&lookahead_));
    fd_ = fd;
    rate_ = rate;
    frame_ = rate / 50;  // 20 ms, the longest frame of the CELT layer
    stream_ = new Stream;
    ogg_stream_init(&stream_->state, kSerial);

    // The identification header, alone on the first page.
    std::vector<unsigned char> head = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1};
    const auto preSkip = static_cast<std::uint16_t>(lookahead_ * (kGranuleRate / rate));
    head.push_back(static_cast<unsigned char>(preSkip & 0xFF));
    head.push_back(static_cast<unsigned char>(preSkip >> 8));
    put32(head, static_cast<std::uint32_t>(rate));
    head.insert(head.end(), {0, 0, 0});  // output gain 0, channel mapping family 0
    ogg_packet packet{};
    packet.packet = head.data();
    packet.bytes = static_cast<long>(head.size());
    packet.b_o_s = 1;
    packet.packetno = packets_++;
    ogg_stream_packetin(&stream_->state, &packet);
    // The comment header, on pages of its own.
    std::vector<unsigned char> tags = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's'};
    const std::string vendor = opus_get_version_string();
    put32(tags, static_cast<std::uint32_t>(vendor.size()));
    tags.insert(tags.end(), vendor.begin(), vendor.end());
    std::vector<std::string> comments = {"ENCODER=Tavik"};
    if (!title.empty()) comments.push_back("TITLE=" + title);
    if (!comment.empty()) comments.push_back("COMMENT=" + comment);
    put32(tags, static_cast<std::uint32_t>(comments.size()));
    for (const std::string& c : comments) {
        put32(tags, static_cast<std::uint32_t>(c.size()));
        tags.insert(tags.end(), c.begin(), c.end());
    }
    if (!writePages(true)) {
        error = std::strerror(errno);
        return false;
    }
    packet = ogg_packet{};
    packet.packet = tags.data();
    packet.bytes = static_cast<long>(tags.size());
    packet.packetno = packets_++;
    ogg_stream_packetin(&stream_->state, &packet);
    if (!writePages(true)) {
        error = std::strerror(errno);
        return false;
    }
    pending_.reserve(static_cast<std::size_t>(frame_));
    return true;
}

bool OggOpusWriter::writePages(bool flush) {
    ogg_page page;
    for (;;) {
        const int got = flush ? ogg_stream_flush(&stream_->state, &page)
                              : ogg_stream_pageout(&stream_->state, &page);
        if (got == 0) return true;
        if (!writeAll(fd_, page.header, page.header_len) ||
            !writeAll(fd_, page.body, page.body_len)) {
            return false;
        }
    }
}

bool OggOpusWriter::encodeFrame(const float* frame, bool last) {
    unsigned char data[1500];
    const opus_int32 bytes = opus_encode_float(encoder_, frame, frame_, data, sizeof data);
    if (bytes < 0) {
        errno = EIO;
        return false;
    }
    encoded_ += static_cast<std::uint64_t>(frame_);
    // A packet's position counts every sample decodable through it, the encoder's delay (the
    // pre-skip) included; the last one's ends the stream at the last sample written, so that
    // the decoder drops the padding after it.
    const std::int64_t factor = kGranuleRate / rate_;
    const auto samples = static_cast<std::int64_t>(last ? written_ + lookahead_ : encoded_);
    ogg_packet packet{};
    packet.packet = data;
    packet.bytes = bytes;
    packet.e_o_s = last ? 1 : 0;
    packet.granulepos = samples * factor;
    packet.packetno = packets_++;
    ogg_stream_packetin(&stream_->state, &packet);
    return writePages(last);
}

bool OggOpusWriter::write(const float* samples, std::size_t n) {
    written_ += n;
    while (n > 0) {
        const std::size_t take = std::min(n, static_cast<std::size_t>(frame_) - pending_.size());
        pending_.insert(pending_.end(), samples, samples + take);
        samples += take;
        n -= take;
        if (pending_.size() == static_cast<std::size_t>(frame_)) {
            if (!encodeFrame(pending_.data(), false)) return false;
            pending_.clear();
        }
    }
    return true;
}

bool OggOpusWriter::finish() {
    // The encoder's delay is filled with silence so that the last samples are encoded too.
    const std::uint64_t needed = written_ + static_cast<std::uint64_t>(lookahead_);
    do {
        pending_.resize(static_cast<std::size_t>(frame_), 0.0f);
        const bool last = encoded_ + static_cast<std::uint64_t>(frame_) >= needed;
        if (!encodeFrame(pending_.data(), last)) return false;
        pending_.clear();
        if (last) break;
    } while (true);
    return true;
}

}  // namespace tavik

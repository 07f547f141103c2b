// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/audio_export.h"

#include "playback/ogg_opus.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "playback/wav_recorder.h"
#include "synth/names.h"

namespace tavik {
namespace {

// Writes the sound of a run to a file, a pipe or standard output, as WAV or in a compressed
// format. Buffers arrive as 8 or 16-bit samples, become floats, pass through a resampler when the
// rates differ, and are then encoded for the chosen format. Opening must succeed before buffers
// have any effect, and finishing drains the resampler and the encoder before the descriptor is
// closed. The first failure stops further output and is reported when the export finishes. An
// existing file is replaced by a rename at the very end, so a failed export leaves it as it was.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
// Lossy encoders add ringing of their own: a full-scale tone with hard edges decodes with
// peaks up to a third above it. The lossy formats are written this much lower (-4 dB), so
// that what a player decodes stays within full scale.
constexpr float kLossyHeadroom = 0.631F;

// The container and the codec are combined in one value. exportProblem tests the same value that
// openSndfile later opens with, so the check and the real opening agree.
int sndfileFormat(ExportFormat format) {
    switch (format) {
        case ExportFormat::Flac:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case ExportFormat::Ogg:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case ExportFormat::Opus:
            return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        case ExportFormat::Mp3:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        case ExportFormat::Wav:
            break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// Zero means the failing call gave no reason, as when writeAllAt gets a short count without an
// error number.
std::string systemReason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

// Low byte first whatever the host's byte order, as RIFF needs: 8000 (0x1F40) is stored as 40 1F.
void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void put64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// Both set errno when they fail.
bool writeAll(int fd, const void* data, std::size_t count) {
    int errnum = 0;
    if (platform::writeAll(fd, data, count, errnum)) return true;
    // The error number is handed on through errno because emit and finish build their messages
    // from it right after the call.
    errno = errnum;
    return false;
}

bool writeAllAt(int fd, const void* data, std::size_t count, std::uint64_t offset) {
    int errnum = 0;
    // A short count is a failure too: a header written in part would leave its sizes inconsistent.
    if (platform::writeFileAt(fd, offset, data, count, errnum) == static_cast<long long>(count)) {
        return true;
    }
    errno = errnum;
    return false;
}

// libsndfile's view of a growing file in memory: for formats whose header is completed by
// seeking back, written out in one piece when a pipe cannot seek.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};

// The five memory functions are libsndfile's callbacks; the user pointer is the MemoryFile given
// to sf_open_virtual, which must stay at its address until sf_close.
sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? m->position
                                                 : static_cast<sf_count_t>(m->bytes.size());
    // A seek before the start is refused and leaves the position alone. One past the end is
    // allowed: memoryRead then gives 0 bytes, and memoryWrite fills the gap with zeros.
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}

sf_count_t memoryRead(void* to, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes.size());
    // Cut to what is left: with 100 bytes held and the position at 90, a request for 32 gives 10.
    // The outer max keeps the count from going negative when the position lies past the end.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->position));
    if (n > 0) std::memcpy(to, m->bytes.data() + m->position, static_cast<std::size_t>(n));
    m->position += n;
    return n;
}

sf_count_t memoryWrite(const void* from, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto end = static_cast<std::size_t>(m->position + count);
    // Grows the buffer but never shrinks it, so going back to rewrite the header overwrites those
    // bytes and keeps the sound that follows.
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->position, from, static_cast<std::size_t>(count));
    m->position += count;
    return count;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

}  // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
    const std::string n = lowerCase(name);
    if (n == "wav") return ExportFormat::Wav;
    if (n == "flac") return ExportFormat::Flac;
    if (n == "ogg" || n == "oga" || n == "vorbis") return ExportFormat::Ogg;
    if (n == "opus") return ExportFormat::Opus;
    if (n == "mp3") return ExportFormat::Mp3;
    return std::nullopt;
}

std::optional<ExportFormat> exportFormatOfPath(std::string_view path) {
    const std::string_view extension = extensionOf(path);
    // "vorbis" is accepted as the name of a format but not as a file extension; the other names
    // serve as both.
    if (lowerCase(extension) == "vorbis") return std::nullopt;
    return exportFormatNamed(extension);
}

std::string_view exportFormatName(ExportFormat format) {
    switch (format) {
        case ExportFormat::Wav:
            return "wav";
        case ExportFormat::Flac:
            return "flac";
        case ExportFormat::Ogg:
            return "ogg";
        case ExportFormat::Opus:
            return "opus";
        case ExportFormat::Mp3:
            return "mp3";
    }
    return "wav";
}

// A path that names neither a FIFO nor a character device gives false, and open then treats it as
// an ordinary file with the overwrite rules.
bool isStreamTarget(const std::string& path) {
    const platform::FileKind kind = platform::infoAt(path).kind;
    return kind == platform::FileKind::Fifo || kind == platform::FileKind::CharDevice;
}

// True when format, sample width and rate all match the input, so that the samples need neither
// resampling nor a change of width. Title and comment are not considered.
bool isPlainRecording(const ExportSettings& s) {
    return s.format == ExportFormat::Wav && s.bits == s.input.bits &&
           s.rate == static_cast<int>(s.input.rate);
}

std::string exportProblem(const ExportSettings& s) {
    if (s.format == ExportFormat::Wav) {
        if (s.bits != 8 && s.bits != 16) return "a WAV file holds 8 or 16 bits per sample";
        return {};
    }
    if (s.format == ExportFormat::Opus) {
        // Checked here by hand because the format does not go through sf_format_check below.
        if (s.rate != 8000 && s.rate != 48000) return "Opus takes 8000 or 48000 samples per second";
        return {};  // written with libopus itself
    }
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = 1;
    info.format = sndfileFormat(s.format);
    if (sf_format_check(&info) == 0) {
        return "this system's libsndfile cannot write " + std::string(exportFormatName(s.format)) +
               " at " + std::to_string(s.rate) + " Hz";
    }
    return {};
}

std::uint64_t exportedFrames(std::uint64_t recorded, int rate, int inputRate) {
    const auto r = static_cast<std::uint64_t>(rate);
    const auto in = static_cast<std::uint64_t>(inputRate);
    // Adding half the divisor rounds to the nearest frame: 1001 samples from 8000 to 11025 Hz are
    // 1379.503 frames, and (11036025 + 4000) / 8000 gives 1380. It works from the total and not
    // from each buffer, so roundings do not add up over a run.
    return (recorded * r + in / 2) / in;
}

struct AudioExport::Impl {
    ExportSettings settings;
    std::string path;         // as the user named it; "-" for standard output
    std::string replacement;  // the file written beside the one it will replace
    std::string target;       // what the replacement takes the place of
    int fd = -1;
    bool toStdout = false;
    bool throughDevice = false;  // a FIFO or a character device, written through, never removed
    // Decides whether the WAV header is rewritten with real sizes, and whether an MP3 stream has
    // to be built in memory first.
    bool seekable = false;
    bool failed = false;
    std::string error;

    // WAV written here; every other format through libsndfile.
    std::uint32_t dataOffset = 0;  // where the samples start
    bool rf64 = false;             // past 4 GiB: the header is RF64's, as long as the WAV one
    std::uint64_t dataBytes = 0;

    std::unique_ptr<OggOpusWriter> opus;  // Opus is written here too
    // The handles sf and resampler are plain pointers that finish releases; the struct has no
    // destructor to do it.
    SNDFILE* sf = nullptr;
    std::unique_ptr<MemoryFile> memory;
    SF_VIRTUAL_IO virtualIo{};

    soxr_t resampler = nullptr;
    // Counted at the input's rate, while written is at the file's rate; exportedFrames converts
    // between the two.
    std::uint64_t recorded = 0;  // samples of the run received
    std::uint64_t written = 0;   // frames of the file
    std::vector<float> in;
    std::vector<float> out;
    std::vector<std::uint8_t> bytes;
    std::vector<short> shorts;
    std::vector<float> lowered;  // the frames of a lossy format, with its headroom

    void fail(std::string why) {
        // The first reason is kept, since later failures are often only its consequences.
        if (!failed) error = std::move(why);
        failed = true;
    }

    std::string name() const { return toStdout ? "standard output" : path; }

    // The length depends on the tags alone and not on the data size, so the header written at
    // opening can be overwritten in place later without moving the samples.
    std::vector<std::uint8_t> wavHeader(std::uint64_t data) const {
        const int bytesPerSample = settings.bits / 8;
        // 12 bytes of RIFF head and 24 of the fmt chunk: 8 for its name and size, 16 for its
        // fields.
        std::vector<std::uint8_t> h(12 + 24);
        std::memcpy(&h[0], "RIFF", 4);
        std::memcpy(&h[8], "WAVE", 4);
        std::memcpy(&h[12], "fmt ", 4);
        put32(&h[16], 16);
        put16(&h[20], 1);  // PCM
        put16(&h[22], 1);  // mono
        put32(&h[24], static_cast<std::uint32_t>(settings.rate));
        put32(&h[28], static_cast<std::uint32_t>(settings.rate * bytesPerSample));
        put16(&h[32], static_cast<std::uint32_t>(bytesPerSample));
        put16(&h[34], static_cast<std::uint32_t>(settings.bits));
        // LIST INFO: the title (INAM) and the comment (ICMT), each NUL-terminated and padded
        // to an even size.
        std::vector<std::pair<const char*, std::string>> tags;
        if (!settings.title.empty()) tags.emplace_back("INAM", settings.title);
        if (!settings.comment.empty()) tags.emplace_back("ICMT", settings.comment);
        if (!tags.empty()) {
            const std::size_t list = h.size();
            h.resize(list + 12);
            std::memcpy(&h[list], "LIST", 4);
            std::memcpy(&h[list + 8], "INFO", 4);
            for (auto& [id, value] : tags) {
                std::string text = value;
                text.push_back('\0');
                // The size stored below includes the padding byte: "CQR" with its NUL is 4 bytes,
                // while "CQ" grows from 3 to 4.
                if (text.size() % 2 != 0) text.push_back('\0');
                const std::size_t at = h.size();
                h.resize(at + 8 + text.size());
                std::memcpy(&h[at], id, 4);
                put32(&h[at + 4], static_cast<std::uint32_t>(text.size()));
                std::memcpy(&h[at + 8], text.data(), text.size());
            }
            // A chunk's size leaves out its own 8 bytes of name and size, but includes the INFO
            // mark.
            put32(&h[list + 4], static_cast<std::uint32_t>(h.size() - list - 8));
        }
        const std::size_t at = h.size();
        h.resize(at + 8);
        std::memcpy(&h[at], "data", 4);
        // The RIFF size leaves out the first 8 bytes. Without tags the header is 44 bytes, so
        // 16000 bytes of samples give a RIFF size of 16036 and a data size of 16000. A stream
        // cannot be corrected later and so gets the unknown mark from the start.
        const bool known = seekable && data + h.size() - 8 <= kUnknownSize;
        put32(&h[4], known ? static_cast<std::uint32_t>(h.size() - 8 + data) : kUnknownSize);
        put32(&h[at + 4], known ? static_cast<std::uint32_t>(data) : kUnknownSize);
        return h;
    }

    // The RF64 header of a file past 4 GiB, in the place of the WAV header and as long: the
    // ds64 chunk with the 64-bit sizes, the format, the title where it fits, and JUNK for the
    // rest of the room the WAV header's tags leave.
    std::vector<std::uint8_t> rf64Header(std::uint64_t data) const {
        // Built just to copy its fmt chunk, so both headers describe the samples alike.
        const std::vector<std::uint8_t> wav = wavHeader(0);
        std::vector<std::uint8_t> h(dataOffset, 0);
        std::memcpy(&h[0], "RF64", 4);
        // The 32-bit sizes, here and in the data chunk, hold the mark that sends a reader to the
        // 64-bit ones in ds64.
        put32(&h[4], kUnknownSize);
        std::memcpy(&h[8], "WAVE", 4);
        std::memcpy(&h[12], "ds64", 4);
        put32(&h[16], 28);
        put64(&h[20], dataOffset - 8 + data);                                 // the RIFF size
        put64(&h[28], data);                                                  // the data size
        put64(&h[36], data / static_cast<std::uint64_t>(settings.bits / 8));  // frames
        put32(&h[44], 0);                                                     // no table
        std::memcpy(&h[48], &wav[12], 24);                                    // fmt, as in the WAV
        // 12 bytes of head, 36 of ds64 and 24 of fmt are filled. The last 8 before the samples
        // belong to the data chunk's name and size, and the room is what lies between.
        std::size_t at = 72;
        const std::size_t room = dataOffset - 8 - at;
        std::string title = settings.title;
        title.push_back('\0');
        if (title.size() % 2 != 0) title.push_back('\0');
        const std::size_t list = 20 + title.size();
        // The title must fill the room exactly or leave at least 8 bytes for a JUNK head. With 10
        // bytes of padded title and 28 of comment the header is 110 bytes, the room 30 and the
        // list 30: it fits. With 30 of comment the room is 32, and the 2 bytes left could not form
        // a chunk, so the title is dropped and JUNK takes the whole room.
        if (!settings.title.empty() && (list == room || list + 8 <= room)) {
            std::memcpy(&h[at], "LIST", 4);
            put32(&h[at + 4], static_cast<std::uint32_t>(list - 8));
            std::memcpy(&h[at + 8], "INFO", 4);
            std::memcpy(&h[at + 12], "INAM", 4);
            put32(&h[at + 16], static_cast<std::uint32_t>(title.size()));
            std::memcpy(&h[at + 20], title.data(), title.size());
            at += list;
        }
        if (at < dataOffset - 8) {
            std::memcpy(&h[at], "JUNK", 4);
            put32(&h[at + 4], static_cast<std::uint32_t>(dataOffset - 8 - at - 8));
        }
        std::memcpy(&h[dataOffset - 8], "data", 4);
        put32(&h[dataOffset - 4], kUnknownSize);
        return h;
    }

    bool openWav() {
        const std::vector<std::uint8_t> header = wavHeader(0);
        // Fixed for the whole export: the samples follow from here, so any later header has to be
        // exactly this long.
        dataOffset = static_cast<std::uint32_t>(header.size());
        if (!writeAll(fd, header.data(), header.size())) {
            fail(name() + ": " + systemReason(errno));
            return false;
        }
        return true;
    }

    bool openOpus() {
        // A writer held here also makes emit take the Opus branch and finish close it.
        opus = std::make_unique<OggOpusWriter>();
        std::string why;
        if (!opus->open(fd, settings.rate, settings.title, settings.comment, why)) {
            fail(name() + ": " + why);
            return false;
        }
        return true;
    }

    bool openSndfile() {
        SF_INFO info{};
        info.samplerate = settings.rate;
        info.channels = 1;
        info.format = sndfileFormat(settings.format);
        // With nothing able to seek, the encoder could not go back to the start of the output, so
        // it gets a memory file that can.
        if ((toStdout || throughDevice) && !seekable && settings.format == ExportFormat::Mp3) {
            // Its tag at the start is completed last: the stream is made in memory and written
            // out when the run ends.
            memory = std::make_unique<MemoryFile>();
            // The order is that of SF_VIRTUAL_IO: length, seek, read, write, tell.
            virtualIo = {memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
            sf = sf_open_virtual(&virtualIo, SFM_WRITE, &info, memory.get());
        } else {
            // SF_FALSE keeps the descriptor out of sf_close, so that finish can close it itself
            // and see whether that fails.
            sf = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        }
        if (sf == nullptr) {
            // A failed open leaves no handle to ask, so libsndfile is asked for its last general
            // error.
            fail(name() + ": " + sf_strerror(nullptr));
            return false;
        }
        // The tags are set before any sound is written, so that they can go into the header at the
        // start.
        if (!settings.title.empty()) sf_set_string(sf, SF_STR_TITLE, settings.title.c_str());
        if (!settings.comment.empty()) sf_set_string(sf, SF_STR_COMMENT, settings.comment.c_str());
        sf_set_string(sf, SF_STR_SOFTWARE, "Tavik");
        return true;
    }

    // Frames of the file, as floats in -1..1.
    void emit(const float* x, std::size_t n) {
        // After a failure nothing more is written, so sound never resumes after a gap.
        if (failed || n == 0) return;
        if (settings.format == ExportFormat::Wav) {
            const int size = settings.bits / 8;
            // Past 4 GiB a file goes on as RF64, when its header has the room (its tags); a
            // stream's header says its size is unknown, and it has no limit.
            if (seekable && !rf64 && dataOffset + dataBytes + n * size > kUnknownSize) {
                // RF64 needs 72 bytes up to the end of fmt, 8 for the data head and 8 for at least
                // an empty JUNK chunk, 88 in all. A header without tags has 44.
                if (dataOffset < 72 + 8 + 8) {
                    fail(name() +
                         ": a WAV file without tags holds at most 4 GiB; the recording "
                         "ends there");
                    return;
                }
                rf64 = true;
            }
            bytes.resize(n * size);
            for (std::size_t i = 0; i < n; ++i) {
                if (size == 1) {
                    // Eight-bit WAV is unsigned with silence at 128: -1.0 gives 0, and 1.0 gives
                    // 256, which is clamped to 255.
                    const long v = std::lrint(x[i] * 128.0f) + 128;
                    bytes[i] = static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
                } else {
                    // Full scale is one step too far on the positive side: 1.0 gives 32768 and is
                    // clamped to 32767, while -1.0 fits as -32768.
                    const long v = std::clamp(std::lrint(x[i] * 32768.0f), -32768L, 32767L);
                    put16(&bytes[2 * i], static_cast<std::uint32_t>(v) & 0xFFFF);
                }
            }
            if (!writeAll(fd, bytes.data(), bytes.size())) {
                fail(name() + ": " + systemReason(errno));
                return;
            }
            // Counted after the samples are written and before the header is, so the sizes never
            // promise sound that is not there.
            dataBytes += bytes.size();
            written += n;
            // The sizes are kept current, so that the file reads whole at every moment.
            if (seekable) {
                const std::vector<std::uint8_t> header =
                    rf64 ? rf64Header(dataBytes) : wavHeader(dataBytes);
                // This must leave the file position at the end, since the next block of samples is
                // written from there.
                if (!writeAllAt(fd, header.data(), header.size(), 0)) {
                    fail(name() + ": " + systemReason(errno));
                }
            }
            return;
        }
        if (opus) {
            lowered.resize(n);
            // A decoded peak of 1.33 times full scale comes down to 1.33 * 0.631, about 0.84.
            for (std::size_t i = 0; i < n; ++i) lowered[i] = x[i] * kLossyHeadroom;
            if (!opus->write(lowered.data(), n)) {
                fail(name() + ": " + systemReason(errno));
                return;
            }
            written += n;
            return;
        }
        sf_count_t done = 0;
        if (settings.format == ExportFormat::Flac) {
            // Lossless: the very samples of a 16-bit WAV.
            shorts.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                shorts[i] =
                    static_cast<short>(std::clamp(std::lrint(x[i] * 32768.0f), -32768L, 32767L));
            }
            done = sf_write_short(sf, shorts.data(), static_cast<sf_count_t>(n));
        } else {
            lowered.resize(n);
            for (std::size_t i = 0; i < n; ++i) lowered[i] = x[i] * kLossyHeadroom;
            done = sf_write_float(sf, lowered.data(), static_cast<sf_count_t>(n));
        }
        // A partial write counts as a failure, and none of its frames are added to the total.
        if (done != static_cast<sf_count_t>(n)) {
            fail(name() + ": " + sf_strerror(sf));
            return;
        }
        written += n;
    }

    // Resampled frames, held to the number that the run's length gives.
    void emitCapped(const float* x, std::size_t n, std::uint64_t cap) {
        if (written >= cap) return;
        // Frames beyond the cap are discarded, not kept for later: with 4700 written and a cap of
        // 4800, a block of 256 gives 100.
        emit(x, static_cast<std::size_t>(std::min<std::uint64_t>(n, cap - written)));
    }
};

AudioExport::AudioExport() : impl_(std::make_unique<Impl>()) {}

// An export still open is completed as usual, including the rename over the old file; a failure
// goes unreported here, so callers that need the result must call finish themselves.
AudioExport::~AudioExport() {
    if (isOpen()) {
        std::string ignored;
        finish(ignored);
    }
}

bool AudioExport::isOpen() const {
    return impl_->fd >= 0;
}

std::uint64_t AudioExport::framesWritten() const {
    return impl_->written;
}

bool AudioExport::open(const std::string& path, const ExportSettings& settings, bool overwrite,
                       std::string& error) {
    Impl& m = *impl_;
    // Clears the counts, the error and the paths of an earlier export. That one must have been
    // finished, because its handles are released there.
    m = Impl{};
    m.settings = settings;
    m.path = path;
    // Checked before the path is touched, so settings that cannot be written neither create nor
    // replace anything.
    if (const std::string problem = exportProblem(settings); !problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    if (path == "-") {
        m.toStdout = true;
        if (platform::isTerminal(platform::kStandardOutput)) {
            error = "standard output is a terminal: send it to a file or a pipe";
            return false;
        }
        m.fd = platform::kStandardOutput;
    } else {
        int errnum = 0;
        // Tested before existence, so a FIFO or a device needs no permission to overwrite.
        if (isStreamTarget(path)) {
            // A pipe or a device (/dev/null) takes the stream as standard output does.
            m.throughDevice = true;
            m.fd = platform::openForWriting(path, errnum, settings.stopWaiting);
        } else if (platform::existsAt(path)) {
            if (!overwrite) {
                error = path + ": the file exists";
                return false;
            }
            if (const std::string what = notARegularFile(path); !what.empty()) {
                error = path + " is " + what + ", not a regular file: it is left alone";
                return false;
            }
            // The replacement is made beside the resolved target, in the same directory, so that
            // the rename at the end does not cross file systems.
            const std::string resolved = platform::resolvedPath(path);
            m.target = resolved.empty() ? path : resolved;
            for (int n = 0; n < 100 && m.fd < 0; ++n) {
                m.replacement = m.target + ".tavik-" + std::to_string(platform::processId()) + "-" +
                                std::to_string(n) + ".part";
                m.fd = platform::createNewFile(m.replacement, errnum, true);
                // A name already taken leads to the next number, up to 100 tries; any other error
                // would come back with each name, so it ends the search.
                if (m.fd < 0 && errnum != EEXIST) break;
            }
        } else {
            m.fd = platform::createNewFile(path, errnum, true);
        }
        if (m.fd < 0) {
            error = path + ": " + systemReason(errnum);
            m.replacement.clear();
            return false;
        }
    }
    m.seekable = platform::isSeekableFile(m.fd);
    const auto inputRate = static_cast<int>(settings.input.rate);
    // At equal rates there is no resampler, and append passes its samples straight to emit.
    if (settings.rate != inputRate) {
        soxr_error_t e = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        m.resampler = soxr_create(inputRate, settings.rate, 1, &e, &io, &q, nullptr);
        if (m.resampler == nullptr) m.fail(std::string("resampler: ") + (e ? e : ""));
    }
    if (!m.failed) {
        if (settings.format == ExportFormat::Wav) {
            m.openWav();
        } else if (settings.format == ExportFormat::Opus) {
            m.openOpus();
        } else {
            m.openSndfile();
        }
    }
    if (m.failed) {
        // Taken before finish cleans up. As no frames have been written, finish also removes the
        // file just created, or the replacement, while an old file stays.
        error = m.error;
        std::string ignored;
        finish(ignored);
        return false;
    }
    return true;
}

void AudioExport::append(const std::uint8_t* samples, std::uint32_t count,
                         const SentBuffer& /*what*/) {
    Impl& m = *impl_;
    // There is no result to return, so buffers after a failure are dropped quietly and the reason
    // waits for finish.
    if (m.fd < 0 || m.failed || count == 0) return;
    if (m.settings.input.bits == 16) {
        // The count comes in bytes; from here on it is in samples.
        count /= 2;
        m.in.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Low byte first, then read as signed: the bytes 00 80 make 0x8000, which is -32768
            // and becomes -1.0.
            const auto v = static_cast<std::int16_t>(samples[2 * i] | samples[2 * i + 1] << 8);
            m.in[i] = static_cast<float>(v) / 32768.0f;
        }
    } else {
        m.in.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The inverse of the 8-bit conversion in emit: 200 becomes 0.5625, which is 200 again
            // at 8 bits and 18432 at 16.
            m.in[i] = (static_cast<float>(samples[i]) - 128.0f) / 128.0f;
        }
    }
    m.recorded += count;
    if (m.resampler == nullptr) {
        m.emit(m.in.data(), count);
        return;
    }
    const std::uint64_t cap =
        exportedFrames(m.recorded, m.settings.rate, static_cast<int>(m.settings.input.rate));
    std::size_t at = 0;
    // Room for the expected frames and some to spare: 1024 samples from 8000 to 48000 Hz give 6144
    // + 256. The loop goes round again if the resampler does not take all the input at once.
    m.out.resize(static_cast<std::size_t>(count) * m.settings.rate / m.settings.input.rate + 256);
    while (at < count && !m.failed) {
        std::size_t used = 0, made = 0;
        if (soxr_process(m.resampler, m.in.data() + at, count - at, &used, m.out.data(),
                         m.out.size(), &made) != nullptr) {
            m.fail("resampler failed");
            return;
        }
        m.emitCapped(m.out.data(), made, cap);
        at += used;
        // Without progress on either side the loop would never end.
        if (used == 0 && made == 0) break;
    }
}

bool AudioExport::finish(std::string& error) {
    Impl& m = *impl_;
    // Nothing is open, so there is nothing to do. A second call also ends here and does not repeat
    // the failure that the first one reported.
    if (m.fd < 0) return true;
    if (m.resampler != nullptr) {
        const std::uint64_t cap =
            exportedFrames(m.recorded, m.settings.rate, static_cast<int>(m.settings.input.rate));
        m.out.resize(4096);
        for (;;) {
            std::size_t made = 0;
            // A null input tells soxr that the run is over, and it hands out the frames it still
            // holds until none are left. This comes before the encoders are closed because those
            // frames still have to go through them.
            if (soxr_process(m.resampler, nullptr, 0, nullptr, m.out.data(), m.out.size(), &made) !=
                    nullptr ||
                made == 0) {
                break;
            }
            m.emitCapped(m.out.data(), made, cap);
        }
        // The resampler's last frames may fall short of the run's length by a rounding: the
        // file still lasts exactly as long as the run.
        std::vector<float> silence(4096, 0.0f);
        while (!m.failed && m.written < cap) {
            m.emit(silence.data(), static_cast<std::size_t>(
                                       std::min<std::uint64_t>(silence.size(), cap - m.written)));
        }
        soxr_delete(m.resampler);
        m.resampler = nullptr;
    }
    if (m.opus) {
        if (!m.failed && !m.opus->finish()) m.fail(m.name() + ": " + systemReason(errno));
        m.opus.reset();
    }
    if (m.sf != nullptr) {
        // Closing flushes the encoder and completes the header, so the memory file is whole only
        // after this and is written out next.
        if (sf_close(m.sf) != 0) m.fail(m.name() + ": the file could not be completed");
        m.sf = nullptr;
        if (m.memory && !m.failed &&
            !writeAll(m.fd, m.memory->bytes.data(), m.memory->bytes.size())) {
            m.fail(m.name() + ": " + systemReason(errno));
        }
        m.memory.reset();
    }
    // Standard output belongs to the process and stays open. For the others, a failure at closing
    // must be known before the rename below, or a damaged file could take the old one's place.
    if (!m.toStdout) {
        int errnum = 0;
        if (!platform::closeWritten(m.fd, errnum)) m.fail(m.name() + ": " + systemReason(errnum));
    }
    m.fd = -1;
    // A file (not a stream): it is kept, or the file it replaces is.
    if (!m.toStdout && !m.throughDevice) {
        int errnum = 0;
        const std::string& file = m.replacement.empty() ? m.path : m.replacement;
        // A new file that failed midway is kept with what it holds, since there is no older one to
        // fall back on. A run without sound leaves no file, and that alone is not a failure.
        if (m.written == 0 || (m.failed && !m.replacement.empty())) {
            // Nothing to hear, or a replacement that is not whole: the old file stays.
            platform::removeFile(file);
        } else if (!m.replacement.empty() && !platform::renameFile(file, m.target, errnum)) {
            m.fail(m.path + ": " + systemReason(errnum));
            platform::removeFile(file);
        }
        m.replacement.clear();
    }
    if (m.failed) error = m.error;
    return !m.failed;
}

}  // namespace tavik

#include "playback/wav_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace tavik {
namespace {

int createNewFile(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int createOrEmptyFile(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

long writeFileAt(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned long written = 0;
    while (written < count) {
        const ssize_t n =
            ::pwrite(fd, bytes + written, count - written, static_cast<off_t>(offset + written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<unsigned long>(n);
    }
    if (written == 0 && count > 0) return -1;
    return static_cast<long>(written);
}

int closeFile(int fd) {
    return ::close(fd);
}

int removeFile(const char* path) {
    return ::unlink(path);
}

void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// The 44-byte header of a PCM file of `total` sample bytes at 8000 Hz, mono, 8 bits.
std::array<std::uint8_t, kWavHeaderSize> wavHeader(std::uint32_t total) {
    std::array<std::uint8_t, kWavHeaderSize> h{};
    auto text = [&](int at, const char(&s)[5]) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    text(0, "RIFF");
    put32(&h[4], total + 36);
    text(8, "WAVE");
    text(12, "fmt ");
    put32(&h[16], 16);
    put16(&h[20], 1);     // PCM
    put16(&h[22], 1);     // channels
    put32(&h[24], 8000);  // samples per second
    put32(&h[28], 8000);  // bytes per second
    put16(&h[32], 1);     // bytes per sample frame
    put16(&h[34], 8);     // bits per sample
    text(36, "data");
    put32(&h[40], total);
    return h;
}

bool writeHeader(WavRecorder& recorder, std::uint32_t total) {
    const auto header = wavHeader(total);
    return recorder.ops.writeAt(recorder.fd, header.data(), header.size(), 0) ==
           static_cast<long>(header.size());
}

void couldNotOpen(Shell& shell, const std::string& path) {
    shell.messageBox("Could not open Wave Output File!\n" + path, MessageIcon::Warning);
}

// The header goes in with the sizes of an empty recording, so the file is valid from the start.
// A file without its header (no room even for that) is no recording: it goes again.
bool startRecording(WavRecorder& recorder, Shell& shell, int fd, const std::string& path) {
    recorder.fd = fd;
    recorder.path = path;
    recorder.total = 0;
    recorder.full = false;
    recorder.writeFailed = false;
    if (writeHeader(recorder, 0)) return true;
    recorder.ops.close(fd);
    recorder.fd = -1;
    if (recorder.ops.remove) recorder.ops.remove(path.c_str());
    couldNotOpen(shell, path);
    return false;
}

bool somethingAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

WavFileOps systemWavFileOps() {
    WavFileOps ops;
    ops.createNew = createNewFile;
    ops.writeAt = writeFileAt;
    ops.close = closeFile;
    ops.createAlways = createOrEmptyFile;
    ops.remove = removeFile;
    return ops;
}

void openWavFile(WavRecorder& recorder, Shell& shell, const std::string& programDir) {
    closeWavFile(recorder);
    const std::string folder = programDir + "wavfiles";
    // A failure here shows as the failure to create the file below.
    if (!somethingAt(folder)) ::mkdir(folder.c_str(), 0777);

    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/tavik%03d.wav", n);
        const std::string path = folder + name;
        if (somethingAt(path)) continue;
        const int fd = recorder.ops.createNew(path.c_str());
        if (fd < 0) {
            couldNotOpen(shell, path);
            return;
        }
        startRecording(recorder, shell, fd, path);
        return;
    }
    shell.messageBox(
        "No free Wave Output File name: tavik001.wav to tavik999.wav all exist!\n"
        "This run is not recorded. Move or delete some recordings in\n" +
            folder,
        MessageIcon::Warning);
}

bool openWavFileAt(WavRecorder& recorder, Shell& shell, const std::string& path, bool overwrite) {
    closeWavFile(recorder);
    int fd = -1;
    if (overwrite && recorder.ops.createAlways) {
        fd = recorder.ops.createAlways(path.c_str());
    } else {
        fd = recorder.ops.createNew(path.c_str());
    }
    if (fd < 0) {
        couldNotOpen(shell, path);
        return false;
    }
    return startRecording(recorder, shell, fd, path);
}

void appendToWavFile(WavRecorder& recorder, const std::uint8_t* bytes, std::uint32_t count) {
    if (recorder.fd < 0 || recorder.full || recorder.writeFailed || count == 0) return;
    const std::uint32_t room = kMaxWavSampleBytes - recorder.total;
    if (count >= room) {
        count = room;
        recorder.full = true;
        if (count == 0) return;
    }
    const long written = recorder.ops.writeAt(recorder.fd, bytes, count,
                                              std::uint64_t{kWavHeaderSize} + recorder.total);
    if (written > 0) {
        // Never more than was asked for, whatever the write claims.
        recorder.total +=
            written > static_cast<long>(count) ? count : static_cast<std::uint32_t>(written);
    }
    // Appending after a gap would splice later sound onto earlier: the file ends here.
    if (written < static_cast<long>(count)) recorder.writeFailed = true;
}

RecordingEnd closeWavFile(WavRecorder& recorder) {
    if (recorder.fd < 0) return RecordingEnd::NoRecording;
    if (!writeHeader(recorder, recorder.total)) recorder.writeFailed = true;
    if (recorder.ops.close(recorder.fd) != 0) recorder.writeFailed = true;
    recorder.fd = -1;
    if (recorder.writeFailed) return RecordingEnd::WriteFailed;
    if (recorder.full) return RecordingEnd::SizeLimit;
    return RecordingEnd::Complete;
}

void reportRecordingEnd(Shell& shell, RecordingEnd end, const std::string& path) {
    switch (end) {
        case RecordingEnd::WriteFailed:
            shell.messageBox(
                "The recording stopped early: the disk is full or the file could not be "
                "written.\n" +
                    path,
                MessageIcon::Warning);
            break;
        case RecordingEnd::SizeLimit:
            shell.messageBox(
                "The recording stopped early: a Wave Output File holds at most 4 GiB.\n" + path,
                MessageIcon::Warning);
            break;
        case RecordingEnd::NoRecording:
        case RecordingEnd::Complete:
            break;
    }
}

}  // namespace tavik

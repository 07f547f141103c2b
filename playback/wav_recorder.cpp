// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/wav_recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace tavik {
namespace {

// The system's operations, with errno set as the recorder's operations promise.
int createNewFile(const char* path) {
    int errnum = 0;
    const int fd = platform::createNewFile(path, errnum);
    if (fd < 0) errno = errnum;
    return fd;
}

int renameFile(const char* from, const char* to) {
    int errnum = 0;
    if (platform::renameFile(from, to, errnum)) return 0;
    errno = errnum;
    return -1;
}

long writeFileAt(int fd, const void* data, unsigned long count, std::uint64_t offset) {
    int errnum = 0;
    const long long written = platform::writeFileAt(fd, offset, data, count, errnum);
    if (errnum != 0) errno = errnum;
    return static_cast<long>(written);
}

int closeFile(int fd) {
    int errnum = 0;
    if (platform::closeWritten(fd, errnum)) return 0;
    errno = errnum;
    return -1;
}

int removeFile(const char* path) {
    return platform::removeFile(path) ? 0 : -1;
}

void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

void put64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

void putText(std::uint8_t* at, const char (&s)[5]) {
    std::memcpy(at, s, 4);
}

// The format chunk of mono PCM in format f: 24 bytes.
void putFormat(std::uint8_t* at, const AudioFormat& f) {
    putText(at, "fmt ");
    put32(at + 4, 16);
    put16(at + 8, 1);                                                // PCM
    put16(at + 10, 1);                                               // channels
    put32(at + 12, f.rate);                                          // samples per second
    put32(at + 16, f.rate * f.bytesPerSample());                     // bytes per second
    put16(at + 20, static_cast<std::uint16_t>(f.bytesPerSample()));  // bytes per sample frame
    put16(at + 22, f.bits);                                          // bits per sample
}

// The 44-byte header of a mono PCM file of `total` sample bytes in format f.
std::array<std::uint8_t, kWavHeaderSize> wavHeader(std::uint32_t total, const AudioFormat& f) {
    std::array<std::uint8_t, kWavHeaderSize> h{};
    putText(&h[0], "RIFF");
    put32(&h[4], total + 36);
    putText(&h[8], "WAVE");
    putFormat(&h[12], f);
    putText(&h[36], "data");
    put32(&h[40], total);
    return h;
}

// The RF64 header of a file of `total` sample bytes: the 64-bit sizes in the ds64 chunk, the
// 32-bit ones all ones, as readers of long files expect.
std::array<std::uint8_t, kRf64HeaderSize> rf64Header(std::uint64_t total, const AudioFormat& f) {
    std::array<std::uint8_t, kRf64HeaderSize> h{};
    putText(&h[0], "RF64");
    put32(&h[4], 0xFFFFFFFFu);
    putText(&h[8], "WAVE");
    putText(&h[12], "ds64");
    put32(&h[16], 28);
    put64(&h[20], total + kRf64HeaderSize - 8);  // the RIFF size
    put64(&h[28], total);                        // the data size
    put64(&h[36], total / f.bytesPerSample());   // sample frames
    put32(&h[44], 0);                            // no table of further sizes
    putFormat(&h[48], f);
    putText(&h[72], "data");
    put32(&h[76], 0xFFFFFFFFu);
    return h;
}

// Writes the plain header counting what the file holds, up to the plain limit.
bool writeHeader(WavRecorder& recorder, std::uint64_t total) {
    const std::uint64_t counted = std::min(total, recorder.plainLimit);
    const auto header = wavHeader(static_cast<std::uint32_t>(counted), recorder.format);
    errno = 0;
    if (recorder.ops.writeAt(recorder.fd, header.data(), header.size(), 0) ==
        static_cast<long>(header.size())) {
        return true;
    }
    recorder.error = errno;
    return false;
}

WavOpen couldNotOpen(const std::string& path, int error) {
    return {WavOpenError::CannotOpen, path, error, {}};
}

// Remembers which file `fd` is, so that only that file is ever removed again.
void rememberCreated(WavRecorder& recorder, int fd) {
    const platform::FileIdentity created = platform::identityOf(fd);
    recorder.createdKnown = created.known;
    recorder.createdDevice = created.device;
    recorder.createdInode = created.inode;
}

// Removes the file at `path` if it is still the one this recorder created.
void removeIfStillOurs(const WavRecorder& recorder, const std::string& path) {
    if (!recorder.ops.remove || !recorder.createdKnown) return;
    const platform::FileIdentity there = platform::identityAt(path);
    if (!there.known) return;
    if (there.device != recorder.createdDevice || there.inode != recorder.createdInode) return;
    recorder.ops.remove(path.c_str());
}

// The file at recorder.fd: the replacement while there is one, else the recording itself.
const std::string& fileBeingWritten(const WavRecorder& recorder) {
    return recorder.replacement.empty() ? recorder.path : recorder.replacement;
}

// The header goes in with the sizes of an empty recording, so the file is valid from the start.
// A file without its header (no room even for that) is no recording: it goes again.
WavOpen startRecording(WavRecorder& recorder, int fd, const std::string& path,
                       const std::string& replacement) {
    recorder.fd = fd;
    recorder.path = path;
    recorder.replacement = replacement;
    recorder.replaces.clear();
    recorder.total = 0;
    recorder.writeFailed = false;
    recorder.error = 0;
    rememberCreated(recorder, fd);
    if (writeHeader(recorder, 0)) return {};
    const int error = recorder.error;
    recorder.ops.close(fd);
    recorder.fd = -1;
    removeIfStillOurs(recorder, fileBeingWritten(recorder));
    recorder.replacement.clear();
    return couldNotOpen(path, error);
}

}  // namespace

WavFileOps systemWavFileOps() {
    WavFileOps ops;
    ops.createNew = createNewFile;
    ops.writeAt = writeFileAt;
    ops.close = closeFile;
    ops.rename = renameFile;
    ops.remove = removeFile;
    return ops;
}

std::string notARegularFile(const std::string& path) {
    using platform::FileKind;
    const platform::PathInfo info = platform::infoAt(path);
    if (info.kind == FileKind::None) return info.link ? "a link that leads nowhere" : "";
    if (info.kind == FileKind::Regular) return {};
    const FileKind k = info.kind;
    std::string what = k == FileKind::Folder   ? "a folder"
                       : k == FileKind::Fifo   ? "a FIFO"
                       : k == FileKind::Socket ? "a socket"
                       : k == FileKind::CharDevice || k == FileKind::BlockDevice
                           ? "a device"
                           : "not a regular file";
    return info.link ? "a link to " + what : what;
}

WavOpen beginWavFile(WavRecorder& recorder, const std::string& programDir) {
    closeWavFile(recorder);
    const std::string folder = programDir + "wavfiles";
    // A failure here shows as the failure to create the file below.
    if (!platform::existsAt(folder)) {
        std::error_code ignored;
        std::filesystem::create_directory(folder, ignored);
    }

    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/tavik%03d.wav", n);
        const std::string path = folder + name;
        if (platform::existsAt(path)) continue;
        errno = 0;
        const int fd = recorder.ops.createNew(path.c_str());
        if (fd < 0) {
            // Taken since the look: another recording got there first.
            if (errno == EEXIST) continue;
            return couldNotOpen(path, errno);
        }
        return startRecording(recorder, fd, path, {});
    }
    return {WavOpenError::NoFreeNumber, folder, 0, {}};
}

namespace {

// Creates the new file beside `target` that will replace it: same folder, so the rename is
// atomic; a name of its own that nothing else has. -1 (errno set) on failure.
int createReplacement(WavRecorder& recorder, const std::string& target, std::string& name) {
    for (int n = 0; n < 100; ++n) {
        name = target + ".tavik-" + std::to_string(platform::processId()) + "-" +
               std::to_string(n) + ".part";
        errno = 0;
        const int fd = recorder.ops.createNew(name.c_str());
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

struct ReplacementJob {
    std::atomic<bool> done{false};
    bool replaced = false;  // set before done
    int error = 0;          // errno of the flush or the rename that failed; set before done
    std::thread thread;
    ~ReplacementJob() {
        if (thread.joinable()) thread.join();
    }
};

namespace {

// The replacement holds its header and first samples: once they are on disk it takes the old
// file's place. The recording goes on into the same file meanwhile.
void startReplacing(WavRecorder& recorder) {
    auto job = std::make_shared<ReplacementJob>();
    job->thread = std::thread([job = job.get(), fd = recorder.fd, rename = recorder.ops.rename,
                               from = recorder.replacement, to = recorder.replaces] {
        int syncError = 0;
        const bool synced = platform::syncData(fd, syncError);
        errno = 0;
        job->replaced = synced && rename != nullptr && rename(from.c_str(), to.c_str()) == 0;
        job->error = job->replaced ? 0 : synced ? errno : syncError;
        job->done.store(true, std::memory_order_release);
    });
    recorder.replacing = std::move(job);
}

// Takes the replacement's outcome once it is known (with `wait`, waits for it). When it failed
// the old file stays, the recording ends there, and the replacement goes at the close.
void settleReplacement(WavRecorder& recorder, bool wait) {
    if (!recorder.replacing) return;
    if (!wait && !recorder.replacing->done.load(std::memory_order_acquire)) return;
    recorder.replacing->thread.join();
    if (recorder.replacing->replaced) {
        recorder.replacement.clear();
    } else {
        recorder.error = recorder.replacing->error;
        recorder.writeFailed = true;
    }
    recorder.replacing.reset();
}

}  // namespace

WavOpen beginWavFileAt(WavRecorder& recorder, const std::string& path, bool overwrite) {
    closeWavFile(recorder);
    // Created where nothing is; when something is there and may be replaced, the recording goes
    // beside it first. Looked at again when the path was taken between the look and the open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (overwrite && platform::existsAt(path)) {
            const std::string what = notARegularFile(path);
            if (!what.empty()) return {WavOpenError::NotRegular, path, 0, what};
            // Through a link, the file it leads to is replaced, beside itself.
            const std::string resolved = platform::resolvedPath(path);
            const std::string target = resolved.empty() ? path : resolved;
            std::string replacement;
            const int fd = createReplacement(recorder, target, replacement);
            if (fd < 0) return couldNotOpen(path, errno);
            WavOpen opened = startRecording(recorder, fd, path, replacement);
            if (opened.ok()) recorder.replaces = target;
            return opened;
        }
        errno = 0;
        const int fd = recorder.ops.createNew(path.c_str());
        if (fd >= 0) return startRecording(recorder, fd, path, {});
        if (!(overwrite && errno == EEXIST)) return couldNotOpen(path, errno);
    }
    return couldNotOpen(path, EEXIST);
}

void appendToWavFile(WavRecorder& recorder, const std::uint8_t* bytes, std::uint32_t count) {
    settleReplacement(recorder, false);
    if (recorder.fd < 0 || recorder.writeFailed || count == 0) return;
    const std::uint64_t before = recorder.total;
    errno = 0;
    const long written = recorder.ops.writeAt(recorder.fd, bytes, count,
                                              std::uint64_t{kWavHeaderSize} + recorder.total);
    // Appending after a gap would splice later sound onto earlier: the file ends here.
    if (written < static_cast<long>(count)) {
        recorder.writeFailed = true;
        recorder.error = errno;
    }
    if (written <= 0) return;
    // Never more than was asked for, whatever the write claims.
    recorder.total +=
        written > static_cast<long>(count) ? count : static_cast<std::uint32_t>(written);
    // The header counts what the file now holds, so that a program that never gets to close
    // it (killed, or the machine losing power) still leaves a complete recording. Past the
    // plain limit it stays counting the limit.
    const bool failedBefore = recorder.writeFailed;
    if (before < recorder.plainLimit && !writeHeader(recorder, recorder.total)) {
        recorder.writeFailed = true;
        return;
    }
    if (!failedBefore && !recorder.replacement.empty() && !recorder.replacing) {
        startReplacing(recorder);
    }
}

namespace {

bool sameIdentity(const platform::FileIdentity& a, const WavRecorder& recorder) {
    return a.known && recorder.createdKnown && a.device == recorder.createdDevice &&
           a.inode == recorder.createdInode;
}

// Copies the recording, past the plain limit, into an RF64 file beside it and renames that into
// its place; false (with the reason in recorder.error) when it could not, the plain file then
// left as it is. Only the file this recorder wrote is read and replaced.
bool rewriteAsRf64(WavRecorder& recorder) {
    const std::string target = recorder.replaces.empty() ? recorder.path : recorder.replaces;
    const platform::OpenedFile in = platform::openRegularFile(target);
    if (in.kind != platform::OpenKind::Opened) {
        recorder.error = in.errnum;
        return false;
    }
    bool copied = false;
    std::string part;
    int out = -1;
    if (sameIdentity(platform::identityOf(in.handle), recorder)) {
        out = createReplacement(recorder, target, part);
        recorder.error = out < 0 ? errno : 0;
    }
    platform::FileIdentity made;
    if (out >= 0) {
        made = platform::identityOf(out);
        const auto header = rf64Header(recorder.total, recorder.format);
        errno = 0;
        copied = recorder.ops.writeAt(out, header.data(), header.size(), 0) ==
                 static_cast<long>(header.size());
        std::vector<std::uint8_t> block(std::size_t{1} << 20);
        for (std::uint64_t at = 0; copied && at < recorder.total; at += block.size()) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(block.size(), recorder.total - at));
            int errnum = 0;
            if (platform::readFileAt(in.handle, kWavHeaderSize + at, block.data(), n, errnum) !=
                static_cast<long long>(n)) {
                errno = errnum;
                copied = false;
                break;
            }
            errno = 0;
            copied = recorder.ops.writeAt(out, block.data(), n, kRf64HeaderSize + at) ==
                     static_cast<long>(n);
        }
        int errnum = 0;
        if (copied && !platform::syncData(out, errnum)) {
            errno = errnum;
            copied = false;
        }
        if (!copied) recorder.error = errno;
        errno = 0;
        if (recorder.ops.close(out) != 0 && copied) {
            recorder.error = errno;
            copied = false;
        }
    }
    platform::closeFile(in.handle);
    // Renamed only over the recording itself, never over a file that took its name since.
    errno = 0;
    const bool replaced = copied && sameIdentity(platform::identityAt(target), recorder) &&
                          recorder.ops.rename(part.c_str(), target.c_str()) == 0;
    if (copied && !replaced) recorder.error = errno;
    if (!replaced) {
        if (out >= 0 && recorder.ops.remove) recorder.ops.remove(part.c_str());
        return false;
    }
    const std::string folder = std::filesystem::path(target).parent_path().string();
    platform::syncFolder(folder.empty() ? "." : folder);
    recorder.createdKnown = made.known;
    recorder.createdDevice = made.device;
    recorder.createdInode = made.inode;
    return true;
}

}  // namespace

RecordingEnd closeWavFile(WavRecorder& recorder) {
    if (recorder.fd < 0) return RecordingEnd::NoRecording;
    // The file stays open until the replacement's flush and rename are done with it.
    settleReplacement(recorder, true);
    if (!writeHeader(recorder, recorder.total)) recorder.writeFailed = true;
    const bool pastThePlainLimit = recorder.total > recorder.plainLimit;
    const bool rewritten = pastThePlainLimit && !recorder.writeFailed &&
                           recorder.replacement.empty() && rewriteAsRf64(recorder);
    errno = 0;
    if (recorder.ops.close(recorder.fd) != 0) {
        recorder.writeFailed = true;
        recorder.error = errno;
    }
    recorder.fd = -1;
    // A file without a sound in it is no recording; a replacement that never took the old
    // file's place goes as well, and the old file stays as it was.
    if (recorder.total == 0 || !recorder.replacement.empty()) {
        removeIfStillOurs(recorder, fileBeingWritten(recorder));
    }
    recorder.replacement.clear();
    if (recorder.writeFailed) return RecordingEnd::WriteFailed;
    if (pastThePlainLimit && !rewritten) return RecordingEnd::SizeLimit;
    return RecordingEnd::Complete;
}

}  // namespace tavik

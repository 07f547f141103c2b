// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calls the program makes of the operating system, behind one small interface: files read
// with a bound and without blocking, a file replaced whole and synced, the terminal's keys one
// at a time with a bounded wait for them, and the signals that ask the program to stop. The
// layers above include no system header for these; each platform has its implementation in a
// folder of its own (posix/ for Linux, the BSDs, macOS and Emscripten).
//
// Every call reports failure by its result and an errno value (0 where none applies), never by
// an exception; text for an errno value comes from std::strerror.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavik::platform {

// ---- Reading a file -------------------------------------------------------------------------

enum class OpenKind {
    Opened,
    Missing,     // no such file, or a folder on the way is missing
    CannotOpen,  // another reason: permissions, too many links...
    NotRegular,  // a folder (errnum EISDIR), a named pipe, a device, a socket
};

struct OpenedFile {
    OpenKind kind = OpenKind::CannotOpen;
    int handle = -1;  // valid when Opened; given back with closeFile
    bool regular = false;
    std::uint64_t size = 0;  // of a regular file
    int errnum = 0;
};

// Opens a regular file for reading (a symbolic link is followed) without blocking: a named pipe
// given as a file cannot hang the caller.
OpenedFile openRegularFile(const std::string& path);
// Opens anything but a folder for reading as a stream (standard input's kind: a named pipe, a
// terminal, a regular file) without blocking on the open; read it with waitReadable and
// readSome.
OpenedFile openInput(const std::string& path);
// Reads up to count bytes at offset, retrying interrupted reads: the bytes read (0 at the end
// of the file), or -1 with errnum set.
long long readFileAt(int handle, std::uint64_t offset, void* into, std::size_t count, int& errnum);
void closeFile(int handle);

// ---- Replacing a file -----------------------------------------------------------------------

// Where a file saved at `path` goes: the path itself, or the regular file a symbolic link leads
// to (so the link stays a link); `target` is the path itself when nothing is there yet. false
// with `errnum` (EISDIR, EACCES for a file made read-only, ...) or `notRegular` for anything
// that is not a regular file.
bool saveTarget(const std::string& path, std::string& target, int& errnum, bool& notRegular);
// Writes `bytes` to a new file beside `target`, syncs it, renames it over `target` (keeping an
// existing file's mode) and syncs the folder: the file is either the old one or the new one,
// whole, whenever the machine stops. false with errnum when the file could not be replaced.
bool replaceFile(const std::string& target, std::string_view bytes, int& errnum);

// ---- Writing files ---------------------------------------------------------------------------

// Creates a new file for writing (for reading too with `readable`), never one that exists
// (errnum EEXIST for anything at the path, a link included): its handle, or -1 with errnum.
int createNewFile(const std::string& path, int& errnum, bool readable = false);
// Opens what is at `path` (a named pipe, a device) for writing: its handle, or -1 with errnum.
int openForWriting(const std::string& path, int& errnum);
// Writes count bytes at offset, retrying interrupted and short writes: the bytes written, or -1
// when none could be; errnum is set whenever a write failed.
long long writeFileAt(int handle, std::uint64_t offset, const void* data, std::size_t count,
                      int& errnum);
// Writes all count bytes where the file stands, retrying interrupted and short writes; false
// with errnum when they could not all be written.
bool writeAll(int handle, const void* data, std::size_t count, int& errnum);
// Closes a file written to; false with errnum when what was written may not have reached it.
bool closeWritten(int handle, int& errnum);
// Whether the handle is a regular file whose position can move (a pipe's cannot).
bool isSeekableFile(int handle);
// Puts the file's contents (not its times) on the disk before returning; false with errnum.
bool syncData(int handle, int& errnum);
// Opens the file or folder at `path` and puts it on the disk; false when that failed.
bool syncFile(const std::string& path);
void syncFolder(const std::string& path);

// ---- Names in folders ------------------------------------------------------------------------

enum class FileKind { None, Regular, Folder, Fifo, Socket, CharDevice, BlockDevice, Other };

// What stands at a path, a symbolic link followed: kind None when nothing is there (or a link
// leads nowhere, or the path cannot be looked at); `link` when the path itself is a link.
struct PathInfo {
    FileKind kind = FileKind::None;
    bool link = false;
    std::uint64_t size = 0;  // of a regular file
};
PathInfo infoAt(const std::string& path);
// Whether anything is at the path itself (a link that leads nowhere counts).
bool existsAt(const std::string& path);

// The file system's identity of a file, to tell whether a name still names the same file.
struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
FileIdentity identityOf(int handle);
// Of what is at the path itself (a link is not followed).
FileIdentity identityAt(const std::string& path);
// Whether two paths name one file, links followed.
bool sameFile(const std::string& a, const std::string& b);

// The path with every symbolic link resolved; empty when it cannot be (nothing there).
std::string resolvedPath(const std::string& path);
// Gives `from` the new name `to`, replacing a file there in one step; false with errnum.
bool renameFile(const std::string& from, const std::string& to, int& errnum);
// A second name `to` for the file `from`, never replacing anything; false with errnum (EXDEV
// across file systems, EPERM or EMLINK where the file system has no such links, EEXIST).
bool linkFile(const std::string& from, const std::string& to, int& errnum);
// Removes the name of a file (not a folder); false when nothing was removed.
bool removeFile(const std::string& path);
// Creates an empty file of a name nobody else has: `stem` followed by a few letters. Its name,
// or empty on failure.
std::string createUniqueFile(const std::string& stem);
// Whether this user may write in (or to) what is at the path, as the system would answer.
bool mayWrite(const std::string& path);

// ---- The program and its user ----------------------------------------------------------------

// This process's number, for names of files nothing else uses.
long processId();
// The running program's file, links resolved; empty when the system does not say.
std::string executablePath();
// The home folder of the user's account entry (not $HOME); empty when there is none.
std::string accountHomeFolder();

// ---- The terminal and bounded reads ---------------------------------------------------------

// The standard streams' descriptors.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

bool isTerminal(int fd);
// Whether `fd` reads from a pipe, a file or a socket (not a terminal or a device).
bool isPipeOrFile(int fd);

// While it lives, a terminal on `fd` delivers each key as it is pressed, without echo (nothing
// happens for a descriptor that is no terminal); the terminal is restored when it ends.
class KeysOneByOne {
  public:
    explicit KeysOneByOne(int fd);
    ~KeysOneByOne();
    KeysOneByOne(const KeysOneByOne&) = delete;
    KeysOneByOne& operator=(const KeysOneByOne&) = delete;

  private:
    struct Saved;  // the terminal's settings as they were
    int fd_;
    std::unique_ptr<Saved> saved_;
};

enum class Readable { Data, Timeout, Failed };
// Waits at most `bound` for `fd` to have something to read (or its end); an interrupted wait
// counts as a timeout.
Readable waitReadable(int fd, std::chrono::milliseconds bound);
// Reads what is there, up to count bytes, retrying an interrupted read: the bytes read, 0 at
// the end of the input, -1 on failure with errnum (EAGAIN: nothing there after all).
long long readSome(int fd, void* into, std::size_t count, int& errnum);

// ---- Signals --------------------------------------------------------------------------------

// The signals that ask the program to stop (the terminal's Ctrl-C and Ctrl-\, the terminal
// closing, a termination request) are taken by a thread of its own, which calls `onSignal` with
// each one's number and does nothing else; every other thread, the ones started later
// included, never sees them. A write to a closed pipe fails instead of ending the program.
// Only one may exist at a time; it must be made before any other thread starts.
class StopSignals {
  public:
    explicit StopSignals(std::function<void(int signal)> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct Waiter;
    std::unique_ptr<Waiter> waiter_;
};

// The number of the interrupt signal (Ctrl-C), as shells report a program it ended.
int interruptSignal();

}  // namespace tavik::platform

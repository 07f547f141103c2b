// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of --text on arbitrary bytes, from a file and through a pipe as standard input
// brings them: both give the bytes exactly, and walking the text line after line ends, each
// line a text that can be sent (at most 800 characters, one space at its end, printable) and
// every byte looked at once.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "fuzz_support.h"
#include "synth/file_read.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavik;
    const std::string& path = fuzz::writeInput(data, size, fuzz::memoryPath());
    const FileContents file = readWholeInput(path, kMaxTextInOrderBytes, nullptr);
    fuzz::require(file.ok());
    fuzz::require(file.bytes.size() == size &&
                  (size == 0 || std::memcmp(file.bytes.data(), data, size) == 0));

    // Through a pipe, as standard input brings it: the pipe holds the whole input (a fuzzer's
    // inputs are smaller than its 64 KiB), so no writer thread is needed.
    if (size <= 65536) {
        int ends[2];
        fuzz::require(::pipe2(ends, O_CLOEXEC) == 0);
        fuzz::require(size == 0 || ::write(ends[1], data, size) == static_cast<ssize_t>(size));
        ::close(ends[1]);
        const std::atomic<int> noSignal = 0;
        const FileContents piped =
            readStream(ends[0], "standard input", kMaxTextInOrderBytes, &noSignal);
        ::close(ends[0]);
        fuzz::require(piped.ok() && piped.bytes == file.bytes);
    }

    // A stream that gives more than the bound is refused whole.
    if (size > 1) {
        const FileContents small = readWholeInput(path, size - 1, nullptr);
        fuzz::require(small.problem.kind == FileError::TooBig && small.bytes.empty());
    }

    TextInOrder text{file.bytes, 0, true};
    static CurrentText line;
    std::size_t lines = 0;
    std::size_t before = 0;
    while (pickNextLine(text, line)) {
        fuzz::require(text.next > before && text.next <= size);
        before = text.next;
        fuzz::require(line.sendLength >= 1 && line.sendLength <= kMaxTextChars + 1);
        fuzz::require(line.SendText[line.sendLength - 1] == ' ');
        fuzz::require(line.SendText[line.sendLength] == 0);
        for (int i = 0; i < line.sendLength; ++i) fuzz::require(line.SendText[i] >= 32);
        fuzz::require(std::strlen(line.DisplayText.data()) == line.displayLength);
        fuzz::require(++lines <= size);
    }
    return 0;
}

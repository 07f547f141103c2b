// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text_file.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "synth/code_table.h"
#include "synth/file_read.h"

namespace tavik {

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kFirstTextByte = 32;

bool isLineEnd(std::uint8_t b) {
    return b < kFirstTextByte;
}

}  // namespace

void buildLineIndex(TextFile& file, std::uint32_t dataSize) {
    file.LineIndex[0] = 0;
    file.lineCount = 1;
    const std::size_t end = std::min<std::size_t>(dataSize, file.buffer.size());
    std::size_t i = 0;
    while (i < end && file.lineCount < kMaxLines) {
        if (!isLineEnd(file.buffer[i])) {
            ++i;
            continue;
        }
        // A whole run of control bytes ends one line; the text byte after it begins the next.
        while (i < end && isLineEnd(file.buffer[i])) ++i;
        if (i < end) file.LineIndex[file.lineCount++] = static_cast<std::uint32_t>(i);
    }
}

FileProblem readTextFile(TextFile& file, const std::string& path) {
    releaseTextFile(file);

    // Only a regular file is read, opened without blocking and read up to the size it had when
    // opened; a named pipe, a folder or a device is a file that could not be opened.
    FileContents contents = readRegularFile(path, kMaxTextFileBytes);
    if (!contents.ok()) return contents.problem;
    const auto size = static_cast<std::uint32_t>(contents.bytes.size());
    try {
        contents.bytes.push_back(kCr);  // the data and its closing CR
    } catch (const std::bad_alloc&) {
        return {FileError::NoMemory, path, 0};
    }
    file.buffer = std::move(contents.bytes);
    file.held = true;
    buildLineIndex(file, size);
    return {};
}

void releaseTextFile(TextFile& file) {
    file.lineCount = 0;
    std::vector<std::uint8_t>().swap(file.buffer);  // hand the memory back, not just empty it
    file.held = false;
}

void pickRandomLine(const TextFile& file, CurrentText& text, RandomState& random) {
    text.clearDisplay();
    std::size_t n = 0;
    const int lines = std::min<int>(file.lineCount, kMaxLines);
    if (lines > 0) {
        const std::size_t start = file.LineIndex[nextRandom(random) % lines];
        const std::size_t end = file.buffer.size();
        while (n < kMaxTextChars && start + n < end && !isLineEnd(file.buffer[start + n])) {
            const std::uint8_t ch = file.buffer[start + n];
            text.SendText[n++] = ch;
            appendShownChar(text, ch);
        }
    }
    // Every text ends in exactly one space; a line that ends in one gets no second.
    if (n == 0 || text.SendText[n - 1] != ' ') text.SendText[n++] = ' ';
    text.SendText[n] = '\0';
    text.sendLength = static_cast<std::uint16_t>(n);
}

bool pickNextLine(TextInOrder& source, CurrentText& text) {
    const std::vector<std::uint8_t>& b = source.bytes;
    std::size_t at = source.next;
    while (at < b.size() && (isLineEnd(b[at]) || b[at] == ' ')) ++at;
    if (at >= b.size()) {
        source.next = at;
        return false;
    }
    std::size_t end = at;
    while (end < b.size() && !isLineEnd(b[end]) && end - at < kMaxTextChars) ++end;
    if (end < b.size() && !isLineEnd(b[end])) {
        // The line goes on past what a text holds: break after its last space, if any.
        std::size_t cut = end;
        while (cut > at && b[cut - 1] != ' ') --cut;
        if (cut > at) end = cut;
    }
    source.next = end;
    text.clearDisplay();
    std::size_t n = 0;
    for (std::size_t i = at; i < end; ++i) {
        text.SendText[n++] = b[i];
        appendShownChar(text, b[i]);
    }
    if (text.SendText[n - 1] != ' ') text.SendText[n++] = ' ';
    text.SendText[n] = '\0';
    text.sendLength = static_cast<std::uint16_t>(n);
    return true;
}

void appendShownChar(CurrentText& text, std::uint8_t ch) {
    const std::uint8_t index = codeIndexOf(ch);
    if (index != kNoCodeIndex && CHARACTERS[index].isSignal()) {
        text.appendDisplay(displayTextOf(ch));
        return;
    }
    // Any other byte, lower case and 128..255 included, shows as it stands.
    const char c = static_cast<char>(ch);
    text.appendDisplay(std::string_view(&c, 1));
}

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word/phrase and QSO files: the whole file in memory, its line index, and random lines.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/file_read.h"
#include "text/current_text.h"
#include "text/random.h"

namespace tavik {

inline constexpr std::uint32_t kMaxTextFileBytes = 50000;
inline constexpr int kMaxLines = 512;

struct TextFile {
    std::vector<std::uint8_t> buffer;  // the file's bytes and one CR; empty while none is held
    bool held = false;
    std::array<std::uint32_t, kMaxLines> LineIndex{};
    std::uint16_t lineCount = 0;
};

// Builds the line index of the bytes already in file.buffer (the data and its closing CR).
void buildLineIndex(TextFile& file, std::uint32_t dataSize);
// Reads and indexes the file at path, releasing the one held before. The problem's kind is None
// when the file is held; otherwise nothing is held and the problem names the path and the
// system's reason (TooBig above kMaxTextFileBytes, NoMemory, the read and open failures).
FileProblem readTextFile(TextFile& file, const std::string& path);
void releaseTextFile(TextFile& file);

// A text sent from its start to its end, line after line (a book, a QSO script): no bound on
// its lines, a cursor instead of a random pick.
inline constexpr std::size_t kMaxTextInOrderBytes = 64u << 20;

struct TextInOrder {
    std::vector<std::uint8_t> bytes;
    std::size_t next = 0;  // where the next line starts
    bool active = false;   // sent in place of random lines of a file
};

// Puts the next line into `text` as pickRandomLine puts a random one, and moves the cursor past
// it; false, with `text` unchanged, after the last line. A run of control bytes ends a line and
// blank lines give no text. A line longer than a text can be is sent in parts, broken after a
// space where there is one.
bool pickNextLine(TextInOrder& source, CurrentText& text);
void pickRandomLine(const TextFile& file, CurrentText& text, RandomState& random);
void appendShownChar(CurrentText& text, std::uint8_t ch);

}  // namespace tavik

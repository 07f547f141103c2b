// SPDX-License-Identifier: GPL-3.0-or-later
// The text file loader, its line index and random lines on arbitrary bytes: every line drawn is
// at most 800 characters, ends in exactly one added space when needed, and its display fits.
#include <cstring>

#include "fuzz_support.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavik;
    const std::string& path = fuzz::writeInput(data, size);
    TextFile file;
    const bool loaded = readTextFile(file, path).kind == FileError::None;
    fuzz::require(loaded == (size <= kMaxTextFileBytes));
    fuzz::require(loaded == file.held);
    if (loaded) {
        fuzz::require(file.lineCount >= 1 && file.lineCount <= kMaxLines);
        for (int i = 0; i < file.lineCount; ++i) fuzz::require(file.LineIndex[i] <= size);
        RandomState random;
        seedRandom(random, static_cast<std::uint32_t>(size));
        static CurrentText text;
        for (int pick = 0; pick < 8; ++pick) {
            pickRandomLine(file, text, random);
            fuzz::require(text.sendLength >= 1 && text.sendLength <= kMaxTextChars + 1);
            fuzz::require(text.SendText[text.sendLength - 1] == ' ');
            fuzz::require(text.SendText[text.sendLength] == 0);
            for (int i = 0; i < text.sendLength; ++i) fuzz::require(text.SendText[i] >= 32);
            fuzz::require(std::strlen(text.DisplayText.data()) == text.displayLength);
            // Rebuilding the display from what is heard, as the text sequencer does.
            text.clearDisplay();
            for (int i = 0; i < text.sendLength; ++i) appendShownChar(text, text.SendText[i]);
            fuzz::require(text.displayLength < kDisplayCapacity);
        }
    }
    releaseTextFile(file);
    fuzz::require(file.lineCount == 0 && file.buffer.empty());
    return 0;
}

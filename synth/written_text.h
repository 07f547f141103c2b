// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as people write it, and the characters the program sends. A text file, the words of a
// command line and an answer key write the procedure signals by name in angle brackets (<AR>,
// <KN>, <SK>, <AS>, and <BT>, <Para>, <Err>, <HH>) and may hold letters with accents; the
// program sends the signal characters (+ ( \ & = # ^) and plain letters. Reading and writing
// are each other's inverse for every text the program sends.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// The signal character a name in angle brackets stands for (any case); nullopt when none.
std::optional<char> signalCharacterNamed(std::string_view name);

// A character of the written text that has nothing to be sent as, and how often it came.
struct DroppedCharacter {
    std::string written;  // the character as UTF-8, or "\xNN" for a byte that is not UTF-8
    std::size_t count = 0;
};

struct SendableText {
    std::vector<std::uint8_t> bytes;        // ASCII only; line ends kept as they were
    std::vector<DroppedCharacter> dropped;  // in the order first met
};

// The written text as the characters to send: a signal's name in angle brackets becomes its
// character, a letter with an accent (Latin-1 and Latin Extended-A) its base letter or letters
// (ß as ss, Æ as AE); every other character outside ASCII, and every byte that is not part of
// UTF-8, is left out and counted. ASCII stays as it is.
SendableText sendableText(std::span<const std::uint8_t> written);

// "'ß' 2 times, byte \xFF once": the dropped characters for a message.
std::string droppedList(const std::vector<DroppedCharacter>& dropped);

// The sent characters as written: each signal character by its name in angle brackets, every
// other ASCII character as it is, bytes outside ASCII as UTF-8 where they are, else as U+FFFD.
// Always valid UTF-8.
std::string writtenForm(std::string_view sending);

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking a learner's copy: the typed text is read as characters, blanks and "missed one"
// marks, aligned as a whole against everything that was sent (a global alignment with affine gap
// costs that pairs blanks only with blanks and keeps each copied group with the sent group it
// copies, unless groups were run together or split), and every sent character is scored as
// correct, substituted or missed; every copied character that pairs with nothing is extra. The
// rules, with an example each, are in docs/copy-report.md.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// One text as it was sent: the bytes of SendText (its trailing space may be there or not) and,
// when known, the moment each byte's sound ended, in seconds on the same clock as the key times.
struct SentText {
    std::string text;
    std::vector<double> soundEnd;  // empty, or one entry per byte of text
    // When the text's sound began, on the same clock; -infinity when not known. A key pressed
    // before a text began (give or take half a second of clock) copies an earlier text.
    double begins = -std::numeric_limits<double>::infinity();
};

// What the learner typed, and when known the moment of each byte (seconds).
struct TypedCopy {
    std::string text;
    std::vector<double> keyTimes;  // empty, or one entry per byte of text
};

// Characters of the normalised copy that are no code characters.
inline constexpr char kMissedMark = '*';     // "I missed one"
inline constexpr char kUnknownCopied = '~';  // a typed character Tavik never sends

// One token of the normalised copy: a code character (upper case), a blank, kMissedMark or
// kUnknownCopied, with the bytes of the raw copy it came from.
struct CopyToken {
    char ch;
    std::size_t begin;  // raw byte offsets [begin, end)
    std::size_t end;
};

// Reads a typed copy: any case; any run of blanks, tabs or line ends is one blank, none at the
// ends; "<AR>", "<KN>", "<SK>", "<AS>", "<BT>", "<PARA>", "<HH>", "<ERR>" (any case) stand for
// their signal characters; the signal characters themselves are taken as typed; "*" marks a
// missed character; a '<' or '>' that encloses no such name is dropped; any other character
// without Morse code (and every non-ASCII character) is one kUnknownCopied.
std::vector<CopyToken> normaliseCopy(std::string_view copy);

// The tokens' characters as one string.
std::string copyTokenText(const std::vector<CopyToken>& tokens);

enum class Outcome : std::uint8_t { Correct = 0, Substituted = 1, Missed = 2 };

// One scored sent character.
struct SentMark {
    char sent;  // upper-case code character
    Outcome outcome;
    char copied;                     // what it was copied as; kMissedMark or 0 when missed
    std::size_t position;            // byte position in its SentText::text
    std::optional<double> response;  // key time minus sound end, seconds (correct or substituted)
};

// One column of the alignment within a text: a sent token (character or blank), a copy token,
// or both. 0 stands for "nothing on this side".
struct AlignedColumn {
    char sent;
    char copied;
};

struct TextResult {
    std::string sent;    // the scored sent text: code characters, single blanks between words
    std::string copied;  // the copy that aligned with this text, normalised, trimmed
    // One mark per byte of `sent`: '.' correct, 'x' substituted, '-' missed, ' ' a blank.
    std::string marks;
    std::vector<SentMark> characters;  // the code characters of `sent`, in order
    std::vector<AlignedColumn> columns;
    int correct = 0;
    int substituted = 0;
    int missed = 0;
    int extra = 0;
    // Raw bytes of the copy consumed by this text: [copyBegin, copyEnd).
    std::size_t copyBegin = 0;
    std::size_t copyEnd = 0;
};

struct CharacterSummary {
    char character;  // the code character
    int sent = 0;
    int correct = 0;
    int substituted = 0;
    int missed = 0;
    std::optional<double> medianResponse;  // of its correct answers, seconds
    double accuracy() const { return sent == 0 ? 0.0 : double(correct) / sent; }
};

struct Confusion {
    char sent;
    char copied;
    int count;
};

struct CopyResult {
    std::vector<TextResult> texts;
    int sentCharacters = 0;
    int correct = 0;
    int substituted = 0;
    int missed = 0;
    int extra = 0;
    std::vector<CharacterSummary> characters;  // in the order of the code alphabet
    std::vector<Confusion> confusions;         // most frequent first
    std::optional<double> medianResponse;      // of every correct answer, seconds

    // Correct over sent; 0 when nothing was sent.
    double accuracy() const;
    // (substituted + missed + extra) over sent; 0 when nothing was sent. It can exceed 1.
    double characterErrorRate() const;
};

// The shown form of a code character without blanks: "K", "AR", "Para", "Err", "?"; the copy
// marks show as themselves.
std::string shownForm(char c);

// Aligns the whole copy against every sent text and scores it.
CopyResult checkCopy(const std::vector<SentText>& sent, const TypedCopy& copy);

// Sums per-text results into run totals, the character table and the confusions.
CopyResult summarise(std::vector<TextResult> texts);

// Checking while the learner types: each call re-aligns what has not been scored yet (the texts
// after the last one typed past, against the copy after the bytes those consumed), and scores
// every text the learner has typed past: a text is typed past once the copy has a blank after
// all of its characters (a blank typed at its end, or any blank typed after it). Scored texts
// never change again, so the copy before scoredCopyBytes() should no longer be edited.
class CopyChecker {
  public:
    // Returns how many texts became scored in this call. Only the texts before `scoreUpTo`
    // may become scored; the ones after still take part in the alignment, so a copy that runs
    // ahead pairs with them rather than piling up as extra at the end of the last one scored.
    std::size_t update(const std::vector<SentText>& sentSoFar, const TypedCopy& copySoFar,
                       std::size_t scoreUpTo = static_cast<std::size_t>(-1));
    // Scores every remaining text as the copy stands and returns the whole run.
    CopyResult finish(const std::vector<SentText>& sent, const TypedCopy& copy);

    const std::vector<TextResult>& scored() const { return scored_; }
    std::size_t scoredCopyBytes() const { return copyOffset_; }

  private:
    std::vector<TextResult> scored_;
    std::size_t copyOffset_ = 0;
};

// The alignment itself, for the benchmarks and the tests: pairs of indices into sent and copy
// (-1 for a gap) in order. Sent and copy are strings of code characters, blanks, kMissedMark and
// kUnknownCopied. `bandGrowths` (when given) receives how often the band had to be widened.
struct AlignmentStep {
    int sent;
    int copy;
};
// Finished: the copy is complete. StillTyping: sent characters after the end of the copy are
// ones the learner has not reached yet, and cost less than a gap.
enum class CopyEnd { Finished, StillTyping };
std::vector<AlignmentStep> alignCopy(std::string_view sent, std::string_view copy,
                                     CopyEnd end = CopyEnd::Finished, int* bandGrowths = nullptr);

// The total cost of an alignment under the scoring of alignCopy, in twentieths (the tests
// compare it with exhaustive and full-matrix searches).
int alignmentCost(std::string_view sent, std::string_view copy, CopyEnd end,
                  const std::vector<AlignmentStep>& steps);

// Three transcript rows of equal width: the sent row, the copied row and a marker row ('.'
// correct, 'x' substituted, '-' missed, '+' extra), each column as wide as its widest shown form.
struct Transcript {
    std::string sent;
    std::string copied;
    std::string marks;
};
Transcript transcriptOf(const TextResult& text);

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/copy_check.h"

#include "synth/written_text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "synth/characters.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

// Costs in twentieths, so that the sums stay exact integers.
constexpr int kSubstitution = 20;  // 1.0
constexpr int kGapOpen = 20;       // 1.0
constexpr int kGapExtend = 18;     // 0.9 per further character of a gap
constexpr int kGapBlank = 5;       // 0.25 for a missed or an extra blank
constexpr int kBlankPair = -2;     // -0.1 for a blank against a blank
// A sent character after the copy's last character: the learner has not got there (yet). Cheaper
// than a gap inside the copy, so that the last typed characters are not paired with look-alikes far
// ahead (with gaps of 0.9 a character, pairing one of them far ahead would save more than it costs
// to open one more gap).
constexpr int kOutsideCopy = 10;    // 0.5
constexpr int kInfinity = 1 << 28;  // stays far from overflow after any number of additions

// The first band half width; it is doubled while the best path touches the band's edge.
constexpr int kFirstBand = 48;

bool isBlank(char c) {
    return c == ' ';
}

bool isCodeCharacter(unsigned char c) {
    return c > 32 && c <= kLastTableChar && codeIndexOf(c) != kNoCodeIndex;
}

char foldCase(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

// States of the run of gaps the alignment is in: the last character step was a pair (or
// nothing yet), a missed sent character, or an extra copied character. Blanks in a gap neither
// open nor close a run.
enum State : int { kPair = 0, kMissed = 1, kExtra = 2 };
enum Step : int { kDiagonal = 0, kUp = 1, kLeft = 2 };

int pairCost(char a, char b) {
    if (isBlank(a) != isBlank(b)) return kInfinity;
    if (isBlank(a)) return kBlankPair;
    return a == b ? 0 : kSubstitution;
}

struct Band {
    std::vector<int> lo;
    std::vector<int> hi;
};

// A band around the line from the matrix's corner to (knee, m), and from there straight down to
// (n, m): with knee = n the diagonal of the length ratio; with knee < n the path of a copy that
// stops at sent character `knee`.
Band makeBand(int n, int m, long long width, int knee) {
    Band band;
    band.lo.resize(static_cast<std::size_t>(n) + 1);
    band.hi.resize(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        long long lo = 0;
        long long hi = m;
        if (knee > 0) {
            // Row i reaches from where row i starts on the line to where row i + 1 starts, so
            // consecutive rows always overlap.
            lo = std::min<long long>(m, static_cast<long long>(i) * m / knee) - width;
            hi = std::min<long long>(m, (static_cast<long long>(i + 1) * m + knee - 1) / knee) +
                 width;
        }
        band.lo[static_cast<std::size_t>(i)] = static_cast<int>(std::max(0LL, lo));
        band.hi[static_cast<std::size_t>(i)] = static_cast<int>(std::min<long long>(m, hi));
    }
    return band;
}

struct Candidate {
    int cost = kInfinity;
    int code = 0;  // step | predecessor state << 2
    void offer(int c, Step step, State from) {
        if (c < cost) {
            cost = c;
            code = step | (from << 2);
        }
    }
};

// One banded run of the alignment. Returns false when the best path touched the band's edge
// where the band did not reach the matrix's edge, so a wider band might find a cheaper path.
bool alignInBand(std::string_view sent, std::string_view copy, CopyEnd end, const Band& band,
                 std::vector<AlignmentStep>& out) {
    const bool typing = end == CopyEnd::StillTyping;
    const int n = static_cast<int>(sent.size());
    const int m = static_cast<int>(copy.size());
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i <= n; ++i) {
        const auto r = static_cast<std::size_t>(i);
        rowStart[r + 1] = rowStart[r] + static_cast<std::size_t>(band.hi[r] - band.lo[r] + 1);
    }
    std::vector<std::uint16_t> trace(rowStart.back());

    std::array<std::vector<int>, 3> prev;
    std::array<std::vector<int>, 3> cur;
    for (auto* rows : {&prev, &cur}) {
        for (auto& v : *rows) v.assign(static_cast<std::size_t>(m) + 1, kInfinity);
    }
    for (int i = 0; i <= n; ++i) {
        const auto r = static_cast<std::size_t>(i);
        if (i >= 2) {
            // cur still holds row i - 2: clear it, so nothing outside the band is read.
            for (int j = band.lo[r - 2]; j <= band.hi[r - 2]; ++j) {
                for (auto& v : cur) v[static_cast<std::size_t>(j)] = kInfinity;
            }
        }
        const char a = i > 0 ? sent[r - 1] : '\0';
        for (int j = band.lo[r]; j <= band.hi[r]; ++j) {
            const auto c = static_cast<std::size_t>(j);
            std::uint16_t& cellTrace =
                trace[rowStart[r] + static_cast<std::size_t>(j - band.lo[r])];
            if (i == 0 && j == 0) {
                cur[kPair][0] = 0;
                cur[kMissed][0] = kInfinity;
                cur[kExtra][0] = kInfinity;
                continue;
            }
            const char b = j > 0 ? copy[c - 1] : '\0';
            Candidate pair;
            Candidate missed;
            Candidate extra;
            if (i > 0) {
                if (isBlank(a)) {
                    pair.offer(prev[kPair][c] + kGapBlank, kUp, kPair);
                    missed.offer(prev[kMissed][c] + kGapBlank, kUp, kMissed);
                    extra.offer(prev[kExtra][c] + kGapBlank, kUp, kExtra);
                } else if (typing && j == m) {
                    missed.offer(prev[kMissed][c] + kOutsideCopy, kUp, kMissed);
                    missed.offer(prev[kPair][c] + kOutsideCopy, kUp, kPair);
                    missed.offer(prev[kExtra][c] + kOutsideCopy, kUp, kExtra);
                } else {
                    // A gap that goes on is kept over an equal one that ends here, so a long
                    // gap stays one run instead of leaving a lone pair far ahead.
                    missed.offer(prev[kMissed][c] + kGapExtend, kUp, kMissed);
                    missed.offer(prev[kPair][c] + kGapOpen, kUp, kPair);
                    missed.offer(prev[kExtra][c] + kGapOpen, kUp, kExtra);
                }
            }
            if (j > 0) {
                if (isBlank(b)) {
                    pair.offer(cur[kPair][c - 1] + kGapBlank, kLeft, kPair);
                    missed.offer(cur[kMissed][c - 1] + kGapBlank, kLeft, kMissed);
                    extra.offer(cur[kExtra][c - 1] + kGapBlank, kLeft, kExtra);
                } else {
                    extra.offer(cur[kExtra][c - 1] + kGapExtend, kLeft, kExtra);
                    extra.offer(cur[kPair][c - 1] + kGapOpen, kLeft, kPair);
                    extra.offer(cur[kMissed][c - 1] + kGapOpen, kLeft, kMissed);
                }
            }
            // Offered last, a pair wins only when it is cheaper: of equal alignments the one
            // that pairs as early as it can is kept, and what is left over comes at the end.
            if (i > 0 && j > 0) {
                const int cost = pairCost(a, b);
                if (cost < kInfinity) {
                    for (int s = 0; s < 3; ++s) {
                        pair.offer(prev[s][c - 1] + cost, kDiagonal, static_cast<State>(s));
                    }
                }
            }
            cur[kPair][c] = std::min(pair.cost, kInfinity);
            cur[kMissed][c] = std::min(missed.cost, kInfinity);
            cur[kExtra][c] = std::min(extra.cost, kInfinity);
            cellTrace = static_cast<std::uint16_t>(pair.code | missed.code << 4 | extra.code << 8);
        }
        std::swap(prev, cur);
    }

    // prev now holds row n.
    // Of equal ends, one that leaves sent characters over is kept: the learner is behind.
    int state = kMissed;
    for (int s : {kExtra, kPair}) {
        if (prev[s][static_cast<std::size_t>(m)] < prev[state][static_cast<std::size_t>(m)]) {
            state = s;
        }
    }
    out.clear();
    bool touched = false;
    int i = n;
    int j = m;
    while (i > 0 || j > 0) {
        const auto r = static_cast<std::size_t>(i);
        if ((j == band.lo[r] && j > 0) || (j == band.hi[r] && j < m)) touched = true;
        const int code =
            trace[rowStart[r] + static_cast<std::size_t>(j - band.lo[r])] >> (4 * state) & 15;
        const int step = code & 3;
        state = code >> 2;
        if (step == kDiagonal) {
            out.push_back({i - 1, j - 1});
            --i;
            --j;
        } else if (step == kUp) {
            out.push_back({i - 1, -1});
            --i;
        } else {
            out.push_back({-1, j - 1});
            --j;
        }
    }
    std::reverse(out.begin(), out.end());
    return !touched;
}

// Where in the sent text a copy that stops early ends: the end of the best match of the copy's
// last characters anywhere in the sent text (edit distance, the match free to start and end
// anywhere). Of equal matches the first is taken.
int copyEndInSent(std::string_view sent, std::string_view copy) {
    constexpr std::size_t kTail = 32;
    const std::string_view tail = copy.substr(copy.size() - std::min(copy.size(), kTail));
    const std::size_t t = tail.size();
    // column[k]: the cost of matching tail[0, k) so that it ends at the present sent position.
    std::vector<int> column(t + 1);
    for (std::size_t k = 0; k <= t; ++k) column[k] = static_cast<int>(k);
    int best = column[t];
    int end = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        int diagonal = column[0];  // a match may start anywhere: the cost before it is 0
        for (std::size_t k = 1; k <= t; ++k) {
            const int above = column[k];
            column[k] = std::min(
                {above + 1, column[k - 1] + 1, diagonal + (sent[i] == tail[k - 1] ? 0 : 1)});
            diagonal = above;
        }
        if (column[t] < best) {
            best = column[t];
            end = static_cast<int>(i) + 1;
        }
    }
    return end;
}

struct SentToken {
    char ch;
    int text;
    std::size_t position;
    bool boundary;  // the blank after a text
    std::optional<double> soundEnd;
};

struct CopySymbol {
    CopyToken token;
    std::optional<double> keyTime;
};

std::vector<SentToken> sentTokens(const std::vector<SentText>& texts, std::size_t first) {
    std::vector<SentToken> tokens;
    for (std::size_t t = first; t < texts.size(); ++t) {
        const SentText& text = texts[t];
        bool pendingBlank = false;
        bool any = false;
        for (std::size_t p = 0; p < text.text.size(); ++p) {
            const auto c =
                static_cast<unsigned char>(foldCase(static_cast<unsigned char>(text.text[p])));
            if (c <= 32) {
                pendingBlank = any;
                continue;
            }
            if (!isCodeCharacter(c)) continue;  // no Morse code: nothing was heard
            if (pendingBlank) {
                tokens.push_back({' ', static_cast<int>(t - first), p, false, std::nullopt});
                pendingBlank = false;
            }
            std::optional<double> end;
            if (text.soundEnd.size() == text.text.size()) end = text.soundEnd[p];
            tokens.push_back({static_cast<char>(c), static_cast<int>(t - first), p, false, end});
            any = true;
        }
        if (any) {
            tokens.push_back(
                {' ', static_cast<int>(t - first), text.text.size(), true, std::nullopt});
        }
    }
    return tokens;
}

bool isSpaceByte(unsigned char c) {
    return c <= 32 || c == 127;
}

}  // namespace

std::vector<CopyToken> normaliseCopy(std::string_view copy) {
    std::vector<CopyToken> tokens;
    bool pendingBlank = false;
    const auto push = [&](char ch, std::size_t begin, std::size_t end) {
        if (pendingBlank && !tokens.empty()) tokens.push_back({' ', begin, begin});
        pendingBlank = false;
        tokens.push_back({ch, begin, end});
    };
    std::size_t i = 0;
    while (i < copy.size()) {
        const auto c = static_cast<unsigned char>(copy[i]);
        if (isSpaceByte(c)) {
            pendingBlank = true;
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // One character of UTF-8 (or one stray byte): it has no Morse code.
            std::size_t end = i + 1;
            while (end < copy.size() && (static_cast<unsigned char>(copy[end]) & 0xC0) == 0x80) {
                ++end;
            }
            push(kUnknownCopied, i, end);
            i = end;
            continue;
        }
        if (c == '<') {
            const std::size_t close = copy.find('>', i + 1);
            bool named = false;
            if (close != std::string_view::npos && close - i <= 6) {
                std::string name;
                for (std::size_t k = i + 1; k < close; ++k) {
                    name += foldCase(static_cast<unsigned char>(copy[k]));
                }
                if (const std::optional<char> ch = signalCharacterNamed(name)) {
                    push(*ch, i, close + 1);
                    i = close + 1;
                    named = true;
                }
            }
            if (!named) ++i;  // a bracket around nothing we know is dropped
            continue;
        }
        if (c == '>') {
            ++i;
            continue;
        }
        if (c == kMissedMark) {
            push(kMissedMark, i, i + 1);
            ++i;
            continue;
        }
        const auto folded = static_cast<unsigned char>(foldCase(c));
        push(isCodeCharacter(folded) ? static_cast<char>(folded) : kUnknownCopied, i, i + 1);
        ++i;
    }
    return tokens;
}

std::string copyTokenText(const std::vector<CopyToken>& tokens) {
    std::string s;
    s.reserve(tokens.size());
    for (const auto& t : tokens) s += t.ch;
    return s;
}

std::string shownForm(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u > kLastTableChar || codeIndexOf(u) == kNoCodeIndex) return std::string(1, c);
    std::string_view shown = displayTextOf(u);
    while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    return std::string(shown);
}

std::vector<AlignmentStep> alignCopy(std::string_view sent, std::string_view copy, CopyEnd end,
                                     int* bandGrowths) {
    const int n = static_cast<int>(sent.size());
    const int m = static_cast<int>(copy.size());
    std::vector<AlignmentStep> steps;
    int growths = 0;
    long long width = kFirstBand;
    bool done = alignInBand(sent, copy, end, makeBand(n, m, width, n), steps) || width >= m;
    if (!done && m < n) {
        // The best path left the diagonal of the length ratio. A copy that stops early runs
        // along its own rate to where it stops, then straight down: try a band of the first
        // width around that path before widening the band around the diagonal.
        ++growths;
        const int knee = std::max(copyEndInSent(sent, copy), 1);
        std::vector<AlignmentStep> stopped;
        // A knee near the end gives nearly the same band again.
        if (knee < n - 2 * width &&
            alignInBand(sent, copy, end, makeBand(n, m, width, knee), stopped) &&
            alignmentCost(sent, copy, end, stopped) <= alignmentCost(sent, copy, end, steps)) {
            steps = std::move(stopped);
            done = true;
        }
    }
    while (!done) {
        width *= 2;
        ++growths;
        done = alignInBand(sent, copy, end, makeBand(n, m, width, n), steps) || width >= m;
    }
    if (bandGrowths != nullptr) *bandGrowths = growths;
    return steps;
}

int alignmentCost(std::string_view sent, std::string_view copy, CopyEnd end,
                  const std::vector<AlignmentStep>& steps) {
    int cost = 0;
    int state = kPair;
    int copied = 0;
    const int m = static_cast<int>(copy.size());
    for (const auto& step : steps) {
        if (step.copy >= 0) ++copied;
        if (step.sent >= 0 && step.copy >= 0) {
            const int c = pairCost(sent[static_cast<std::size_t>(step.sent)],
                                   copy[static_cast<std::size_t>(step.copy)]);
            if (c >= kInfinity) return kInfinity;
            cost += c;
            state = kPair;
        } else if (step.sent >= 0) {
            if (isBlank(sent[static_cast<std::size_t>(step.sent)])) {
                cost += kGapBlank;
            } else if (end == CopyEnd::StillTyping && copied == m) {
                cost += kOutsideCopy;
                state = kMissed;
            } else {
                cost += state == kMissed ? kGapExtend : kGapOpen;
                state = kMissed;
            }
        } else {
            if (isBlank(copy[static_cast<std::size_t>(step.copy)])) {
                cost += kGapBlank;
            } else {
                cost += state == kExtra ? kGapExtend : kGapOpen;
                state = kExtra;
            }
        }
    }
    return cost;
}

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

struct PendingRun {
    std::vector<TextResult> texts;
    std::size_t typedPast = 0;
};

// Aligns texts [first, end) of `sent` against the copy from byte `base` on.
PendingRun alignTexts(const std::vector<SentText>& sent, std::size_t first, const TypedCopy& copy,
                      std::size_t base, CopyEnd end) {
    PendingRun run;
    const std::size_t textCount = sent.size() - first;
    run.texts.resize(textCount);
    for (auto& t : run.texts) t.copyBegin = t.copyEnd = base;
    if (textCount == 0) return run;

    const std::vector<SentToken> sentSide = sentTokens(sent, first);
    const std::string_view rest =
        std::string_view(copy.text).substr(std::min(base, copy.text.size()));
    std::vector<CopySymbol> copySide;
    for (const CopyToken& t : normaliseCopy(rest)) {
        CopySymbol s{{t.ch, t.begin + base, t.end + base}, std::nullopt};
        if (t.end > t.begin && copy.keyTimes.size() == copy.text.size()) {
            s.keyTime = copy.keyTimes[s.token.end - 1];
        }
        copySide.push_back(s);
    }
    if (!copySide.empty() && isSpaceByte(static_cast<unsigned char>(copy.text.back()))) {
        // The learner has ended a group: a blank that may pair with the blank after a text.
        copySide.push_back({{' ', copy.text.size(), copy.text.size()}, std::nullopt});
    }

    std::string a;
    for (const auto& t : sentSide) a += t.ch;
    std::string b;
    for (const auto& s : copySide) b += s.token.ch;
    const std::vector<AlignmentStep> steps = alignCopy(a, b, end);

    // Which text each step belongs to: its sent token's text; a copied token that pairs with
    // nothing goes to the text before it, or to the next one when it follows a text's end.
    std::vector<int> owner(steps.size(), 0);
    {
        int last = -1;  // index of the last sent token seen
        for (std::size_t k = 0; k < steps.size(); ++k) {
            if (steps[k].sent >= 0) {
                last = steps[k].sent;
                owner[k] = sentSide[static_cast<std::size_t>(last)].text;
                continue;
            }
            if (last >= 0 && !sentSide[static_cast<std::size_t>(last)].boundary) {
                owner[k] = sentSide[static_cast<std::size_t>(last)].text;
                continue;
            }
            const std::size_t next = last < 0 ? 0 : static_cast<std::size_t>(last) + 1;
            if (next < sentSide.size()) {
                owner[k] = sentSide[next].text;
            } else {
                owner[k] = sentSide.empty() ? 0 : sentSide.back().text;
            }
        }
    }

    int lastCopyBlank = -1;
    std::vector<int> lastCharStep(textCount, -1);
    std::vector<std::string> copied(textCount);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const AlignmentStep& step = steps[k];
        TextResult& text = run.texts[static_cast<std::size_t>(owner[k])];
        const SentToken* s =
            step.sent >= 0 ? &sentSide[static_cast<std::size_t>(step.sent)] : nullptr;
        const CopySymbol* c =
            step.copy >= 0 ? &copySide[static_cast<std::size_t>(step.copy)] : nullptr;
        if (c != nullptr) {
            if (copied[static_cast<std::size_t>(owner[k])].empty() && !isBlank(c->token.ch)) {
                text.copyBegin = c->token.begin;
            }
            copied[static_cast<std::size_t>(owner[k])] += c->token.ch;
            text.copyEnd = std::max(text.copyEnd, c->token.end);
            if (isBlank(c->token.ch)) lastCopyBlank = static_cast<int>(k);
        }
        if (s != nullptr && !isBlank(s->ch))
            lastCharStep[static_cast<std::size_t>(owner[k])] = static_cast<int>(k);
        if (s != nullptr && s->boundary) continue;
        if (s == nullptr) {
            if (!isBlank(c->token.ch)) {
                ++text.extra;
                text.columns.push_back({0, c->token.ch});
            }
            continue;
        }
        text.columns.push_back({s->ch, c != nullptr ? c->token.ch : '\0'});
        text.sent += s->ch;
        if (isBlank(s->ch)) {
            text.marks += ' ';
            continue;
        }
        SentMark mark{s->ch, Outcome::Missed, '\0', s->position, std::nullopt};
        if (c != nullptr && c->token.ch != kMissedMark) {
            mark.copied = c->token.ch;
            mark.outcome = c->token.ch == s->ch ? Outcome::Correct : Outcome::Substituted;
            // A key pressed before the character had been heard (typed ahead, or a copy fed in
            // whole) answers nothing: it has no response time.
            if (c->keyTime && s->soundEnd && *c->keyTime >= *s->soundEnd) {
                mark.response = *c->keyTime - *s->soundEnd;
            }
        } else if (c != nullptr) {
            mark.copied = kMissedMark;
        }
        switch (mark.outcome) {
            case Outcome::Correct:
                ++text.correct;
                text.marks += '.';
                break;
            case Outcome::Substituted:
                ++text.substituted;
                text.marks += 'x';
                break;
            case Outcome::Missed:
                ++text.missed;
                text.marks += '-';
                break;
        }
        text.characters.push_back(mark);
    }
    // Texts without any copy start where the one before them ended.
    for (std::size_t t = 0; t < textCount; ++t) {
        run.texts[t].copied = trimmed(copied[t]);
        if (run.texts[t].copied.empty()) {
            const std::size_t at = t == 0 ? base : run.texts[t - 1].copyEnd;
            run.texts[t].copyBegin = std::max(run.texts[t].copyBegin, at);
            run.texts[t].copyEnd = std::max(run.texts[t].copyEnd, at);
        }
    }
    // A text is typed past once the learner has typed a blank after all of it. Waiting for the
    // blank keeps a group that is still being typed open, however its last letter aligns.
    run.typedPast = 0;
    for (std::size_t t = 0; t < textCount; ++t) {
        if (t > 0 && lastCharStep[t] < 0) lastCharStep[t] = lastCharStep[t - 1];
        if (lastCharStep[t] < lastCopyBlank) run.typedPast = t + 1;
    }
    return run;
}

}  // namespace

double CopyResult::accuracy() const {
    return sentCharacters == 0 ? 0.0 : double(correct) / sentCharacters;
}

double CopyResult::characterErrorRate() const {
    return sentCharacters == 0 ? 0.0 : double(substituted + missed + extra) / sentCharacters;
}

CopyResult summarise(std::vector<TextResult> texts) {
    CopyResult result;
    std::array<CharacterSummary, kCodeCount> table{};
    std::array<std::vector<double>, kCodeCount> responses;
    std::vector<double> allResponses;
    std::vector<Confusion> confusions;
    for (const TextResult& text : texts) {
        result.correct += text.correct;
        result.substituted += text.substituted;
        result.missed += text.missed;
        result.extra += text.extra;
        for (const SentMark& mark : text.characters) {
            ++result.sentCharacters;
            const std::uint8_t index = codeIndexOf(static_cast<unsigned char>(mark.sent));
            if (index == kNoCodeIndex) continue;
            CharacterSummary& row = table[index];
            row.character = mark.sent;
            ++row.sent;
            switch (mark.outcome) {
                case Outcome::Correct:
                    ++row.correct;
                    if (mark.response) {
                        responses[index].push_back(*mark.response);
                        allResponses.push_back(*mark.response);
                    }
                    break;
                case Outcome::Substituted: {
                    ++row.substituted;
                    auto found = std::find_if(confusions.begin(), confusions.end(), [&](auto& c) {
                        return c.sent == mark.sent && c.copied == mark.copied;
                    });
                    if (found == confusions.end()) {
                        confusions.push_back({mark.sent, mark.copied, 1});
                    } else {
                        ++found->count;
                    }
                    break;
                }
                case Outcome::Missed:
                    ++row.missed;
                    break;
            }
        }
    }
    for (int i = 0; i < kCodeCount; ++i) {
        if (table[static_cast<std::size_t>(i)].sent == 0) continue;
        CharacterSummary row = table[static_cast<std::size_t>(i)];
        if (!responses[static_cast<std::size_t>(i)].empty()) {
            row.medianResponse = median(responses[static_cast<std::size_t>(i)]);
        }
        result.characters.push_back(row);
    }
    const auto rank = [](char c) {
        const std::uint8_t index = codeIndexOf(static_cast<unsigned char>(c));
        return index == kNoCodeIndex ? 256 + static_cast<unsigned char>(c) : int(index);
    };
    std::sort(confusions.begin(), confusions.end(), [&](const Confusion& x, const Confusion& y) {
        if (x.count != y.count) return x.count > y.count;
        if (x.sent != y.sent) return rank(x.sent) < rank(y.sent);
        return rank(x.copied) < rank(y.copied);
    });
    result.confusions = std::move(confusions);
    if (!allResponses.empty()) result.medianResponse = median(std::move(allResponses));
    result.texts = std::move(texts);
    return result;
}

std::size_t CopyChecker::update(const std::vector<SentText>& sentSoFar, const TypedCopy& copySoFar,
                                std::size_t scoreUpTo) {
    const std::size_t upTo = std::min(scoreUpTo, sentSoFar.size());
    if (scored_.size() >= upTo) return 0;
    PendingRun run =
        alignTexts(sentSoFar, scored_.size(), copySoFar, copyOffset_, CopyEnd::StillTyping);
    const std::size_t typedPast = std::min(run.typedPast, upTo - scored_.size());
    for (std::size_t t = 0; t < typedPast; ++t) {
        copyOffset_ = std::max(copyOffset_, run.texts[t].copyEnd);
        scored_.push_back(std::move(run.texts[t]));
    }
    return typedPast;
}

CopyResult CopyChecker::finish(const std::vector<SentText>& sent, const TypedCopy& copy) {
    if (scored_.size() < sent.size()) {
        PendingRun run = alignTexts(sent, scored_.size(), copy, copyOffset_, CopyEnd::Finished);
        for (TextResult& text : run.texts) {
            copyOffset_ = std::max(copyOffset_, text.copyEnd);
            scored_.push_back(std::move(text));
        }
    }
    return summarise(scored_);
}

CopyResult checkCopy(const std::vector<SentText>& sent, const TypedCopy& copy) {
    return CopyChecker().finish(sent, copy);
}

Transcript transcriptOf(const TextResult& text) {
    Transcript rows;
    bool firstColumn = true;
    for (const AlignedColumn& column : text.columns) {
        const std::string s = column.sent == '\0' ? "" : shownForm(column.sent);
        const std::string c = column.copied == '\0' ? "" : shownForm(column.copied);
        char marker = ' ';
        if (column.sent == '\0') {
            marker = '+';
        } else if (!isBlank(column.sent)) {
            if (column.copied == '\0' || column.copied == kMissedMark) {
                marker = '-';
            } else {
                marker = column.copied == column.sent ? '.' : 'x';
            }
        }
        const std::size_t width = std::max<std::size_t>({s.size(), c.size(), 1});
        if (!firstColumn) {
            rows.sent += ' ';
            rows.copied += ' ';
            rows.marks += ' ';
        }
        firstColumn = false;
        rows.sent += s + std::string(width - s.size(), ' ');
        rows.copied += c + std::string(width - c.size(), ' ');
        rows.marks += std::string(width, marker);
    }
    return rows;
}

}  // namespace tavik

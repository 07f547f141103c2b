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
// Sent characters after the copy's last character: the copy stopped there (Finished), or the
// learner has not got there yet (StillTyping). Both cost less than a gap inside the copy, so that
// the last typed characters stay with the group where the copy stopped instead of being paired
// with look-alikes further on; while typing, less still (with gaps of 0.9 a character, pairing one
// of them far ahead would save more than it costs to open one more gap).
constexpr int kAfterCopyStopped = 15;  // 0.75
constexpr int kAfterCopyTyping = 10;   // 0.5
constexpr std::int64_t kInfinity = std::int64_t{1} << 50;
constexpr int kIntInfinity = std::numeric_limits<int>::max();

// The first band half width; it is doubled while the best path touches the band's edge.
constexpr int kFirstBand = 48;
// The most cells of the matrix one alignment computes (two bytes of trace each): a band that
// would need more is not tried, and the cheapest path found in the bands tried is kept.
constexpr long long kCellBudget = 40'000'000;
// A copy is aligned up to four tokens per sent token and 4096 more; the rest of it is extra.
constexpr std::size_t kAlignedCopyPerSentToken = 4;
constexpr std::size_t kAlignedCopyBeyond = 4096;

bool isBlank(char c) {
    return c == ' ';
}

bool isCodeCharacter(unsigned char c) {
    return c > 32 && c <= kLastTableChar && codeIndexOf(c) != kNoCodeIndex;
}

char foldCase(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

// States of the alignment after a step: the last character step was a pair (or nothing yet), a
// missed sent character or an extra copied character; or a blank was just left out inside a
// group of the other side (Join: a sent blank inside a copied group, the groups were run
// together; Split: a copied blank inside a sent group, the group was split), after which only a
// pair of characters may follow. Other blanks neither open nor close a run of gaps.
enum State : int { kPair = 0, kMissed = 1, kExtra = 2, kJoin = 3, kSplit = 4 };
enum Step : int { kDiagonal = 0, kUp = 1, kLeft = 2 };

// What the alignment works on: the two token strings, and for the pairs a limit from the key
// times (a copied character may pair only with sent characters of texts up to its limit).
struct AlignInput {
    std::string_view sent;
    std::string_view copy;
    CopyEnd end = CopyEnd::Finished;
    const int* sentText = nullptr;   // per sent token: its text; nullptr: no limits
    const int* copyLimit = nullptr;  // per copy token: the last text it may pair with
    int afterCopy() const {
        return end == CopyEnd::StillTyping ? kAfterCopyTyping : kAfterCopyStopped;
    }
    // Whether position j (between copy tokens j - 1 and j) lies inside a copied group.
    bool insideCopiedGroup(std::size_t j) const {
        return j > 0 && j < copy.size() && !isBlank(copy[j - 1]) && !isBlank(copy[j]);
    }
    bool insideSentGroup(std::size_t i) const {
        return i > 0 && i < sent.size() && !isBlank(sent[i - 1]) && !isBlank(sent[i]);
    }
    // The cost of pairing sent token i with copy token j; kInfinity where they may not pair.
    std::int64_t pairCost(std::size_t i, std::size_t j) const {
        const char a = sent[i];
        const char b = copy[j];
        if (isBlank(a) != isBlank(b)) return kInfinity;
        if (isBlank(a)) return kBlankPair;
        if (sentText != nullptr && sentText[i] > copyLimit[j]) return kInfinity;
        return a == b ? 0 : kSubstitution;
    }
};

// The band: for each row i (after i sent tokens), the copy positions computed.
struct Band {
    std::vector<int> lo;
    std::vector<int> hi;
    long long cells = 0;
};

// A corner of the line a band follows: after `sent` sent tokens and `copy` copy tokens.
struct Corner {
    long long sent;
    long long copy;
};

// A band of half width `width` around the line from (0, 0) through the corners given to (n, m):
// without corners the diagonal of the length ratio; through (start, 0) and (stop, m) the path
// of a copy that begins at sent token `start` and stops at `stop`; through (0, a) and (n, b) that
// of a copy that holds more before and after the sent text.
Band makeBand(int n, int m, long long width, std::vector<Corner> corners) {
    corners.insert(corners.begin(), Corner{0, 0});
    corners.push_back({n, m});
    // The columns the line passes at each row.
    std::vector<long long> first(static_cast<std::size_t>(n) + 1, m);
    std::vector<long long> last(static_cast<std::size_t>(n) + 1, 0);
    const auto mark = [&](long long i, long long lo, long long hi) {
        const auto r = static_cast<std::size_t>(i);
        first[r] = std::min(first[r], lo);
        last[r] = std::max(last[r], hi);
    };
    for (std::size_t k = 1; k < corners.size(); ++k) {
        const Corner a = corners[k - 1];
        const Corner b = corners[k];
        if (a.sent == b.sent) {
            mark(a.sent, a.copy, b.copy);
            continue;
        }
        const long long rows = b.sent - a.sent;
        const long long cols = b.copy - a.copy;
        for (long long i = a.sent; i <= b.sent; ++i) {
            mark(i, a.copy + (i - a.sent) * cols / rows,
                 a.copy + ((i - a.sent) * cols + rows - 1) / rows);
        }
    }
    Band band;
    band.lo.resize(static_cast<std::size_t>(n) + 1);
    band.hi.resize(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const auto r = static_cast<std::size_t>(i);
        // Row i reaches to where the line is at row i + 1, so consecutive rows overlap.
        const long long hi = std::max(last[r], i < n ? last[r + 1] : last[r]) + width;
        const int l = static_cast<int>(std::max(0LL, first[r] - width));
        const int h = static_cast<int>(std::min<long long>(m, hi));
        band.lo[r] = l;
        band.hi[r] = h;
        band.cells += h - l + 1;
    }
    return band;
}

struct Candidate {
    std::int64_t cost = kInfinity;
    int code = 0;  // step | predecessor state << 2
    void offer(std::int64_t c, Step step, State from) {
        // A step from a cell that cannot be reached stays unreachable, even the blank pair
        // whose cost is below zero.
        if (c < cost && c < kInfinity / 2) {
            cost = c;
            code = step | (from << 2);
        }
    }
};

// One row of costs within the band: the five states at copy positions lo..hi.
struct Row {
    int lo = 0;
    int hi = -1;
    std::array<std::vector<std::int64_t>, 5> cost;
    void reset(int l, int h) {
        lo = l;
        hi = h;
        for (auto& v : cost) v.assign(static_cast<std::size_t>(h - l) + 1, kInfinity);
    }
    std::int64_t at(int state, int j) const {
        if (j < lo || j > hi) return kInfinity;
        return cost[static_cast<std::size_t>(state)][static_cast<std::size_t>(j - lo)];
    }
};

struct BandResult {
    std::vector<AlignmentStep> steps;
    std::int64_t cost = kInfinity;
    bool inside = false;  // the path never touched an edge of the band inside the matrix
};

// One banded run of the alignment.
BandResult alignInBand(const AlignInput& in, const Band& band) {
    const int n = static_cast<int>(in.sent.size());
    const int m = static_cast<int>(in.copy.size());
    const int after = in.afterCopy();
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i <= n; ++i) {
        const auto r = static_cast<std::size_t>(i);
        rowStart[r + 1] = rowStart[r] + static_cast<std::size_t>(band.hi[r] - band.lo[r] + 1);
    }
    // Per cell, 5 bits for each of the states Pair, Missed and Extra; Join and Split always
    // come from Pair, a step up or left.
    std::vector<std::uint16_t> trace(rowStart.back());

    Row prev;
    Row cur;
    for (int i = 0; i <= n; ++i) {
        const auto r = static_cast<std::size_t>(i);
        cur.reset(band.lo[r], band.hi[r]);
        const bool sentBlank = i > 0 && isBlank(in.sent[r - 1]);
        const bool sentInside = in.insideSentGroup(r);
        for (int j = cur.lo; j <= cur.hi; ++j) {
            const auto c = static_cast<std::size_t>(j);
            const auto k = static_cast<std::size_t>(j - cur.lo);
            if (i == 0 && j == 0) {
                cur.cost[kPair][k] = 0;
                continue;
            }
            Candidate pair;
            Candidate missed;
            Candidate extra;
            std::int64_t join = kInfinity;
            std::int64_t split = kInfinity;
            if (i > 0) {
                if (sentBlank) {
                    if (in.insideCopiedGroup(c)) {
                        // A sent blank left out inside a copied group: the groups were run
                        // together, so the characters on both sides of it are paired.
                        join = prev.at(kPair, j) + kGapBlank;
                    } else {
                        pair.offer(prev.at(kPair, j) + kGapBlank, kUp, kPair);
                        missed.offer(prev.at(kMissed, j) + kGapBlank, kUp, kMissed);
                        extra.offer(prev.at(kExtra, j) + kGapBlank, kUp, kExtra);
                    }
                } else if (j == m) {
                    // After the copy's last character: the copy stopped before this one.
                    missed.offer(prev.at(kMissed, j) + after, kUp, kMissed);
                    missed.offer(prev.at(kPair, j) + after, kUp, kPair);
                    missed.offer(prev.at(kExtra, j) + after, kUp, kExtra);
                } else {
                    // A gap that goes on is kept over an equal one that ends here, so a long
                    // gap stays one run instead of leaving a lone pair far ahead.
                    missed.offer(prev.at(kMissed, j) + kGapExtend, kUp, kMissed);
                    missed.offer(prev.at(kPair, j) + kGapOpen, kUp, kPair);
                    missed.offer(prev.at(kExtra, j) + kGapOpen, kUp, kExtra);
                }
            }
            if (j > cur.lo) {
                const auto left = [&](int s) {
                    return cur.cost[static_cast<std::size_t>(s)][k - 1];
                };
                if (isBlank(in.copy[c - 1])) {
                    if (sentInside) {
                        // A copied blank inside a sent group: the group was split.
                        split = left(kPair) + kGapBlank;
                    } else {
                        pair.offer(left(kPair) + kGapBlank, kLeft, kPair);
                        missed.offer(left(kMissed) + kGapBlank, kLeft, kMissed);
                        extra.offer(left(kExtra) + kGapBlank, kLeft, kExtra);
                    }
                } else {
                    extra.offer(left(kExtra) + kGapExtend, kLeft, kExtra);
                    extra.offer(left(kPair) + kGapOpen, kLeft, kPair);
                    extra.offer(left(kMissed) + kGapOpen, kLeft, kMissed);
                }
            }
            // Offered last, a pair wins only when it is cheaper; and of the ways into a pair,
            // one that comes from a gap is kept. So of equal alignments the one kept pairs as
            // early as it can, and what is left over comes at the end.
            if (i > 0 && j > 0) {
                const std::int64_t cost = in.pairCost(r - 1, c - 1);
                if (cost < kInfinity) {
                    for (int s : {kMissed, kExtra, kJoin, kSplit, kPair}) {
                        if ((s == kJoin || s == kSplit) && isBlank(in.copy[c - 1])) continue;
                        pair.offer(prev.at(s, j - 1) + cost, kDiagonal, static_cast<State>(s));
                    }
                }
            }
            cur.cost[kPair][k] = std::min(pair.cost, kInfinity);
            cur.cost[kMissed][k] = std::min(missed.cost, kInfinity);
            cur.cost[kExtra][k] = std::min(extra.cost, kInfinity);
            cur.cost[kJoin][k] = std::min(join, kInfinity);
            cur.cost[kSplit][k] = std::min(split, kInfinity);
            trace[rowStart[r] + k] =
                static_cast<std::uint16_t>(pair.code | missed.code << 5 | extra.code << 10);
        }
        std::swap(prev, cur);
    }

    // prev now holds row n. Of equal ends, one that leaves sent characters over is kept: the
    // learner is behind.
    BandResult result;
    int state = kMissed;
    for (int s : {kExtra, kPair}) {
        if (prev.at(s, m) < prev.at(state, m)) state = s;
    }
    result.cost = prev.at(state, m);
    if (result.cost >= kInfinity) return result;
    bool touched = false;
    int i = n;
    int j = m;
    std::vector<AlignmentStep>& out = result.steps;
    out.reserve(static_cast<std::size_t>(n) + static_cast<std::size_t>(m));
    while (i > 0 || j > 0) {
        const auto r = static_cast<std::size_t>(i);
        if ((j == band.lo[r] && j > 0) || (j == band.hi[r] && j < m)) touched = true;
        int step = kUp;
        if (state == kJoin) {
            state = kPair;
        } else if (state == kSplit) {
            step = kLeft;
            state = kPair;
        } else {
            const int code =
                trace[rowStart[r] + static_cast<std::size_t>(j - band.lo[r])] >> (5 * state) & 31;
            step = code & 3;
            state = code >> 2;
        }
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
    result.inside = !touched;
    return result;
}

// The best match of `tail` anywhere in `sent` (edit distance, the match free to start and end
// anywhere): where it ends; of equal matches the first.
int bestMatchEnd(std::string_view sent, std::string_view tail) {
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

constexpr std::size_t kEndProbe = 32;

// Where in the sent text a copy that stops early ends: the end of the best match of its last
// characters.
int copyEndInSent(std::string_view sent, std::string_view copy) {
    return bestMatchEnd(sent, copy.substr(copy.size() - std::min(copy.size(), kEndProbe)));
}

// Where in the sent text a copy that begins late begins: the start of the best match of its
// first characters (the last of equal matches seen backwards, that is the first).
int copyStartInSent(std::string_view sent, std::string_view copy) {
    const std::string backwards(sent.rbegin(), sent.rend());
    const std::string_view head = copy.substr(0, std::min(copy.size(), kEndProbe));
    const std::string headBackwards(head.rbegin(), head.rend());
    return static_cast<int>(sent.size()) - bestMatchEnd(backwards, headBackwards);
}

// Of equal alignments, a copied blank that has left-out sent groups after it pairs with the
// sent blank after them, just before the copied group that follows: the left-out groups lie
// between the blank after the group copied before them and the one before the next. Moving the
// pair over a run of missed sent tokens inside the copy costs the same.
void placeBlanksAfterLeftOutGroups(const AlignInput& in, std::vector<AlignmentStep>& steps) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const AlignmentStep pair = steps[k];
        if (pair.sent < 0 || pair.copy < 0 ||
            !isBlank(in.copy[static_cast<std::size_t>(pair.copy)])) {
            continue;
        }
        std::size_t last = k;
        std::size_t r = k + 1;
        for (; r < steps.size() && steps[r].copy < 0; ++r) {
            if (isBlank(in.sent[static_cast<std::size_t>(steps[r].sent)])) last = r;
        }
        // Only where the copied group follows at once (sent characters left out before it
        // would end a gap), and inside the copy (after its end they cost less than a gap).
        if (last == k || last + 1 != r || r == steps.size()) continue;
        steps[last].copy = pair.copy;
        steps[k].copy = -1;
        k = last;
    }
}

// The alignment of the marks: a band around the diagonal, then (when its best path touched the
// edge) one around the path of a copy that begins late or stops early, then bands around the
// diagonal twice as wide each time, within the cell budget.
std::vector<AlignmentStep> alignMarked(const AlignInput& in, int* bandGrowths) {
    const int n = static_cast<int>(in.sent.size());
    const int m = static_cast<int>(in.copy.size());
    int growths = 0;
    // The first band fits the budget even for the longest runs.
    long long width =
        std::clamp<long long>((kCellBudget / 2 - n - m) / (2LL * n + 2), 4, kFirstBand);
    BandResult best = alignInBand(in, makeBand(n, m, width, {}));
    // A copy that begins late or stops early (or holds more than was sent before or after it)
    // runs along its own line: where its first and last characters match the sent text best
    // (or the sent text's in the copy). A band around that line is tried whenever the line
    // leaves the first band, as the first band's best path need not touch its edge then.
    std::vector<Corner> corners;
    if (m < n && m > 0) {
        corners = {{copyStartInSent(in.sent, in.copy), 0},
                   {std::max(copyEndInSent(in.sent, in.copy), 1), m}};
    } else if (m > n && n > 0) {
        corners = {{0, copyStartInSent(in.copy, in.sent)},
                   {n, std::max(copyEndInSent(in.copy, in.sent), 1)}};
    }
    const bool offDiagonal = corners.size() == 2 && corners[0].sent <= corners[1].sent &&
                             corners[0].copy <= corners[1].copy &&
                             (corners[0].sent + corners[0].copy > 2 * width ||
                              corners[1].sent + corners[1].copy < n + m - 2 * width);
    if (offDiagonal) {
        const Band band = makeBand(n, m, width, corners);
        if (band.cells <= kCellBudget) {
            ++growths;
            BandResult other = alignInBand(in, band);
            if (other.cost < best.cost || (other.cost == best.cost && other.inside)) {
                best = std::move(other);
            }
        }
    }
    bool done = best.inside || width >= m;
    while (!done) {
        width *= 2;
        const Band band = makeBand(n, m, width, {});
        if (band.cells > kCellBudget) break;  // the cheapest path found so far is kept
        ++growths;
        BandResult wider = alignInBand(in, band);
        done = wider.inside || width >= m;
        if (wider.cost <= best.cost) best = std::move(wider);
    }
    if (bandGrowths != nullptr) *bandGrowths = growths;
    placeBlanksAfterLeftOutGroups(in, best.steps);
    return std::move(best.steps);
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

namespace {

// Reads the copy as normaliseCopy describes, handing each token to `emit(ch, begin, end)`.
template <class Emit>
void scanCopy(std::string_view copy, Emit&& emit) {
    bool pendingBlank = false;
    bool any = false;
    // A blank stands where its run of space ends, before any bracket dropped after it: a copy
    // cut there still holds the whole of a signal typed by name after it.
    std::size_t blankAt = 0;
    const auto push = [&](char ch, std::size_t begin, std::size_t end) {
        if (pendingBlank && any) emit(' ', blankAt, blankAt);
        pendingBlank = false;
        any = true;
        emit(ch, begin, end);
    };
    std::size_t i = 0;
    while (i < copy.size()) {
        const auto c = static_cast<unsigned char>(copy[i]);
        if (isSpaceByte(c)) {
            pendingBlank = true;
            blankAt = ++i;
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
            // The longest name is five letters: look no further for the closing bracket.
            const std::size_t close = copy.substr(0, i + 7).find('>', i + 1);
            bool named = false;
            if (close != std::string_view::npos) {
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
}

}  // namespace

std::vector<CopyToken> normaliseCopy(std::string_view copy) {
    std::vector<CopyToken> tokens;
    scanCopy(copy, [&](char ch, std::size_t begin, std::size_t end) {
        tokens.push_back({ch, begin, end});
    });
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
    return alignMarked({sent, copy, end}, bandGrowths);
}

int alignmentCost(std::string_view sent, std::string_view copy, CopyEnd end,
                  const std::vector<AlignmentStep>& steps) {
    const AlignInput in{sent, copy, end};
    std::int64_t cost = 0;
    int state = kPair;
    std::size_t i = 0;  // sent tokens passed
    std::size_t j = 0;  // copy tokens passed
    for (const auto& step : steps) {
        const bool forced = state == kJoin || state == kSplit;
        if (step.sent >= 0 && step.copy >= 0) {
            const std::int64_t c = in.pairCost(i, j);
            if (c >= kInfinity || (forced && isBlank(copy[j]))) return kIntInfinity;
            cost += c;
            state = kPair;
            ++i;
            ++j;
            continue;
        }
        if (forced) return kIntInfinity;
        if (step.sent >= 0) {
            if (isBlank(sent[i])) {
                cost += kGapBlank;
                if (in.insideCopiedGroup(j)) {
                    if (state != kPair) return kIntInfinity;
                    state = kJoin;
                }
            } else if (j == copy.size()) {
                cost += in.afterCopy();
                state = kMissed;
            } else {
                cost += state == kMissed ? kGapExtend : kGapOpen;
                state = kMissed;
            }
            ++i;
        } else {
            if (isBlank(copy[j])) {
                cost += kGapBlank;
                if (in.insideSentGroup(i)) {
                    if (state != kPair) return kIntInfinity;
                    state = kSplit;
                }
            } else {
                cost += state == kExtra ? kGapExtend : kGapOpen;
                state = kExtra;
            }
            ++j;
        }
    }
    if (state == kJoin || state == kSplit) return kIntInfinity;
    return static_cast<int>(std::min<std::int64_t>(cost, kIntInfinity));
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

// What the key times say about which texts each copied token may copy. A key pressed when n
// sent characters had been heard can copy the first n + kAhead of them at most (give or take a
// group, for the delay between the sound and the key's clock): only texts up to the one holding
// that character, and none that began after the key (give or take kClockSlack): an answer
// typed in the pause before the next text belongs to a text already heard. Returns one limit per
// copy token (a text index relative to the first text aligned), or nothing when there are no
// key times, or when the copy does not follow the sound: when it ever holds more characters
// than had been heard by then, give or take that group. A copy that runs ahead of the sound
// (pasted or piped in at once) says nothing by its times about which text a key copies.
std::vector<int> textLimits(const std::vector<SentText>& sent, std::size_t first,
                            const std::vector<CopySymbol>& copySide) {
    constexpr long long kAhead = 8;
    std::vector<double> heard;  // the sound end of each sent code character, in order
    std::vector<int> textOf;    // the text of each
    for (std::size_t t = first; t < sent.size(); ++t) {
        const SentText& text = sent[t];
        for (std::size_t p = 0; p < text.text.size(); ++p) {
            const auto ch =
                static_cast<unsigned char>(foldCase(static_cast<unsigned char>(text.text[p])));
            if (!isCodeCharacter(ch)) continue;
            heard.push_back(text.soundEnd.size() == text.text.size()
                                ? text.soundEnd[p]
                                : -std::numeric_limits<double>::infinity());
            textOf.push_back(static_cast<int>(t - first));
        }
    }
    if (textOf.empty()) return {};
    std::sort(heard.begin(), heard.end());
    // The texts' beginnings: a key pressed before a text began copies an earlier one.
    constexpr double kClockSlack = 0.5;
    std::vector<double> begins;
    for (std::size_t t = first; t < sent.size(); ++t) begins.push_back(sent[t].begins);
    std::sort(begins.begin(), begins.end());
    std::vector<int> limits;
    limits.reserve(copySide.size());
    long long typed = 0;
    for (const CopySymbol& s : copySide) {
        if (isBlank(s.token.ch)) {
            limits.push_back(std::numeric_limits<int>::max());
            continue;
        }
        if (!s.keyTime) return {};
        ++typed;
        const long long reach =
            (std::upper_bound(heard.begin(), heard.end(), *s.keyTime) - heard.begin()) + kAhead;
        if (typed > reach) return {};
        const int byCount = textOf[static_cast<std::size_t>(
            std::min<long long>(reach, static_cast<long long>(textOf.size())) - 1)];
        const auto begun =
            std::upper_bound(begins.begin(), begins.end(), *s.keyTime + kClockSlack) -
            begins.begin();
        limits.push_back(std::min(byCount, std::max(0, static_cast<int>(begun) - 1)));
    }
    return limits;
}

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
    // A copy far longer than what was sent cannot pair beyond a few times the sent length: the
    // tokens past that are extra, without being aligned, so that the work stays bounded.
    const std::size_t aligned = kAlignedCopyPerSentToken * sentSide.size() + kAlignedCopyBeyond;
    std::vector<CopySymbol> copySide;
    std::string surplus;  // the tokens past `aligned`
    std::size_t surplusEnd = 0;
    scanCopy(rest, [&](char ch, std::size_t begin, std::size_t end) {
        if (copySide.size() >= aligned) {
            surplus += ch;
            surplusEnd = end + base;
            return;
        }
        CopySymbol s{{ch, begin + base, end + base}, std::nullopt};
        if (end > begin && copy.keyTimes.size() == copy.text.size()) {
            s.keyTime = copy.keyTimes[s.token.end - 1];
        }
        copySide.push_back(s);
    });
    if (!copySide.empty() && surplus.empty() &&
        isSpaceByte(static_cast<unsigned char>(copy.text.back()))) {
        // The learner has ended a group: a blank that may pair with the blank after a text.
        copySide.push_back({{' ', copy.text.size(), copy.text.size()}, std::nullopt});
    }

    std::string a;
    for (const auto& t : sentSide) a += t.ch;
    std::string b;
    for (const auto& s : copySide) b += s.token.ch;
    // With key times and sound ends, what was typed while text k was heard can be the copy only
    // of texts up to k.
    AlignInput in{a, b, end};
    const std::vector<int> copyLimit = textLimits(sent, first, copySide);
    std::vector<int> sentText;
    if (!copyLimit.empty()) {
        for (const auto& t : sentSide) sentText.push_back(t.text);
        in.sentText = sentText.data();
        in.copyLimit = copyLimit.data();
    }
    const std::vector<AlignmentStep> steps = alignMarked(in, nullptr);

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
    if (!surplus.empty()) {
        // Counted and kept in the text's copy, but given no columns of the transcript: millions
        // of them would show nothing a learner could read.
        TextResult& text = run.texts.back();
        text.extra += static_cast<int>(
            std::count_if(surplus.begin(), surplus.end(), [](char ch) { return !isBlank(ch); }));
        copied.back() += surplus;
        text.copyEnd = std::max(text.copyEnd, surplusEnd);
        if (surplus.find(' ') != std::string::npos) lastCopyBlank = static_cast<int>(steps.size());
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

// The bytes of a copy being typed that further keys cannot change: all but a character of UTF-8
// not yet complete at its end, or a '<' near its end not yet closed (it may become a signal typed
// by name).
std::size_t settledCopyBytes(std::string_view copy) {
    std::size_t settled = copy.size();
    if (!copy.empty() && static_cast<unsigned char>(copy.back()) >= 0x80) {
        while (settled > 0 && (static_cast<unsigned char>(copy[settled - 1]) & 0xC0) == 0x80) {
            --settled;
        }
        if (settled > 0 && static_cast<unsigned char>(copy[settled - 1]) >= 0xC0) --settled;
    }
    const std::size_t from = copy.size() > 6 ? copy.size() - 6 : 0;
    const std::size_t open = copy.find_last_of('<');
    if (open != std::string_view::npos && open >= from &&
        copy.find('>', open) == std::string_view::npos) {
        settled = std::min(settled, open);
    }
    return settled;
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
    std::size_t typedPast = std::min(run.typedPast, upTo - scored_.size());
    // A text whose copy reaches into what may still change is not scored yet.
    const std::size_t settled = settledCopyBytes(copySoFar.text);
    while (typedPast > 0 && run.texts[typedPast - 1].copyEnd > settled) --typedPast;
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

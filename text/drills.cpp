// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/drills.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "synth/code_table.h"

namespace tavik {

namespace {

// The least and the mirror images' Morse similarity (patterns of two elements or more).
constexpr double kLeastSimilar = 0.2;
constexpr double kMirrorSimilar = 0.8;
// How much less often each box comes up in the weak-character drill than the first.
constexpr std::array<double, kBoxCount> kBoxFactor = {1.0, 0.7, 0.5, 0.35, 0.25};
// A character heard fewer times than this is not yet well known: it keeps part of the weight of
// a never-heard one (an error estimate of 0.5, squared).
constexpr int kHeardEnough = 20;
constexpr double kNeverHeardWeight = 0.25;
// The stream cap holds once the stream has this many characters.
constexpr int kCapWarmUp = 20;

// Takes a copy because sorting would destroy the oldest-first order the response lists are trimmed
// by. The list must not be empty: with no values, v[h - 1] would index before the start. For 0.4,
// 0.9, 0.6, 0.5 the two middle values are 0.5 and 0.6, giving 0.55.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// The cast goes through an unsigned byte so that a char above 127 does not turn into a negative
// code on platforms where char is signed.
int codeOrder(char c) {
    return codeIndexOf(static_cast<std::uint8_t>(c));
}

// The pattern of a code character as dits and dahs ('.' and '-'); empty for any other.
std::string elementsOf(char c) {
    const auto code = static_cast<std::uint8_t>(c);
    // The range test must come first, since codeRow is read only for codes that lie in the table
    // and have a code index.
    if (code < kFirstTableChar || code > kLastTableChar || codeIndexOf(code) == kNoCodeIndex) {
        return {};
    }
    std::string elements;
    // A pattern holds two bits per element, the first element in the lowest pair: 1 is a dit, any
    // other pair a dah. The loop ends when no set bits are left, so no separate length is needed.
    for (std::uint16_t p = codeRow(code).pattern; p != 0; p >>= 2) {
        elements += (p & 3) == 1 ? '.' : '-';
    }
    return elements;
}

std::string percentOf(int whole) {
    return std::to_string(whole) + " %";
}

// Whether right out of n reaches pct percent, in whole numbers.
bool reaches(int right, int n, int pct) {
    // Multiplying instead of dividing avoids rounding at the threshold: 17 of 20 against 85
    // percent compares 1700 with 1700 and passes. With n at 0 nothing is reached.
    return n > 0 && 100L * right >= long(pct) * n;
}

}  // namespace

std::optional<double> CharacterEvidence::medianResponse() const {
    if (responses.empty()) return std::nullopt;
    return medianOf(responses);
}

// The largest share one character may take of a stream. Small sets need more room than kWeakCap:
// two characters may take 1.0 each, five at least 0.4 each. The result is at least twice the even
// share until it meets 1.0.
double weakCap(std::size_t n) {
    if (n == 0) return 1.0;
    return std::min(1.0, std::max(kWeakCap, 2.0 / double(n)));
}

// Similarity is one minus the edit distance over the longer pattern, kept at or above
// kLeastSimilar. B (-...) and D (-..) differ by one edit in four, giving 0.75. A (.-) and N (-.)
// need two edits in two, which would give 0, but they mirror each other and so get kMirrorSimilar.
// A character without a pattern gets the least value, even against itself.
double morseSimilarity(char a, char b) {
    const std::string pa = elementsOf(a);
    const std::string pb = elementsOf(b);
    if (pa.empty() || pb.empty()) return kLeastSimilar;
    if (pa == pb) return 1.0;
    // Levenshtein distance of the two patterns.
    std::vector<std::size_t> row(pb.size() + 1);
    // The row starts as the cost of building each prefix of pb from nothing: 0, 1, 2 and so on.
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= pa.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= pb.size(); ++j) {
            // One row serves for the whole matrix. Before row[j] is overwritten its old value is
            // saved, since it is the diagonal neighbour of the next column.
            const std::size_t up = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (pa[i - 1] == pb[j - 1] ? 0u : 1u)});
            diagonal = up;
        }
    }
    const double longer = double(std::max(pa.size(), pb.size()));
    double similar = 1.0 - double(row[pb.size()]) / longer;
    std::string mirrored(pb.rbegin(), pb.rend());
    std::string swapped = pb;
    for (char& c : swapped) c = c == '.' ? '-' : '.';
    // One-element patterns are left out: E and T are swapped forms of each other, and without the
    // length test they would count as near mirror images instead of least similar.
    if (pa.size() > 1 && (pa == mirrored || pa == swapped))
        similar = std::max(similar, kMirrorSimilar);
    return std::max(similar, kLeastSimilar);
}

// Adds one scored character to its evidence, then brings the pairs it belongs to up to date. The
// pair step has to come last, as updatePair reads the newest copies and the run of right answers
// that are changed here.
void LearnerModel::record(char sent, Outcome outcome, char copied, std::optional<double> response) {
    CharacterEvidence& e = characters_[sent];
    // The window stores what was heard: the character itself when right, 0 when missed, otherwise
    // the wrong copy. pairEvidence counts confusions by looking for the other character in it, so
    // misses count for no pair.
    e.lastCopies.push_back(outcome == Outcome::Correct  ? sent
                           : outcome == Outcome::Missed ? '\0'
                                                        : copied);
    if (e.lastCopies.size() > kPairWindow) e.lastCopies.erase(e.lastCopies.begin());
    e.rightRun = outcome == Outcome::Correct ? e.rightRun + 1 : 0;
    // Old evidence fades before the new answer is added, so the newest answer counts as a full
    // 1.0. The wrong copies fade at the same rate, which keeps them in proportion to the errors.
    e.errors *= kEvidenceDecay;
    e.rights *= kEvidenceDecay;
    for (auto& [other, count] : e.copiedAs) count *= kEvidenceDecay;
    ++e.occurrences;
    if (outcome == Outcome::Correct) {
        e.rights += 1.0;
        if (response) {
            e.responses.push_back(*response);
            if (e.responses.size() > kResponsesKept) e.responses.erase(e.responses.begin());
        }
    } else {
        e.errors += 1.0;
        if (outcome == Outcome::Substituted && copied != '\0' && copied != sent) {
            e.copiedAs[copied] += 1.0;
            // try_emplace leaves a pair that is already known as it is, so a new confusion cannot
            // reset its held state. std::minmax puts the two characters in one order, so A copied
            // as N and N copied as A share an entry.
            pairs_.try_emplace(std::minmax(sent, copied), false);
        }
    }
    // Only pairs containing the sent character can change, as no other evidence was touched.
    // updatePair finds keys that already exist here, so it inserts nothing into the map being
    // walked.
    for (auto& [pair, held] : pairs_) {
        if (pair.first == sent || pair.second == sent) updatePair(pair.first, pair.second);
    }
}

// Confusions are counted in both directions and weighted by how alike the patterns sound. Below
// kPairConfusions the score is 0, so a stray slip makes no pair. Once the count suffices, three
// confusions of A and N score 3 * 0.8 = 2.4.
double LearnerModel::pairEvidence(char a, char b) const {
    const auto confusions = [](const CharacterEvidence& e, char as) {
        return static_cast<int>(std::count(e.lastCopies.begin(), e.lastCopies.end(), as));
    };
    const int n = confusions(evidence(a), b) + confusions(evidence(b), a);
    return n < kPairConfusions ? 0.0 : n * morseSimilarity(a, b);
}

bool LearnerModel::pairHeld(char a, char b) const {
    const auto it = pairs_.find(std::minmax(a, b));
    return it != pairs_.end() && it->second;
}

// Taking up and letting go use different tests, so a pair does not flicker at the threshold. It is
// taken up on its evidence score, but once held it stays until both characters have a long enough
// run of right answers; a falling score alone does not release it.
void LearnerModel::updatePair(char a, char b) {
    bool& held = pairs_[std::minmax(a, b)];
    if (!held) {
        held = pairEvidence(a, b) >= kPairEvidence;
    } else if (evidence(a).rightRun >= kPairLetGo && evidence(b).rightRun >= kPairLetGo) {
        held = false;
    }
}

void LearnerModel::record(const TextResult& text) {
    for (const SentMark& m : text.characters) record(m.sent, m.outcome, m.copied, m.response);
}

// Also creates the evidence of a character that has none yet. The clamp keeps the box usable as an
// index into kBoxFactor.
void LearnerModel::setBox(char c, int box) {
    characters_[c].box = std::clamp(box, 1, kBoxCount);
}

// A character without evidence reads as one shared, default-made entry. The lookup does not
// insert, so asking about a character leaves the model unchanged.
const CharacterEvidence& LearnerModel::evidence(char c) const {
    static const CharacterEvidence none;
    const auto it = characters_.find(c);
    return it == characters_.end() ? none : it->second;
}

// Turns code indices into characters. Indices outside the alphabet are skipped and repeats
// dropped, with the order of first appearance kept.
std::vector<char> charactersOf(std::span<const std::uint8_t> codes) {
    std::vector<char> set;
    for (std::uint8_t code : codes) {
        if (code >= kCodeCount) continue;
        const char c = codeCharacter(code);
        if (std::find(set.begin(), set.end(), c) == set.end()) set.push_back(c);
    }
    return set;
}

double weakWeight(const CharacterEvidence& e) {
    // The square of the error estimate puts a character copied wrong half the time far ahead of
    // one copied right nine times in ten (25 to 1, not 5 to 1); a character heard fewer than
    // kHeardEnough times weighs at least as much as a fading share of a never-heard one.
    const double est = e.errorEstimate();
    const double unheard = double(std::max(0, kHeardEnough - e.occurrences)) / kHeardEnough;
    // Someone heard 15 times with an estimate of 0.1 would weigh 0.01, but a quarter of the
    // unheard share remains, so the weight is 0.25 * 0.25 = 0.0625. From kHeardEnough on, the
    // squared estimate stands alone.
    double w = std::max(est * est, kNeverHeardWeight * unheard);
    if (const auto median = e.medianResponse(); median && *median > kSlowResponse) {
        // Slowness adds in proportion to the excess and at most doubles the weight, which happens
        // when the median reaches twice kSlowResponse. Without timed answers the factor is left
        // out.
        w *= 1.0 + std::min(1.0, (*median - kSlowResponse) / kSlowResponse);
    }
    return w * kBoxFactor[std::clamp(e.box, 1, kBoxCount) - 1];
}

// Turns weights into shares between floor and cap, in the same order. Weights 4 and 1 with floor
// 0.1 and cap 0.6 would be 0.8 and 0.2 unbounded; at scale 0.4 the first stops at 0.6 and the
// second gets 0.4.
std::vector<double> shapeShares(std::vector<double> weights, double floor, double cap) {
    const std::size_t n = weights.size();
    if (n == 0) return weights;
    const double even = 1.0 / double(n);
    // The bounds are widened to include the even share when they do not. Otherwise n floors could
    // add up to more than 1, or n caps to less, and std::clamp could be given a floor above its
    // cap.
    floor = std::min(floor, even);
    cap = std::max(cap, even);
    for (double& w : weights) w = std::max(0.0, w);
    // With no positive weight there is nothing to scale, and the smallest positive weight used as
    // a divisor below would not exist, so the characters share evenly.
    if (std::accumulate(weights.begin(), weights.end(), 0.0) <= 0.0) {
        return std::vector<double>(n, even);
    }
    // Each share is clamp(scale * weight, floor, cap); their sum grows with the scale, so the
    // scale that makes it 1 is found by halving the interval.
    double smallest = 0.0;
    for (double w : weights) {
        if (w > 0.0 && (smallest == 0.0 || w < smallest)) smallest = w;
    }
    auto sumAt = [&](double scale) {
        double sum = 0.0;
        for (double w : weights) sum += std::clamp(scale * w, floor, cap);
        return sum;
    };
    double lo = 0.0;
    // At this scale even the smallest positive weight is past the cap, so going higher would
    // change no share.
    double hi = 2.0 * cap / smallest;
    // Halving stops early once the ends are equal; the count bounds it when two neighbouring
    // floating-point values keep the ends apart.
    for (int i = 0; i < 200 && hi - lo > 0.0; ++i) {
        const double mid = (lo + hi) / 2;
        if (sumAt(mid) < 1.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    std::vector<double> shares;
    shares.reserve(n);
    for (double w : weights) shares.push_back(std::clamp(hi * w, floor, cap));
    return shares;
}

std::vector<double> weakShares(const LearnerModel& model, const std::vector<char>& set) {
    std::vector<double> weights;
    weights.reserve(set.size());
    for (char c : set) weights.push_back(weakWeight(model.evidence(c)));
    return shapeShares(std::move(weights), kWeakFloor, weakCap(set.size()));
}

// Lists the held pairs within the set, strongest first. Ties are settled by code order, both
// inside a pair and between pairs, so the same model gives the same list whatever the order of the
// set.
std::vector<ConfusedPair> confusedPairs(const LearnerModel& model, const std::vector<char>& set) {
    std::vector<ConfusedPair> pairs;
    for (std::size_t i = 0; i < set.size(); ++i) {
        for (std::size_t j = i + 1; j < set.size(); ++j) {
            if (!model.pairHeld(set[i], set[j])) continue;
            char x = set[i];
            char y = set[j];
            if (codeOrder(y) < codeOrder(x)) std::swap(x, y);
            pairs.push_back({x, y, model.pairEvidence(x, y)});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const ConfusedPair& p, const ConfusedPair& q) {
        if (p.score != q.score) return p.score > q.score;
        if (p.a != q.a) return codeOrder(p.a) < codeOrder(q.a);
        return codeOrder(p.b) < codeOrder(q.b);
    });
    return pairs;
}

// Draws one character by weight and remembers it. The run, the counts and the total carry over
// from group to group, so the limits on repeats and on shares hold across the stream and not just
// within one text.
char StreamDrawer::draw(const std::vector<char>& set, const std::vector<double>& shares,
                        DrillRandom& random, double cap) {
    if (set.empty()) return 0;
    // Leave out a character that would come a third time in a row, or go beyond the cap of the
    // stream; a set too small for that keeps them.
    std::vector<double> w(shares.begin(), shares.end());
    w.resize(set.size(), 0.0);
    // A cap of zero or less asks for the usual one. It is not allowed under the even share, since
    // a set cannot have all its characters below that.
    cap = std::max(cap > 0.0 ? cap : weakCap(set.size()), 1.0 / double(set.size()));
    for (std::size_t i = 0; i < set.size(); ++i) {
        const char c = set[i];
        if (set.size() > 1 && run_ >= 2 && c == last_) w[i] = 0.0;
        const auto it = counts_.find(c);
        const int have = it == counts_.end() ? 0 : it->second;
        // The test asks what the share would be after this draw. With a cap of 0.4 and 20 drawn, a
        // character that came 8 times is left out, as 9 exceeds 8.4; one that came 7 times may
        // still be drawn.
        if (set.size() > 1 && total_ >= kCapWarmUp && double(have + 1) > cap * (total_ + 1)) {
            w[i] = 0.0;
        }
    }
    double sum = std::accumulate(w.begin(), w.end(), 0.0);
    if (sum <= 0.0) {
        // When the two limits leave nothing, the cap is given up first and the repeat rule kept.
        // If that still leaves nothing, the characters other than the last one are drawn evenly.
        w.assign(shares.begin(), shares.end());
        w.resize(set.size(), 0.0);
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (set.size() > 1 && run_ >= 2 && set[i] == last_) w[i] = 0.0;
        }
        sum = std::accumulate(w.begin(), w.end(), 0.0);
        if (sum <= 0.0) {
            for (std::size_t i = 0; i < set.size(); ++i) w[i] = set[i] == last_ ? 0.0 : 1.0;
            sum = std::accumulate(w.begin(), w.end(), 0.0);
        }
    }
    double pick = random.uniform() * sum;
    // Walks along the weights until the pick falls inside one: for 0.5, 0.3, 0.2 and a pick of
    // 0.6, the first takes 0.5 off and 0.1 lands in the second. Remembering the last positive
    // weight covers a pick that rounding carries past the end, so it does not land on a character
    // that was left out.
    std::size_t chosen = set.size() - 1;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (w[i] <= 0.0) continue;
        if (pick < w[i]) {
            chosen = i;
            break;
        }
        pick -= w[i];
        chosen = i;
    }
    const char c = set[chosen];
    run_ = c == last_ ? run_ + 1 : 1;
    last_ = c;
    ++counts_[c];
    ++total_;
    return c;
}

void Drill::observe(const TextResult& text) {
    model_.record(text);
}

WeakCharacterDrill::WeakCharacterDrill(std::vector<char> set, LearnerModel model,
                                       std::uint32_t seed, int groupLength)
    : Drill(std::move(set), std::move(model), seed), groupLength_(std::max(1, groupLength)) {}

std::string WeakCharacterDrill::nextText() {
    std::string text;
    if (set_.empty()) return text;
    // The model changes only when a text is scored, so one group shares one set of shares.
    const std::vector<double> shares = weakShares(model_, set_);
    for (int i = 0; i < groupLength_; ++i) text += drawer_.draw(set_, shares, random_);
    return text;
}

ConfusedPairsDrill::ConfusedPairsDrill(std::vector<char> set, LearnerModel model,
                                       std::uint32_t seed, int groupLength)
    : Drill(std::move(set), std::move(model), seed), groupLength_(std::max(1, groupLength)) {}

std::string ConfusedPairsDrill::nextText() {
    std::string text;
    if (set_.empty()) return text;
    std::vector<ConfusedPair> pairs = confusedPairs(model_, set_);
    // The list is sorted by score, so cutting it keeps the strongest pairs.
    if (pairs.size() > kPairsUsed) pairs.resize(kPairsUsed);
    // The pairs' characters with the shares the pairs give them: a pair by its score, then
    // either of its two characters alike.
    std::vector<char> pairChars;
    std::vector<double> pairShares;
    // A held pair whose newest copies show no confusion any more still counts a little.
    const auto weightOf = [](const ConfusedPair& p) { return std::max(p.score, 0.5); };
    double total = 0.0;
    for (const ConfusedPair& p : pairs) total += weightOf(p);
    for (const ConfusedPair& p : pairs) {
        for (char c : {p.a, p.b}) {
            const auto it = std::find(pairChars.begin(), pairChars.end(), c);
            // Pairs of weight 3 and 1 give their characters 0.375 and 0.125 each. A character in
            // both pairs collects 0.5, and the shares still add up to 1.
            const double share = weightOf(p) / total / 2.0;
            if (it == pairChars.end()) {
                pairChars.push_back(c);
                pairShares.push_back(share);
            } else {
                pairShares[std::size_t(it - pairChars.begin())] += share;
            }
        }
    }
    // One stream over the whole set, so the rules on repeats and on the cap see every
    // character: the pair characters get kPairShare between them, the rest is drawn as the
    // weak-character drill draws it.
    const std::vector<double> weak = weakShares(model_, set_);
    std::vector<double> shares(set_.size(), 0.0);
    for (std::size_t i = 0; i < set_.size(); ++i) {
        const auto it = std::find(pairChars.begin(), pairChars.end(), set_[i]);
        const double fromPairs =
            it == pairChars.end() ? 0.0 : pairShares[std::size_t(it - pairChars.begin())];
        shares[i] =
            pairChars.empty() ? weak[i] : kPairShare * fromPairs + (1 - kPairShare) * weak[i];
    }
    // The pairs' characters may take their share of the stream between them.
    double cap = weakCap(set_.size());
    if (!pairChars.empty()) {
        // Without this, the usual cap would hold back a character whose pair share is meant to
        // exceed it. The small margin lets the stream vary around that share before the cap steps
        // in.
        for (double share : shares) cap = std::max(cap, std::min(1.0, share + 0.05));
    }
    for (int i = 0; i < groupLength_; ++i) text += drawer_.draw(set_, shares, random_, cap);
    return text;
}

RecognitionDrill::RecognitionDrill(std::vector<char> set, LearnerModel model, std::uint32_t seed,
                                   double window)
    : Drill(std::move(set), std::move(model), seed), window_(window) {
    // A first pass through the set in a shuffled order, weak characters first among equals.
    std::vector<char> order = set_;
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[random_.below(i)]);
    }
    // The sort must be stable: characters of equal weight keep their shuffled order, so a fresh
    // model gives a random first pass instead of the order of the set.
    std::stable_sort(order.begin(), order.end(), [this](char a, char b) {
        return weakWeight(model_.evidence(a)) > weakWeight(model_.evidence(b));
    });
    const long n = static_cast<long>(order.size());
    for (long i = 0; i < n; ++i) {
        Slot& s = slots_[order[std::size_t(i)]];
        // Due times count shown characters, not seconds. The first pass takes positions 0 to n -
        // 1, and the starting interval is one full round.
        s.due = i;
        s.interval = n;
        s.row.character = order[std::size_t(i)];
    }
}

// Picks the smallest due step even if it still lies ahead, so there is always something to show.
// On a tie the character earlier in the set wins.
std::string RecognitionDrill::nextText() {
    if (slots_.empty()) return {};
    // The character due first; never the one just shown while another is there.
    char best = 0;
    long bestDue = 0;
    for (char c : set_) {
        const auto it = slots_.find(c);
        if (it == slots_.end() || (c == last_ && slots_.size() > 1)) continue;
        if (best == 0 || it->second.due < bestDue) {
            best = c;
            bestDue = it->second.due;
        }
    }
    Slot& s = slots_[best];
    ++s.row.shown;
    // Until it is answered, it waits its interval.
    s.due = step_ + s.interval;
    ++step_;
    last_ = best;
    return std::string(1, best);
}

// Reschedules a character after its answer, replacing the provisional due step nextText gave it.
// nextText has already advanced step_, so the waits below count from the next character to be
// shown. Characters outside the set are ignored.
void RecognitionDrill::answer(char sent, Outcome outcome, std::optional<double> response) {
    const auto it = slots_.find(sent);
    if (it == slots_.end()) return;
    Slot& s = it->second;
    const long n = static_cast<long>(slots_.size());
    if (outcome != Outcome::Correct) {
        ++(outcome == Outcome::Missed ? s.row.missed : s.row.wrong);
        // An error halves the interval, from 10 to 5 for example, but not below 2, and brings the
        // character back soon whatever the interval is.
        s.interval = std::max<long>(2, s.interval / 2);
        s.due = step_ + 2;
    } else if (response && *response > window_) {
        ++s.row.slow;
        s.responses.push_back(*response);
        // Right but too slow: it returns soon, yet its interval is neither shortened nor
        // lengthened.
        s.due = step_ + 3;
    } else {
        ++s.row.inTime;
        if (response) s.responses.push_back(*response);
        // An answer in time doubles the interval up to four rounds: with five characters it goes
        // 5, 10, 20 and stays at 20. A right answer without a time is treated as in time. The
        // random step added below keeps characters from returning in a fixed pattern.
        s.interval = std::min<long>(std::max<long>(s.interval * 2, 2), 4 * n);
        s.due = step_ + s.interval + static_cast<long>(random_.below(2));
    }
    s.row.medianResponse =
        s.responses.empty() ? std::nullopt : std::optional<double>(medianOf(s.responses));
}

void RecognitionDrill::observe(const TextResult& text) {
    // The base call keeps the learner model current; the loop then updates this drill's own
    // schedule.
    Drill::observe(text);
    for (const SentMark& m : text.characters) {
        answer(m.sent, m.outcome, m.response);
    }
}

std::vector<RecognitionDrill::Row> RecognitionDrill::results() const {
    std::vector<Row> rows;
    for (char c : set_) {
        const auto it = slots_.find(c);
        if (it != slots_.end() && it->second.row.shown > 0) rows.push_back(it->second.row);
    }
    return rows;
}

std::unique_ptr<Drill> makeDrill(DrillKind kind, std::vector<char> set, LearnerModel model,
                                 std::uint32_t seed, int groupLength) {
    switch (kind) {
        case DrillKind::Pairs:
            return std::make_unique<ConfusedPairsDrill>(std::move(set), std::move(model), seed,
                                                        groupLength);
        case DrillKind::Recognition:
            return std::make_unique<RecognitionDrill>(std::move(set), std::move(model), seed);
        // Weak leaves the switch and shares the return below, which also gives the function a
        // result for a value outside the enumeration.
        case DrillKind::Weak:
            break;
    }
    return std::make_unique<WeakCharacterDrill>(std::move(set), std::move(model), seed,
                                                groupLength);
}

void setDrillText(CurrentText& text, std::string_view characters) {
    text.clearDisplay();
    // Cutting at kMaxTextChars leaves exactly the two bytes SendText has for the space and the
    // NUL. Five characters give a sendLength of 6; bytes of a longer earlier text stay behind the
    // NUL and are not counted.
    const std::size_t n = std::min(characters.size(), kMaxTextChars);
    for (std::size_t i = 0; i < n; ++i) {
        const auto ch = static_cast<std::uint8_t>(characters[i]);
        text.SendText[i] = ch;
        text.appendDisplay(displayTextOf(ch));
    }
    text.SendText[n] = ' ';
    text.SendText[n + 1] = '\0';
    text.sendLength = static_cast<std::uint16_t>(n + 1);
}

// The limits may come in either order. They are sorted before the clamp, which requires its lower
// bound not to exceed the upper one.
SpeedLadder::SpeedLadder(double start, int lowest, int highest)
    : lowest_(std::min(lowest, highest)), highest_(std::max(lowest, highest)) {
    wpm_ = std::clamp(start, double(lowest_), double(highest_));
}

// Moves the speed towards the one where the learner gets kTarget right. The error rate comes from
// the recent window, but the step grows with the length of the newest text. At an error rate of 1
// - kTarget the step is 0, without errors it is kStep per character, and at twice that rate it is
// the same amount downwards.
void SpeedLadder::afterText(int characters, int errors) {
    if (characters <= 0) return;
    recent_.emplace_back(characters, std::max(0, errors));
    // The newest texts that make up the window; older ones are no longer needed.
    int sent = 0;
    int wrong = 0;
    std::size_t from = recent_.size();
    // Whole texts are taken from the newest back until the window is filled, so it may hold
    // somewhat more than kWindow characters: a window of 50 over texts of 20 would keep three.
    while (from > 0 && sent < kWindow) {
        --from;
        sent += recent_[from].first;
        wrong += recent_[from].second;
    }
    recent_.erase(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(from));
    // Extra characters count as errors too, so there can be more errors than characters sent; the
    // rate is held at 1.
    const double rate = std::min(1.0, double(wrong) / double(sent));
    const double step =
        std::clamp(kStep * characters * (1.0 - rate / (1.0 - kTarget)), -kMaxStep, kMaxStep);
    wpm_ = std::clamp(wpm_ + step, double(lowest_), double(highest_));
}

void SpeedLadder::afterText(const TextResult& text) {
    afterText(static_cast<int>(text.characters.size()),
              text.substituted + text.missed + text.extra);
}

// Rounds for use only. wpm_ keeps its fraction, so steps smaller than one word per minute add up
// over several texts.
int SpeedLadder::effectiveWpm() const {
    return static_cast<int>(std::lround(wpm_));
}

CourseTracker::CourseTracker(std::vector<char> set, char next) : set_(std::move(set)), next_(next) {
    // Gives each character of the set an empty window up front. addRun uses the presence of a
    // window to tell whether a character belongs to the course, and decision looks windows up with
    // at(), which throws for a missing one.
    for (char c : set_) characters_[c];
}

void CourseTracker::addRun(std::span<const CourseCopy> copies) {
    for (const CourseCopy& c : copies) {
        const auto it = characters_.find(c.sent);
        if (it == characters_.end()) continue;
        Window& w = it->second;
        // heard goes on counting, while the window keeps just the newest copies. One copy is added
        // at a time, so removing one is enough to hold the size.
        ++w.heard;
        w.copies.push_back(c.right);
        if (w.copies.size() > std::size_t(CourseRules::kCopies)) w.copies.erase(w.copies.begin());
        lesson_.push_back(c.right);
    }
    if (lesson_.size() > std::size_t(CourseRules::kLessonWindow)) {
        lesson_.erase(lesson_.begin(), lesson_.end() - std::ptrdiff_t(CourseRules::kLessonWindow));
    }
    // Judged at the end of each run, so the offer does not come and go within one.
    offered_ = decision().moveOn;
}

int CourseTracker::rightPercent(const Window& w) const {
    if (w.copies.empty()) return 0;
    const long right = std::count(w.copies.begin(), w.copies.end(), true);
    // Integer division rounds down, so 17 of 19 is 89 percent and a threshold of 90 is not met by
    // rounding.
    return static_cast<int>(100 * right / long(w.copies.size()));
}

// Judges the learning set and lists the reasons. Characters at the full requirement are gathered
// into one line, the others get a line each, and the lesson as a whole comes last. The offer
// stands if every check is met. It reads offered_, so addRun calls it before storing the new
// answer.
CourseDecision CourseTracker::decision() const {
    CourseDecision d;
    d.next = next_;
    d.orderComplete = next_ == 0;
    if (set_.empty()) {
        d.summary = "There is no learning set yet.";
        return d;
    }
    // Holding an offer asks less than making one.
    const int needed = offered_ ? CourseRules::kHoldPercent : CourseRules::kPercent;
    int others = 0;
    bool allMet = true;
    for (char c : set_) {
        const Window& w = characters_.at(c);
        const int pct = rightPercent(w);
        const bool enough = w.heard >= CourseRules::kCopies;
        const bool good = pct >= needed;
        // While an offer stands, a character can be good enough to hold it and still lie under
        // kPercent. Such a character is met but gets its own line, so the learner sees where the
        // offer is at risk.
        if (enough && good && pct >= CourseRules::kPercent) {
            ++others;
            continue;
        }
        CourseCheck check;
        check.kind = CourseCheck::Kind::Character;
        check.met = enough && good;
        check.character = c;
        check.count = w.heard;
        check.percent = pct;
        check.needed = needed;
        if (!enough) {
            check.words = shownForm(c) + ": heard " + std::to_string(w.heard) + " times; " +
                          std::to_string(CourseRules::kCopies) + " are needed.";
        } else if (!good) {
            check.words = shownForm(c) + ": " + percentOf(pct) + " over its last " +
                          std::to_string(CourseRules::kCopies) + "; " + percentOf(needed) +
                          " is needed.";
        } else {
            check.words = shownForm(c) + ": " + percentOf(pct) + " over its last " +
                          std::to_string(CourseRules::kCopies) + "; the offer holds down to " +
                          percentOf(CourseRules::kHoldPercent) + ".";
        }
        allMet = allMet && check.met;
        d.checks.push_back(check);
    }
    if (others > 0) {
        CourseCheck check;
        check.kind =
            others == int(set_.size()) ? CourseCheck::Kind::Every : CourseCheck::Kind::EveryOther;
        check.met = true;
        check.count = others;
        check.percent = CourseRules::kPercent;
        check.needed = CourseRules::kPercent;
        check.words =
            std::string(others == int(set_.size()) ? "Every character" : "Every other character") +
            ": " + percentOf(CourseRules::kPercent) + " or more over its last " +
            std::to_string(CourseRules::kCopies) + ".";
        d.checks.push_back(check);
    }
    {
        CourseCheck check;
        check.kind = CourseCheck::Kind::Lesson;
        const long right = std::count(lesson_.begin(), lesson_.end(), true);
        check.count = static_cast<int>(lesson_.size());
        check.percent = lesson_.empty() ? 0 : static_cast<int>(100 * right / long(lesson_.size()));
        check.needed = offered_ ? CourseRules::kHoldPercent : CourseRules::kLessonPercent;
        // An empty lesson is not met, and the empty test above also avoids dividing by zero.
        check.met = !lesson_.empty() && check.percent >= check.needed;
        check.words = "The lesson: " + percentOf(check.percent) + " over its newest " +
                      std::to_string(check.count) + " characters";
        check.words += check.met ? "." : "; " + percentOf(check.needed) + " is needed.";
        allMet = allMet && check.met;
        d.checks.push_back(check);
    }
    // With no next character there is nothing to offer, so this returns before moveOn is set.
    if (d.orderComplete) {
        d.summary = allMet ? "You copy the whole learning order well."
                           : "Keep practising the whole learning order.";
        return d;
    }
    d.moveOn = allMet;
    d.summary = allMet ? "Ready for the next character, " + shownForm(next_) + "."
                       : "Stay with these characters for now; " + shownForm(next_) +
                             " comes next once every line below is met.";
    return d;
}

// Moves a character by at most one box after a run. Too few sent characters change nothing but an
// out-of-range box. Poor accuracy moves it down; high accuracy with quick answers moves it up, at
// most once for the same day value. Results in between leave it where it is.
CharacterBox nextBox(const CharacterBox& current, const CharacterSummary& run,
                     std::string_view day) {
    CharacterBox next = current;
    next.box = std::clamp(current.box, 1, kBoxCount);
    if (run.sent < kBoxJudged) return next;
    if (!reaches(run.correct, run.sent, kDemotePercent)) {
        // promotedDay is kept on the way down, so a character that rose and fell on one day cannot
        // rise again that day.
        next.box = std::max(1, next.box - 1);
        return next;
    }
    // A run without timed answers counts as quick, so missing key times do not block a promotion.
    const bool quick = !run.medianResponse || *run.medianResponse <= kSlowResponse;
    if (reaches(run.correct, run.sent, kPromotePercent) && quick && current.promotedDay != day &&
        next.box < kBoxCount) {
        ++next.box;
        next.promotedDay = std::string(day);
    }
    return next;
}

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/drills.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "synth/code_table.h"

namespace tavik {

namespace {

// How much less often each box comes up in the weak-character drill than the first.
constexpr std::array<double, kBoxCount> kBoxFactor = {1.0, 0.7, 0.5, 0.35, 0.25};
// The stream cap holds once the stream has this many characters.
constexpr int kCapWarmUp = 20;

// Takes its own copy because it sorts: the caller's list stays in order of arrival, which the
// trimming in record relies on. The list must not be empty, as h - 1 would wrap around; callers
// test that first. An even count gives the mean of the middle two, so 0.4, 0.6, 0.8, 1.0 gives
// 0.7.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
}

int codeOrder(char c) {
    return codeIndexOf(static_cast<std::uint8_t>(c));
}

std::string percentOf(int whole) {
    return std::to_string(whole) + " %";
}

// Whether right out of n reaches pct percent, in whole numbers.
bool reaches(int right, int n, int pct) {
    // Multiplying out avoids rounding at the threshold: 17 of 20 against 85 compares 1700 with
    // 1700 and passes. With n at 0 nothing is reached, whatever the percentage.
    return n > 0 && 100L * right >= long(pct) * n;
}

// Rounds down, so a share just short of a threshold is not shown as having met it: 0.899 gives "89
// %". The small addend makes up for binary fractions, since 0.29 * 100 comes out a hair under 29
// and would otherwise show as 28.
std::string percent(double share) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f %%", std::floor(share * 100.0 + 1e-9));
    return buf;
}

}  // namespace

std::optional<double> CharacterEvidence::medianResponse() const {
    if (responses.empty()) return std::nullopt;
    return medianOf(responses);
}

// Fades all earlier evidence for the sent character by one factor and then adds this answer with
// weight 1, so recent answers count most. Rights, errors and the copiedAs counts must fade
// together, because confusedPairs divides one by the others. The occurrences count is not faded.
void LearnerModel::record(char sent, Outcome outcome, char copied, std::optional<double> response) {
    CharacterEvidence& e = characters_[sent];
    e.errors *= kEvidenceDecay;
    e.rights *= kEvidenceDecay;
    for (auto& [other, count] : e.copiedAs) count *= kEvidenceDecay;
    ++e.occurrences;
    if (outcome == Outcome::Correct) {
        e.rights += 1.0;
        if (response) {
            e.responses.push_back(*response);
            // The oldest time is at the front, so dropping it keeps the median on the latest
            // kResponsesKept answers.
            if (e.responses.size() > kResponsesKept) e.responses.erase(e.responses.begin());
        }
    } else {
        e.errors += 1.0;
        // A missed character counts as an error but names no partner, so it adds nothing to
        // copiedAs.
        if (outcome == Outcome::Substituted && copied != '\0' && copied != sent) {
            e.copiedAs[copied] += 1.0;
        }
    }
}

// Marks are recorded in sending order, which matters because each one fades those of the same
// character before it. Extra characters have no mark and leave the model unchanged.
void LearnerModel::record(const TextResult& text) {
    for (const SentMark& m : text.characters) record(m.sent, m.outcome, m.copied, m.response);
}

void LearnerModel::setBox(char c, int box) {
    characters_[c].box = std::clamp(box, 1, kBoxCount);
}

// An unseen character gets a shared empty record instead of a new entry, so asking about it does
// not change the model.
const CharacterEvidence& LearnerModel::evidence(char c) const {
    static const CharacterEvidence none;
    const auto it = characters_.find(c);
    return it == characters_.end() ? none : it->second;
}

// Keeps the first place of each character and drops repeats and codes outside the table, so the
// result follows the order of the input.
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
    double w = e.errorEstimate();
    if (const auto median = e.medianResponse(); median && *median > kSlowResponse) {
        // Slowness raises the weight in proportion, up to double: a median of 1.5 times
        // kSlowResponse multiplies it by 1.5, and one of twice that limit or more by 2.
        w *= 1.0 + std::min(1.0, (*median - kSlowResponse) / kSlowResponse);
    }
    return w * kBoxFactor[std::clamp(e.box, 1, kBoxCount) - 1];
}

// Turns raw weights into shares held between floor and cap. For weights 3 and 1 with floor 0.1 and
// cap 0.6, a scale of 0.4 gives 1.2, cut to 0.6, and 0.4, which together make 1.
std::vector<double> shapeShares(std::vector<double> weights, double floor, double cap) {
    const std::size_t n = weights.size();
    if (n == 0) return weights;
    const double even = 1.0 / double(n);
    // The even share must lie between the two limits, or no set of shares within them could add up
    // to 1: four characters under a cap of 0.2 reach only 0.8, so the cap becomes 0.25.
    floor = std::min(floor, even);
    cap = std::max(cap, even);
    for (double& w : weights) w = std::max(0.0, w);
    // With no positive weight there is nothing to scale, and the search below would divide by
    // zero; all characters then share alike.
    if (std::accumulate(weights.begin(), weights.end(), 0.0) <= 0.0) {
        return std::vector<double>(n, even);
    }
    // Each share is clamp(scale * weight, floor, cap); their sum grows with the scale, so the
    // scale that makes it 1 is found by halving the interval.
    double smallest = 0.0;
    // Zero weights are passed over because they stay at the floor at any scale; here 0.0 means
    // that none has been found yet.
    for (double w : weights) {
        if (w > 0.0 && (smallest == 0.0 || w < smallest)) smallest = w;
    }
    auto sumAt = [&](double scale) {
        double sum = 0.0;
        for (double w : weights) sum += std::clamp(scale * w, floor, cap);
        return sum;
    };
    double lo = 0.0;
    // At this scale even the smallest positive weight lies past the cap, so a larger scale could
    // not raise the sum any further.
    double hi = 2.0 * cap / smallest;
    // The count bounds the search: once the ends are neighbouring doubles, the midpoint rounds to
    // one of them and the gap may never become zero.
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

// The shares stand at the same indices as the characters in set; draw and the pair drill depend on
// that.
std::vector<double> weakShares(const LearnerModel& model, const std::vector<char>& set) {
    std::vector<double> weights;
    weights.reserve(set.size());
    for (char c : set) weights.push_back(weakWeight(model.evidence(c)));
    return shapeShares(std::move(weights), kWeakFloor, kWeakCap);
}

// Scores each two characters of the set by how often either was copied as the other, relative to
// all the faded evidence on both. With swaps weighing 2 and 1 and evidence of 10 and 20, the score
// is 3 / 30 = 0.1.
std::vector<ConfusedPair> confusedPairs(const LearnerModel& model, const std::vector<char>& set) {
    std::vector<ConfusedPair> pairs;
    for (std::size_t i = 0; i < set.size(); ++i) {
        for (std::size_t j = i + 1; j < set.size(); ++j) {
            const CharacterEvidence& a = model.evidence(set[i]);
            const CharacterEvidence& b = model.evidence(set[j]);
            const auto ab = a.copiedAs.find(set[j]);
            const auto ba = b.copiedAs.find(set[i]);
            const double swapped = (ab == a.copiedAs.end() ? 0.0 : ab->second) +
                                   (ba == b.copiedAs.end() ? 0.0 : ba->second);
            const double sent = a.errors + a.rights + b.errors + b.rights;
            // Leaves out pairs that were never mixed up, so every score is positive;
            // ConfusedPairsDrill divides by their total.
            if (swapped <= 0.0 || sent <= 0.0) continue;
            char x = set[i];
            char y = set[j];
            // Putting the two in code order makes a pair look the same however the set is
            // arranged.
            if (codeOrder(y) < codeOrder(x)) std::swap(x, y);
            pairs.push_back({x, y, swapped / sent});
        }
    }
    // Strongest first, since the pair drill keeps only the front of the list. The further
    // comparisons settle equal scores, so which pairs survive that cut does not hang on the sort.
    std::sort(pairs.begin(), pairs.end(), [](const ConfusedPair& p, const ConfusedPair& q) {
        if (p.score != q.score) return p.score > q.score;
        if (p.a != q.a) return codeOrder(p.a) < codeOrder(q.a);
        return codeOrder(p.b) < codeOrder(q.b);
    });
    return pairs;
}

// Draws one character by weight and updates the run and the counts that limit the next draw.
// Shares are matched to set by index, and missing ones count as zero. They need not add up to 1,
// as the pick is scaled by their sum.
char StreamDrawer::draw(const std::vector<char>& set, const std::vector<double>& shares,
                        DrillRandom& random) {
    if (set.empty()) return 0;
    // Leave out a character that would come a third time in a row, or go beyond the cap of the
    // stream; a set too small for that keeps them.
    std::vector<double> w(shares.begin(), shares.end());
    w.resize(set.size(), 0.0);
    // The cap is never below the even share; otherwise every character could be over it at once.
    const double cap = std::max(kWeakCap, 1.0 / double(set.size()));
    for (std::size_t i = 0; i < set.size(); ++i) {
        const char c = set[i];
        if (set.size() > 1 && run_ >= 2 && c == last_) w[i] = 0.0;
        const auto it = counts_.find(c);
        const int have = it == counts_.end() ? 0 : it->second;
        // Asks whether the character would exceed the cap if drawn now. With a cap of 0.25 after
        // 40 draws, one seen 10 times is left out, as 11 is more than 10.25, while one seen 9
        // times may still come.
        if (set.size() > 1 && total_ >= kCapWarmUp && double(have + 1) > cap * (total_ + 1)) {
            w[i] = 0.0;
        }
    }
    double sum = std::accumulate(w.begin(), w.end(), 0.0);
    // If the rules leave nothing, the cap is given up first and the bar on a third repeat stays.
    // If that still leaves nothing, all characters but the last one drawn get equal weight.
    if (sum <= 0.0) {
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
    // This start value serves when no weight is positive, as when the only character has a share
    // of zero and was just drawn.
    std::size_t chosen = set.size() - 1;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (w[i] <= 0.0) continue;
        if (pick < w[i]) {
            chosen = i;
            break;
        }
        // Walks along the weights, using up the pick: with 0.5, 0.3 and 0.2, a pick of 0.6 leaves
        // 0.1 after the first and falls in the second. Remembering each positive index covers a
        // pick that rounding carries past the end.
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

// The drawer outlives the group, so the limits on repeats and on the cap run on from one group
// into the next. An empty set gives an empty text.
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
    // The list is sorted by falling score, so the cut keeps the most confused pairs.
    if (pairs.size() > kPairsUsed) pairs.resize(kPairsUsed);
    // The pairs' characters with the shares the pairs give them: a pair by its score, then
    // either of its two characters alike.
    std::vector<char> pairChars;
    std::vector<double> pairShares;
    double total = 0.0;
    for (const ConfusedPair& p : pairs) total += p.score;
    for (const ConfusedPair& p : pairs) {
        for (char c : {p.a, p.b}) {
            const auto it = std::find(pairChars.begin(), pairChars.end(), c);
            // A character in several pairs collects a part from each. Scores of 0.3 for K and R
            // and 0.1 for K and C give K 0.375 + 0.125 = 0.5, R 0.375 and C 0.125.
            const double share = p.score / total / 2.0;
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
        // Both parts add up over the set, so a pair character also keeps its weak share. Without
        // any confusions on record, the drill draws just as the weak-character drill does.
        shares[i] =
            pairChars.empty() ? weak[i] : kPairShare * fromPairs + (1 - kPairShare) * weak[i];
    }
    for (int i = 0; i < groupLength_; ++i) text += drawer_.draw(set_, shares, random_);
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
    // The sort has to be stable: it keeps the shuffled order among characters of equal weight.
    std::stable_sort(order.begin(), order.end(), [this](char a, char b) {
        return weakWeight(model_.evidence(a)) > weakWeight(model_.evidence(b));
    });
    const long n = static_cast<long>(order.size());
    for (long i = 0; i < n; ++i) {
        // First due times run 0, 1, 2 and so on in that order, and an interval of n makes an
        // unanswered character wait about one full round.
        Slot& s = slots_[order[std::size_t(i)]];
        s.due = i;
        s.interval = n;
        s.row.character = order[std::size_t(i)];
    }
}

std::string RecognitionDrill::nextText() {
    if (slots_.empty()) return {};
    // The character due first; never the one just shown while another is there.
    char best = 0;
    long bestDue = 0;
    for (char c : set_) {
        const auto it = slots_.find(c);
        if (it == slots_.end() || (c == last_ && slots_.size() > 1)) continue;
        // Due times only rank the characters: the smallest wins even when it still lies ahead of
        // step_, so there is always something to show. On a tie the one earlier in the set comes
        // first.
        if (best == 0 || it->second.due < bestDue) {
            best = c;
            bestDue = it->second.due;
        }
    }
    Slot& s = slots_[best];
    ++s.row.shown;
    // Until it is answered, it waits its interval.
    s.due = step_ + s.interval;
    // Advances before the answer arrives, so answer counts its delays from the next prompt. A
    // character shown at step 5 and copied wrong gets due 6 + 2 = 8.
    ++step_;
    last_ = best;
    return std::string(1, best);
}

// Reschedules a character by how it was answered; one without a slot is ignored. A wrong answer
// halves the interval and brings the character back soon, a slow one brings it back soon with the
// interval unchanged, and one in time doubles the interval.
void RecognitionDrill::answer(char sent, bool correct, std::optional<double> response) {
    const auto it = slots_.find(sent);
    if (it == slots_.end()) return;
    Slot& s = it->second;
    const long n = static_cast<long>(slots_.size());
    if (!correct) {
        ++s.row.wrong;
        s.interval = std::max<long>(2, s.interval / 2);
        s.due = step_ + 2;
    } else if (response && *response > window_) {
        ++s.row.slow;
        s.responses.push_back(*response);
        s.due = step_ + 3;
    } else {
        // A correct answer without a measured time counts as in time but adds nothing to the
        // median.
        ++s.row.inTime;
        if (response) s.responses.push_back(*response);
        // The ceiling of four rounds keeps well-known characters coming back: with 5 characters
        // the interval goes 5, 10, 20 and then stays at 20.
        s.interval = std::min<long>(std::max<long>(s.interval * 2, 2), 4 * n);
        s.due = step_ + s.interval + static_cast<long>(random_.below(2));
    }
    // The median covers slow and timely answers alike; times of wrong answers are not kept.
    s.row.medianResponse =
        s.responses.empty() ? std::nullopt : std::optional<double>(medianOf(s.responses));
}

// Every mark goes to both the learner model and the schedule; a missed character counts as wrong,
// just like a substituted one.
void RecognitionDrill::observe(const TextResult& text) {
    Drill::observe(text);
    for (const SentMark& m : text.characters) {
        answer(m.sent, m.outcome == Outcome::Correct, m.response);
    }
}

// Rows follow the order of the set, not the order of showing, and characters not shown yet are
// left out.
std::vector<RecognitionDrill::Row> RecognitionDrill::results() const {
    std::vector<Row> rows;
    for (char c : set_) {
        const auto it = slots_.find(c);
        if (it != slots_.end() && it->second.row.shown > 0) rows.push_back(it->second.row);
    }
    return rows;
}

// The weak-character drill is also what any value outside the named kinds gets, as it stands after
// the switch. Recognition takes no group length because each of its texts is one character.
std::unique_ptr<Drill> makeDrill(DrillKind kind, std::vector<char> set, LearnerModel model,
                                 std::uint32_t seed, int groupLength) {
    switch (kind) {
        case DrillKind::Pairs:
            return std::make_unique<ConfusedPairsDrill>(std::move(set), std::move(model), seed,
                                                        groupLength);
        case DrillKind::Recognition:
            return std::make_unique<RecognitionDrill>(std::move(set), std::move(model), seed);
        case DrillKind::Weak:
            break;
    }
    return std::make_unique<WeakCharacterDrill>(std::move(set), std::move(model), seed,
                                                groupLength);
}

void setDrillText(CurrentText& text, std::string_view characters) {
    text.clearDisplay();
    // The limit leaves room in SendText for the closing space and the NUL.
    const std::size_t n = std::min(characters.size(), kMaxTextChars);
    for (std::size_t i = 0; i < n; ++i) {
        const auto ch = static_cast<std::uint8_t>(characters[i]);
        text.SendText[i] = ch;
        text.appendDisplay(displayTextOf(ch));
    }
    text.SendText[n] = ' ';
    text.SendText[n + 1] = '\0';
    // The length counts the space but not the NUL: "KM" gives 3 and an empty text 1. Bytes of a
    // longer earlier text may remain beyond the NUL, so readers have to stop at this length.
    text.sendLength = static_cast<std::uint16_t>(n + 1);
}

// Bounds given the wrong way round are swapped, since clamp needs the lower one first.
SpeedLadder::SpeedLadder(double start, int lowest, int highest)
    : lowest_(std::min(lowest, highest)), highest_(std::max(lowest, highest)) {
    wpm_ = std::clamp(start, double(lowest_), double(highest_));
}

// The speed is held as a fraction and limited at every step, so small steps add up, and time spent
// at a bound builds up no surplus to work off later.
void SpeedLadder::afterText(bool clean) {
    wpm_ = std::clamp(wpm_ + (clean ? kUp : -kDown), double(lowest_), double(highest_));
}

// One extra character is enough to make a text unclean, even when everything sent was copied
// correctly.
void SpeedLadder::afterText(const TextResult& text) {
    afterText(text.substituted == 0 && text.missed == 0 && text.extra == 0);
}

// Halves round up, so 18.5 is sent as 19. The bounds are whole numbers, so rounding cannot leave
// the range.
int SpeedLadder::effectiveWpm() const {
    return static_cast<int>(std::lround(wpm_));
}

// Builds three checks, on overall accuracy, the newest character and the weakest ones, and asks
// for all of them. Each is added whether met or not, so the learner sees every reason at once.
CourseDecision courseGate(const CourseEvidence& evidence, const CourseThresholds& t) {
    CourseDecision d;
    if (evidence.set.empty()) {
        d.summary = "There is no learning set yet.";
        return d;
    }
    const int sent = evidence.overallSent;
    const int correct = evidence.overallCorrect;
    const double overall = sent == 0 ? 0.0 : double(correct) / sent;
    {
        // Amount and accuracy are judged apart, so both complaints can appear. If 300 characters
        // at 90 percent were required, 178 right of 200 would read "Overall 89 % right over 200
        // characters; at least 300 are needed; 90 % is needed."
        const bool enough = sent >= t.overallCharacters;
        const bool good = reaches(correct, sent, t.overallPercent);
        std::string words =
            "Overall " + percent(overall) + " right over " + std::to_string(sent) + " characters";
        if (!enough) {
            words += "; at least " + std::to_string(t.overallCharacters) + " are needed";
        }
        if (!good) words += "; " + percentOf(t.overallPercent) + " is needed";
        d.checks.push_back({enough && good, words + "."});
    }
    // Relies on the set being in learning order, with the latest character at the end.
    const char newest = evidence.set.back();
    {
        const auto it = evidence.recent.find(newest);
        // In each recent entry the first number is how often the character was sent, the second
        // how often it was right.
        const int n = it == evidence.recent.end() ? 0 : it->second.first;
        const int right = it == evidence.recent.end() ? 0 : it->second.second;
        const bool enough = n >= t.newestOccurrences;
        const bool good = reaches(right, n, t.newestPercent);
        std::string words = "The newest character, " + shownForm(newest) + ", " +
                            percent(n == 0 ? 0.0 : double(right) / n) + " right over " +
                            std::to_string(n) + " times";
        if (!enough) {
            words += "; it needs at least " + std::to_string(t.newestOccurrences);
        }
        if (!good) words += "; " + percentOf(t.newestPercent) + " is needed";
        d.checks.push_back({enough && good, words + "."});
    }
    {
        std::string weak;
        for (char c : evidence.set) {
            const auto it = evidence.recent.find(c);
            // Too few occurrences prove nothing either way, so such a character is passed over
            // instead of holding the learner back.
            if (it == evidence.recent.end() || it->second.first < t.floorOccurrences) continue;
            if (!reaches(it->second.second, it->second.first, t.floorPercent)) {
                if (!weak.empty()) weak += ", ";
                weak += shownForm(c) + " (" +
                        percent(double(it->second.second) / it->second.first) + ")";
            }
        }
        d.checks.push_back(
            {weak.empty(), weak.empty()
                               ? "No character is below " + percentOf(t.floorPercent) + "."
                               : "Below " + percentOf(t.floorPercent) + ": " + weak + "."});
    }
    const bool allMet =
        std::all_of(d.checks.begin(), d.checks.end(), [](const CourseCheck& c) { return c.met; });
    // Once the order is complete there is no next character, so the checks only choose the words
    // and moveOn keeps its initial value.
    if (evidence.orderComplete) {
        d.summary = allMet ? "You copy the whole learning order well."
                           : "Keep practising the whole learning order.";
        return d;
    }
    d.moveOn = allMet;
    d.summary = allMet ? "Ready for the next character." : "Stay with these characters for now.";
    return d;
}

// Works out a character's box after a run. Too few occurrences leave it where it is, poor accuracy
// sends it back to box 1 from any height, and good, quick copying lifts it by one. A result
// between the two thresholds changes nothing.
CharacterBox nextBox(const CharacterBox& current, const CharacterSummary& run,
                     std::string_view day) {
    CharacterBox next = current;
    next.box = std::clamp(current.box, 1, kBoxCount);
    if (run.sent < kBoxJudged) return next;
    if (!reaches(run.correct, run.sent, kDemotePercent)) {
        // The day of the last promotion is kept, so a character promoted and then demoted on one
        // day cannot rise again until another day.
        next.box = 1;
        return next;
    }
    // Without measured times, accuracy alone decides.
    const bool quick = !run.medianResponse || *run.medianResponse <= kSlowResponse;
    if (reaches(run.correct, run.sent, kPromotePercent) && quick && current.promotedDay != day &&
        next.box < kBoxCount) {
        // Storing the day limits a character to one step per day, however many good runs follow.
        // In the top box neither the box nor the day changes.
        ++next.box;
        next.promotedDay = std::string(day);
    }
    return next;
}

}  // namespace tavik

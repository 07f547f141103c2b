// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/copy_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tavik {
namespace {

// Checks how a learner's typed copy is scored against the texts that were sent, using fixed
// tables, hand-worked examples and seeded random runs. The first tests pass a finished copy to
// checkCopy and read the marks, totals, confusions and response times it returns. The alignment
// tests compare the cost of what alignCopy returns with two slower reference searches kept here,
// since the cheapest alignment need not be unique. The last group feeds growing copies to a
// CopyChecker, which keeps state between updates, so there the order of calls matters and finish
// comes after the updates.
std::vector<SentText> texts(const std::vector<std::string>& lines) {
    std::vector<SentText> out;
    for (const auto& line : lines) out.push_back({line, {}});
    return out;
}

// Keeps only the mark strings, in text order, so that one comparison covers a whole run and a
// failure prints every text's marks side by side.
std::vector<std::string> marksOf(const CopyResult& r) {
    std::vector<std::string> m;
    for (const auto& t : r.texts) m.push_back(t.marks);
    return m;
}

// One row of the scoring table. A blank in marks stands for a blank inside the sent text, and the
// blank that closes a text gets no mark, so "ABCD " copied in full expects "....". Characters
// typed in addition have no place in marks and are only counted in extra, over the whole run.
struct CheckCase {
    std::string name;
    std::vector<std::string> sent;
    std::string copy;
    std::vector<std::string> marks;  // per text: '.' correct, 'x' substituted, '-' missed
    int extra;
};

TEST(CopyCheck, EverySentCharacterIsScoredAcrossTheWholeRun) {
    const std::vector<CheckCase> cases = {
        {"exact copy", {"ABCD ", "EFGH "}, "ABCD EFGH", {"....", "...."}, 0},
        {"missed group in the middle",
         {"ABCD ", "EFGH ", "IJKL ", "MNOP "},
         "ABCD IJKL MNOP",
         {"....", "----", "....", "...."},
         0},
        {"missed group inside one text", {"CQ DE W1AW K "}, "CQ W1AW K", {".. -- .... ."}, 0},
        {"extra character", {"ABCD ", "EFGH "}, "ABXCD EFGH", {"....", "...."}, 1},
        {"extra group", {"ABCD ", "EFGH "}, "ABCD XYZ EFGH", {"....", "...."}, 3},
        {"dropped blank between texts", {"ABCD ", "EFGH "}, "ABCDEFGH", {"....", "...."}, 0},
        {"doubled blanks and line ends",
         {"ABCD ", "EFGH "},
         "  ABCD  \t\n EFGH \n",
         {"....", "...."},
         0},
        {"split word", {"CQ DE W1AW "}, "CQ DE W1 AW", {".. .. ...."}, 0},
        {"merged words", {"CQ DE W1AW "}, "CQDE W1AW", {".. .. ...."}, 0},
        {"substitution", {"ABCD ", "EFGH "}, "ABXD EFGH", {"..x.", "...."}, 0},
        {"missed character then the rest in place",
         {"ABCDE ", "FGHIJ "},
         "ABDE FGHIJ",
         {"..-..", "....."},
         0},
        {"star for a missed character", {"ABCD "}, "A*CD", {".-.."}, 0},
        {"stars for a whole group", {"ABCD ", "EFGH "}, "**** EFGH", {"----", "...."}, 0},
        {"case never counts", {"abcd "}, "AbCd", {"...."}, 0},
        {"signal names in brackets",
         {"TU + ", "R ( ", "73 \\ ", "QRL & ", "= # ^ "},
         "tu <ar> r <Kn> 73 <SK> qrl <as> <BT> <para> <HH>",
         {".. .", ". .", ".. .", "... .", ". . ."},
         0},
        {"signal characters typed as themselves",
         {"TU + ", "73 \\ "},
         "TU + 73 \\",
         {".. .", ".. ."},
         0},
        {"a signal confused with another", {"TU + "}, "TU <KN>", {".. x"}, 0},
        {"empty copy", {"ABCD ", "EF "}, "", {"----", "--"}, 0},
        {"copy longer than what was sent", {"ABCD "}, "ABCD EFGH IJ", {"...."}, 6},
        {"characters without Morse code are not scored", {"A%B[C "}, "ABC", {"..."}, 0},
        {"a typed character without Morse code", {"ABC "}, "A%C", {".x."}, 0},
        {"an empty text between texts", {"AB ", " ", "CD "}, "AB CD", {"..", "", ".."}, 0},
    };
    // The expected totals are counted from the marks of the row rather than listed separately, so
    // a new row needs only its marks and its extra count. For "..x." and "....", that is 8 sent, 7
    // correct, 1 substituted and 0 missed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyResult r = checkCopy(texts(c.sent), {c.copy, {}});
        EXPECT_EQ(marksOf(r), c.marks);
        EXPECT_EQ(r.extra, c.extra);
        int sent = 0;
        int correct = 0;
        int substituted = 0;
        int missed = 0;
        for (const auto& m : c.marks) {
            // Blanks are left out because they are never scored as sent characters. The other
            // marks are one per scored character, so sent must equal the sum of correct,
            // substituted and missed.
            sent += static_cast<int>(
                std::count_if(m.begin(), m.end(), [](char x) { return x != ' '; }));
            correct += static_cast<int>(std::count(m.begin(), m.end(), '.'));
            substituted += static_cast<int>(std::count(m.begin(), m.end(), 'x'));
            missed += static_cast<int>(std::count(m.begin(), m.end(), '-'));
        }
        EXPECT_EQ(r.sentCharacters, sent);
        EXPECT_EQ(r.correct, correct);
        EXPECT_EQ(r.substituted, substituted);
        EXPECT_EQ(r.missed, missed);
    }
}

// Copies marked by hand as a person marks them, one row per rule of docs/copy-report.md.
TEST(CopyCheck, MarksAsAPersonMarks) {
    struct Row {
        std::string name;
        std::vector<std::string> sent;
        std::string copy;
        std::vector<std::string> marks;
        int extra;
        std::vector<std::vector<double>> soundEnd = {};  // per text, or none
        std::vector<double> keyTimes = {};
        std::vector<double> begins = {};  // per text, or none
    };
    const std::vector<Row> rows = {
        {"a left-out group then a mis-copied one stay apart",
         {"MKMK ", "MKKK ", "MKKM ", "KMKM ", "MMKK ", "KMMK ", "KKMK ", "KMMM "},
         "mkmk mkkk kkkm mmkk kmmk kkmk kmmm",
         {"....", "....", "x...", "----", "....", "....", "....", "...."},
         0},
        {"a copied group never takes characters of two groups",
         {"MKKM ", "KMKM "},
         "KKKM",
         {"x...", "----"},
         0},
        {"a copy that stops early leaves the texts after it missed",
         {"ABCDE FGHIJ ", "KLMNO PQRST ", "UVWXY Z1234 ", "56789 ABCDE "},
         "ABCDE FGH12",
         {"..... ...xx", "----- -----", "----- -----", "----- -----"},
         0},
        {"a copy that stops inside a group",
         {"ABCDE ", "FGHIJ ", "KLMNO "},
         "ABCDE FG",
         {".....", "..---", "-----"},
         0},
        {"of equal alignments the earliest pairs", {"OOKK "}, "OOK", {"...-"}, 0},
        {"a missed character inside a group", {"ABCDE "}, "ABDE", {"..-.."}, 0},
        {"a left-out group leaves its neighbours where they are",
         {"ABCDE FGHIJ KLMNO "},
         "ABCDE KLMNO",
         {"..... ----- ....."},
         0},
        {"groups run together", {"CQ DE ", "W1AW "}, "CQDEW1AW", {".. ..", "...."}, 0},
        {"a group split", {"KLMNO "}, "KL MNO", {"....."}, 0},
        {"groups run together and split again", {"ABCD EFGH "}, "ABC DEFGH", {".... ...."}, 0},
        {"an extra group is extra", {"ABCD EFGH "}, "ABCD XY EFGH", {".... ...."}, 2},
        {"prosigns by name and a star", {"TU + K "}, "T* <AR> K", {".- . ."}, 0},
        // Two characters heard, and a group's worth more: the keys can copy only the first text.
        {"what was typed before a text was heard is no copy of it",
         {"EEEEEEEEEE ", "KMRSA "},
         "KMRSA",
         {"xxxxx-----", "-----"},
         0,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, {12, 13, 14, 15, 16, 16}},
         {2.5, 2.6, 2.7, 2.8, 2.9}},
        {"the same copy typed while the second text was heard",
         {"EEEEEEEEEE ", "KMRSA "},
         "KMRSA",
         {"----------", "....."},
         0,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, {12, 13, 14, 15, 16, 16}},
         {12.5, 13.5, 14.5, 15.5, 16.5}},
        // Single characters asked one by one, each answered in the pause after it: the wrong
        // answer to K came before the last M was sent, so it is K's.
        {"an answer typed before the next text began answers the one heard",
         {"M ", "K ", "M "},
         "M M",
         {".", "x", "-"},
         0,
         {{1, 1}, {3, 3}, {5, 5}},
         {1.4, 1.5, 3.4},
         {0.5, 2.5, 4.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SentText> sent = texts(row.sent);
        for (std::size_t t = 0; t < row.soundEnd.size(); ++t) sent[t].soundEnd = row.soundEnd[t];
        for (std::size_t t = 0; t < row.begins.size(); ++t) sent[t].begins = row.begins[t];
        const CopyResult r = checkCopy(sent, {row.copy, row.keyTimes});
        EXPECT_EQ(marksOf(r), row.marks);
        EXPECT_EQ(r.extra, row.extra);
    }
}

// The middle text is missed completely, which shows that it keeps its own entry with an empty
// copied part instead of taking letters from its neighbours.
TEST(CopyCheck, TextsKeepTheirSentAndCopiedParts) {
    const CopyResult r = checkCopy(texts({"CQ  de ", "W1AW ", "K "}), {"cq de k", {}});
    ASSERT_EQ(r.texts.size(), 3u);
    EXPECT_EQ(r.texts[0].sent, "CQ DE");
    EXPECT_EQ(r.texts[0].copied, "CQ DE");
    EXPECT_EQ(r.texts[1].sent, "W1AW");
    EXPECT_EQ(r.texts[1].copied, "");
    EXPECT_EQ(r.texts[1].marks, "----");
    EXPECT_EQ(r.texts[2].copied, "K");
    // The positions point back into each text as it was sent (two blanks after CQ).
    ASSERT_EQ(r.texts[0].characters.size(), 4u);
    // C and Q are at bytes 0 and 1 and the two blanks at 2 and 3, so the D is at 4. In the tidied
    // form "CQ DE" it would be at 3, which is why the position can't be used as an index into the
    // sent field of the result.
    EXPECT_EQ(r.texts[0].characters[2].position, 4u);
    EXPECT_EQ(r.texts[0].characters[2].sent, 'D');
    // The copy bytes each text consumed.
    EXPECT_EQ(r.texts[0].copyBegin, 0u);
    // The ranges are half open: "cq de" is bytes 0 to 5, the blank at byte 5 belongs to neither of
    // these two texts, and "k" is 6 to 7.
    EXPECT_EQ(r.texts[0].copyEnd, 5u);
    EXPECT_EQ(r.texts[2].copyBegin, 6u);
    EXPECT_EQ(r.texts[2].copyEnd, 7u);
}

TEST(CopyCheck, CharacterTableConfusionsAndRates) {
    const CopyResult r = checkCopy(texts({"EEEE ", "TTK ", "K? "}), {"IEII MTK K", {}});
    EXPECT_EQ(r.sentCharacters, 9);
    // Worked by hand: EEEE against IEII gives one correct and three wrong, TTK against MTK two
    // correct and one wrong, and K? against K one correct and one missed. That adds up to 4
    // correct, 4 substituted and 1 missed out of 9.
    EXPECT_EQ(marksOf(r), (std::vector<std::string>{"x.xx", "x..", ".-"}));
    EXPECT_EQ(r.correct, 4);
    EXPECT_EQ(r.substituted, 4);
    EXPECT_EQ(r.missed, 1);
    // "K? " copied "K": the ? is missed and the substitutions are E->I (3) and T->M (1).
    ASSERT_EQ(r.confusions.size(), 2u);
    EXPECT_EQ(r.confusions[0].sent, 'E');
    EXPECT_EQ(r.confusions[0].copied, 'I');
    EXPECT_EQ(r.confusions[0].count, 3);
    EXPECT_EQ(r.confusions[1].sent, 'T');
    EXPECT_EQ(r.confusions[1].copied, 'M');
    EXPECT_EQ(r.confusions[1].count, 1);
    EXPECT_DOUBLE_EQ(r.accuracy(), 4.0 / 9.0);
    // The error rate counts the 4 substituted and the 1 missed character over the 9 sent. The copy
    // has 8 letters and all of them are paired, so no extra character enters into this example.
    EXPECT_DOUBLE_EQ(r.characterErrorRate(), 5.0 / 9.0);
    // The table follows the code alphabet: E, K, T, ?.
    std::string order;
    for (const auto& row : r.characters) order += row.character;
    EXPECT_EQ(order, "EKT?");
    const auto& e = r.characters[0];
    EXPECT_EQ(e.sent, 4);
    EXPECT_EQ(e.correct, 1);
    EXPECT_EQ(e.substituted, 3);
    const auto& q = r.characters[3];
    EXPECT_EQ(q.sent, 1);
    EXPECT_EQ(q.missed, 1);
    EXPECT_DOUBLE_EQ(q.accuracy(), 0.0);
}

TEST(CopyCheck, ResponseTimesFromSoundEndToKey) {
    // Sound ends at 1.0, 2.0, 3.0, 4.0 (A B A C); keys come 0.5, 0.7, 0.9 s later, and C is
    // copied wrong, so it has no median.
    SentText sent{"ABAC", {1.0, 2.0, 3.0, 4.0}};
    // The times run parallel to the text, one per byte: the end of the sound in the sent text, the
    // key press in the copy.
    TypedCopy copy{"ABAX", {1.5, 2.7, 3.9, 4.2}};
    const CopyResult r = checkCopy({sent}, copy);
    ASSERT_EQ(r.characters.size(), 3u);
    EXPECT_EQ(r.characters[0].character, 'A');
    ASSERT_TRUE(r.characters[0].medianResponse.has_value());
    // A was sent twice, with responses of 1.5 - 1.0 = 0.5 and 3.9 - 3.0 = 0.9. With an even number
    // of values the median lies midway between the middle two, here 0.7.
    EXPECT_NEAR(*r.characters[0].medianResponse, 0.7, 1e-9);
    EXPECT_NEAR(*r.characters[1].medianResponse, 0.7, 1e-9);
    EXPECT_FALSE(r.characters[2].medianResponse.has_value());
    ASSERT_TRUE(r.medianResponse.has_value());
    EXPECT_NEAR(*r.medianResponse, 0.7, 1e-9);
    // A signal typed by name takes the time of its closing bracket.
    const CopyResult named = checkCopy({{"+", {2.0}}}, {"<AR>", {2.1, 2.2, 2.3, 2.6}});
    ASSERT_TRUE(named.texts[0].characters[0].response.has_value());
    EXPECT_NEAR(*named.texts[0].characters[0].response, 0.6, 1e-9);
    // Without times there are none.
    EXPECT_FALSE(checkCopy(texts({"AB "}), {"AB", {}}).medianResponse.has_value());
    // A key pressed before the sound ended (typed ahead) is no response: it counts as copied but
    // gives no time, so it cannot pull the median down or below zero.
    const CopyResult ahead = checkCopy({{"AB", {1.0, 2.0}}}, {"AB", {0.2, 2.4}});
    // The A was typed 0.8 s before its sound ended and still scores as correct. Only B has a
    // response, 2.4 - 2.0 = 0.4, so that alone is the median.
    EXPECT_EQ(ahead.correct, 2);
    EXPECT_FALSE(ahead.texts[0].characters[0].response.has_value());
    ASSERT_TRUE(ahead.medianResponse.has_value());
    EXPECT_NEAR(*ahead.medianResponse, 0.4, 1e-9);
}

// Normalising trims and collapses white space, raises letters to upper case and turns a known name
// in brackets into its one signal character, whatever its case. Brackets around an unknown name
// are dropped and the letters kept. Something outside the code alphabet becomes '~', one per
// character and not per byte: the two-byte \xC3\xA9 gives a single '~'.
TEST(CopyCheck, CopyIsNormalised) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  a  b\t\r\nc  ", "A B C"},
        {"<ar><Kn><sk><AS><bt><para><hh><err><Error>", "+(\\&=#^^^"},
        {"+(\\&=#^", "+(\\&=#^"},
        {"<XY> a<b c>", "XY AB C"},
        {"*a*", "*A*"},
        {"\xC3\xA9t\xC3\xA9", "~T~"},
        {"%[]{}|`~", "~~~~~~~~"},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto& [raw, normal] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(copyTokenText(normaliseCopy(raw)), normal);
    }
    // Tokens name the bytes they came from.
    const auto tokens = normaliseCopy("k <AR>");
    // The three tokens are the K, the blank and the signal. The signal is one token but spans the
    // four bytes of "<AR>", from 2 up to 6, so token numbers and byte offsets drift apart after
    // it.
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2].ch, '+');
    EXPECT_EQ(tokens[2].begin, 2u);
    EXPECT_EQ(tokens[2].end, 6u);
}

TEST(CopyCheck, ShownForms) {
    const std::vector<std::pair<char, std::string>> cases = {
        {'K', "K"},    {'+', "AR"},  {'(', "KN"}, {'\\', "SK"}, {'&', "AS"},
        {'#', "Para"}, {'^', "Err"}, {'?', "?"},  {'*', "*"},   {'~', "~"},
    };
    for (const auto& [c, shown] : cases) EXPECT_EQ(shownForm(c), shown) << c;
}

// A column is as wide as its longest form, so AR takes two places and repeats its mark as "..".
// The extra X leaves the sent row blank and is marked '+'. If padding were added to one row only,
// everything after it would be out of line.
TEST(CopyCheck, TranscriptRowsLineUp) {
    const CopyResult r = checkCopy(texts({"TU + K "}), {"TV <AR> XK", {}});
    const Transcript t = transcriptOf(r.texts[0]);
    EXPECT_EQ(t.sent.size(), t.copied.size());
    EXPECT_EQ(t.sent.size(), t.marks.size());
    EXPECT_EQ(t.sent, "T U   AR     K");
    EXPECT_EQ(t.copied, "T V   AR   X K");
    EXPECT_EQ(t.marks, ". x   ..   + .");
}

// ---- The alignment against an exhaustive search and a full-matrix search ----

// Lowest cost of any alignment of two short strings, by trying them all.
int exhaustiveCost(const std::string& a, const std::string& b, CopyEnd end) {
    // Higher than any real cost of these short strings, so the first complete path replaces it.
    int best = 1 << 30;
    std::vector<AlignmentStep> path;
    // A std::function, because the lambda has to call itself by name. From (i, j) it tries a pair,
    // a missed and an extra character in turn, where i and j count what has been used of each
    // string.
    std::function<void(int, int)> walk = [&](int i, int j) {
        if (i == static_cast<int>(a.size()) && j == static_cast<int>(b.size())) {
            // The price is taken only for a complete path, because the cost of a gap depends on
            // the step before it. Without pruning the number of paths grows very fast, so this is
            // only usable for strings of a few characters.
            best = std::min(best, alignmentCost(a, b, end, path));
            return;
        }
        if (i < static_cast<int>(a.size()) && j < static_cast<int>(b.size())) {
            path.push_back({i, j});
            walk(i + 1, j + 1);
            // Each push is undone after its branch, so the next branch starts from the same path.
            path.pop_back();
        }
        if (i < static_cast<int>(a.size())) {
            path.push_back({i, -1});
            walk(i + 1, j);
            path.pop_back();
        }
        if (j < static_cast<int>(b.size())) {
            path.push_back({-1, j});
            walk(i, j + 1);
            path.pop_back();
        }
    };
    walk(0, 0);
    return best;
}

// True when the steps use each index of both strings exactly once and in rising order. The cost
// comparisons need this first: an alignment that skipped characters could look cheaper than a
// complete one.
bool coversBoth(const std::string& a, const std::string& b, const std::vector<AlignmentStep>& s) {
    int i = 0;
    int j = 0;
    for (const auto& step : s) {
        // A position of -1 means that side has no character in this step. The test for it comes
        // first so that the counter advances only on real positions.
        if (step.sent >= 0 && step.sent != i++) return false;
        if (step.copy >= 0 && step.copy != j++) return false;
        if (step.sent < 0 && step.copy < 0) return false;
    }
    // Catches steps that are in order but stop before the end of either string.
    return i == static_cast<int>(a.size()) && j == static_cast<int>(b.size());
}

TEST(CopyAlignment, FindsTheCheapestAlignmentOfShortStrings) {
    // The fixed seed makes every run draw the same strings, so a failing trial can be repeated.
    std::mt19937 random(11);
    const std::string alphabet = "AB *";
    for (int trial = 0; trial < 600; ++trial) {
        const CopyEnd end = trial % 2 == 0 ? CopyEnd::Finished : CopyEnd::StillTyping;
        std::string a;
        std::string b;
        // Lengths run from 0 to 5, which includes empty strings on either side and keeps the
        // exhaustive search quick.
        const int n = static_cast<int>(random() % 6);
        const int m = static_cast<int>(random() % 6);
        for (int k = 0; k < n; ++k) a += alphabet[random() % 3];  // sent has no '*'
        for (int k = 0; k < m; ++k) b += alphabet[random() % 4];
        SCOPED_TRACE("sent \"" + a + "\" copy \"" + b + "\"");
        const auto steps = alignCopy(a, b, end);
        ASSERT_TRUE(coversBoth(a, b, steps));
        EXPECT_EQ(alignmentCost(a, b, end, steps), exhaustiveCost(a, b, end));
    }
}

// The cost of the best alignment over the whole matrix, without a band, written out from the
// rules: blanks pair only with blanks; a blank left out inside a group of the other side (the
// groups run together, or one split) needs a pair of characters on both sides of it; sent
// characters after the copy's end cost 0.75 (0.5 while typing).
int fullMatrixCost(const std::string& a, const std::string& b, CopyEnd end) {
    const int inf = 1 << 28;
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // pair, missed, extra: the kind of the last character step; join, split: a blank was just
    // left out inside a group of the other side
    enum { P, M, X, J, S };
    std::vector<std::array<int, 5>> d((n + 1) * (m + 1), {inf, inf, inf, inf, inf});
    const auto at = [&](std::size_t i, std::size_t j) -> std::array<int, 5>& {
        return d[i * (m + 1) + j];
    };
    const auto insideCopy = [&](std::size_t j) {
        return j > 0 && j < m && b[j - 1] != ' ' && b[j] != ' ';
    };
    const auto insideSent = [&](std::size_t i) {
        return i > 0 && i < n && a[i - 1] != ' ' && a[i] != ' ';
    };
    const int after = end == CopyEnd::StillTyping ? 10 : 15;
    at(0, 0)[P] = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            auto& cell = at(i, j);
            if (i > 0 && j > 0 && (a[i - 1] == ' ') == (b[j - 1] == ' ')) {
                const auto& p = at(i - 1, j - 1);
                if (a[i - 1] == ' ') {
                    cell[P] = std::min(cell[P], std::min({p[P], p[M], p[X]}) - 2);
                } else {
                    const int c = a[i - 1] == b[j - 1] ? 0 : 20;
                    cell[P] = std::min(cell[P], std::min({p[P], p[M], p[X], p[J], p[S]}) + c);
                }
            }
            if (i > 0) {
                const auto& p = at(i - 1, j);
                if (a[i - 1] == ' ') {
                    if (insideCopy(j)) {
                        cell[J] = std::min(cell[J], p[P] + 5);
                    } else {
                        for (int s : {P, M, X}) cell[s] = std::min(cell[s], p[s] + 5);
                    }
                } else if (j == m) {
                    cell[M] = std::min(cell[M], std::min({p[P], p[M], p[X]}) + after);
                } else {
                    cell[M] = std::min({cell[M], p[P] + 20, p[X] + 20, p[M] + 18});
                }
            }
            if (j > 0) {
                const auto& p = at(i, j - 1);
                if (b[j - 1] == ' ') {
                    if (insideSent(i)) {
                        cell[S] = std::min(cell[S], p[P] + 5);
                    } else {
                        for (int s : {P, M, X}) cell[s] = std::min(cell[s], p[s] + 5);
                    }
                } else {
                    cell[X] = std::min({cell[X], p[P] + 20, p[M] + 20, p[X] + 18});
                }
            }
        }
    }
    const auto& last = at(n, m);
    return std::min({last[P], last[M], last[X]});
}

// A run of five-letter groups, and a copy of it with the learner's kinds of error.
std::pair<std::string, std::string> noisyRun(std::mt19937& random, int groups, int errorPercent) {
    std::string sent;
    std::string copy;
    for (int g = 0; g < groups; ++g) {
        std::string group;
        for (int k = 0; k < 5; ++k) group += static_cast<char>('A' + random() % 26);
        if (!sent.empty()) sent += ' ';
        sent += group;
        const int roll = static_cast<int>(random() % 100);
        // The group is already in sent, so leaving here makes it missed, and its blank in the copy
        // goes with it.
        if (roll < errorPercent / 4) continue;  // a missed group
        // Drops the blank for rolls divisible by 7, even at 0 percent errors. A run without errors
        // therefore has all its letters in place but may have groups run together.
        if (!copy.empty() && roll % 7 != 0) copy += ' ';
        for (char c : group) {
            const int r = static_cast<int>(random() % 100);
            if (r < errorPercent / 4) continue;                                    // missed
            // The random letter can happen to be the right one, so slightly fewer characters are
            // wrong than the percentage suggests.
            if (r < errorPercent / 2) c = static_cast<char>('A' + random() % 26);  // wrong
            copy += c;
            if (r > 100 - errorPercent / 4) copy += 'E';  // an extra one
        }
    }
    return {sent, copy};
}

TEST(CopyAlignment, TheBandFindsWhatTheWholeMatrixFinds) {
    struct Case {
        int errors;
        int groups;
        bool half;  // the copy stops halfway
        bool late;  // the copy begins a third of the way in
    };
    std::mt19937 random(5);
    for (const Case c :
         {Case{0, 60, false, false}, Case{10, 60, false, false}, Case{30, 60, false, false},
          Case{60, 60, false, false}, Case{0, 150, true, false}, Case{10, 150, true, false},
          Case{30, 150, true, false}, Case{10, 150, false, true}, Case{30, 150, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.errors << "% errors" << (c.half ? ", half" : "")
                                        << (c.late ? ", late" : ""));
        auto [sent, copy] = noisyRun(random, c.groups, c.errors);
        if (c.half) copy.resize(copy.size() / 2);
        if (c.late) copy.erase(0, copy.size() / 3);
        for (CopyEnd end : {CopyEnd::Finished, CopyEnd::StillTyping}) {
            const auto steps = alignCopy(sent, copy, end);
            ASSERT_TRUE(coversBoth(sent, copy, steps));
            EXPECT_EQ(alignmentCost(sent, copy, end, steps), fullMatrixCost(sent, copy, end));
        }
    }
}

TEST(CopyAlignment, TheBandWidensWhenTheCopyStopsHalfway) {
    std::mt19937 random(7);
    const std::string sent = noisyRun(random, 150, 0).first;
    // Cut from the sent line itself and not from the noisy copy, which may lack blanks. It is an
    // exact prefix, so the right partner of each copied character has the same index.
    const std::string half = sent.substr(0, sent.size() / 2);
    int growths = 0;
    const auto steps = alignCopy(sent, half, CopyEnd::Finished, &growths);
    // Makes sure the case really forces the band to widen; otherwise the cost check below would
    // pass without testing that path.
    EXPECT_GT(growths, 0);
    EXPECT_EQ(alignmentCost(sent, half, CopyEnd::Finished, steps),
              fullMatrixCost(sent, half, CopyEnd::Finished));
    // Every copied character found its own sent character.
    for (const auto& s : steps) {
        if (s.copy >= 0) {
            EXPECT_EQ(s.sent, s.copy);
        }
    }
}

TEST(CopyCheck, ACopyFarLongerThanTheRunIsExtraBeyondWhatCanPair) {
    std::string copy = "AB";
    for (int k = 0; k < 20000; ++k) copy += " XY";
    const CopyResult r = checkCopy(texts({"AB ", "CD "}), {copy, {}});
    EXPECT_EQ(marksOf(r), (std::vector<std::string>{"..", "xx"}));
    EXPECT_EQ(r.correct + r.substituted + r.extra, 2 * 20000 + 2);
    EXPECT_EQ(r.texts[1].copied.size() + r.texts[0].copied.size() + 1, copy.size());
    EXPECT_EQ(r.texts[1].copyEnd, copy.size());
}

// Checks on the steps themselves the rule that fullMatrixCost applies to its pairs. The dropped
// blanks and missed letters in the noisy copies shift the two strings against each other, which
// gives a wrong pairing many chances to appear.
TEST(CopyAlignment, NoBlankIsEverPairedWithACharacter) {
    std::mt19937 random(3);
    for (int errors : {20, 80}) {
        const auto [sent, copy] = noisyRun(random, 60, errors);
        for (const auto& s : alignCopy(sent, copy, CopyEnd::Finished)) {
            if (s.sent >= 0 && s.copy >= 0) {
                EXPECT_EQ(sent[static_cast<std::size_t>(s.sent)] == ' ',
                          copy[static_cast<std::size_t>(s.copy)] == ' ');
            }
        }
    }
}

// ---- Checking while the learner types ----

TEST(CopyChecker, ScoresATextOnceTheLearnerHasTypedPastIt) {
    const auto sent = texts({"ABCD ", "EFGH "});
    struct Step {
        std::string copy;
        std::size_t scored;
    };
    const std::vector<Step> steps = {
        {"A", 0},         {"ABCD", 0},       {"ABCD ", 1},        {"ABCD E", 1},
        {"ABCD EFGH", 1}, {"ABCD EFGH ", 2}, {"ABCD EFGH IJ", 2},
    };
    // One checker sees all the steps, so the counts are running totals. "ABCD" leaves the text
    // open and the blank after it settles it, so the count goes from 0 to 1 there.
    CopyChecker checker;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.copy);
        checker.update(sent, {step.copy, {}});
        EXPECT_EQ(checker.scored().size(), step.scored);
    }
    EXPECT_EQ(checker.scored()[0].marks, "....");
    EXPECT_EQ(checker.scored()[1].marks, "....");
}

// Each row gives a fresh checker its whole copy in one update. A text is settled by the blank
// typed after its end, and a missed text only together with a later one: "EFGH" settles nothing,
// while "EFGH " settles both texts and marks the first "----".
TEST(CopyChecker, WhenATextCountsAsTypedPast) {
    struct Case {
        std::string name;
        std::vector<std::string> sent;
        std::string copy;
        std::vector<std::string> scoredMarks;
    };
    const std::vector<Case> cases = {
        {"a blank inside a text is not its end", {"CQ DE W1AW "}, "CQ ", {}},
        {"the last character missed, then the closing blank", {"ABCD "}, "ABC ", {"...-"}},
        {"a whole text missed, the next one typed", {"ABCD ", "EFGH "}, "EFGH", {}},
        {"a whole text missed, the next one ended", {"ABCD ", "EFGH "}, "EFGH ", {"----", "...."}},
        {"a wrong last letter that the next text holds", {"SUSSO ", "MPTKE "}, "SUSSE ", {"....x"}},
        {"blanks dropped until the end", {"ABCD ", "EFGH "}, "ABCDEFGH ", {"....", "...."}},
        {"nothing typed yet", {"ABCD "}, "", {}},
        {"only blanks typed", {"ABCD "}, "   ", {}},
        {"the text still playing is typed partly", {"ABCD ", "EF"}, "ABCD EF", {"...."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyChecker checker;
        checker.update(texts(c.sent), {c.copy, {}});
        std::vector<std::string> marks;
        for (const auto& t : checker.scored()) marks.push_back(t.marks);
        EXPECT_EQ(marks, c.scoredMarks);
    }
}

TEST(CopyChecker, ScoredTextsAndTheirCopyStayAsTheyWere) {
    const auto sent = texts({"ABCD ", "EFGH ", "IJKL "});
    CopyChecker checker;
    EXPECT_EQ(checker.update(sent, {"ABXD EF", {}}), 1u);
    // The 5 bytes are "ABXD" and its closing blank. The "EF" after it is not settled yet and can
    // still be paired differently.
    EXPECT_EQ(checker.scoredCopyBytes(), 5u);
    // Later typing that would fit the first text better does not change its marks.
    EXPECT_EQ(checker.update(sent, {"ABXD C EFGH IJ", {}}), 1u);
    ASSERT_EQ(checker.scored().size(), 2u);
    EXPECT_EQ(checker.scored()[0].marks, "..x.");
    // finish settles the last text although no blank follows it, and leaves the marks of the two
    // scored earlier untouched.
    const CopyResult r = checker.finish(sent, {"ABXD C EFGH IJKL", {}});
    EXPECT_EQ(marksOf(r), (std::vector<std::string>{"..x.", "....", "...."}));
    EXPECT_EQ(r.extra, 1);  // the C went to the second text
    EXPECT_EQ(r.texts[1].copied, "C EFGH");
}

TEST(CopyChecker, TextsFromTheLimitOnPairWithTheCopyButWaitToBeScored) {
    // The whole copy at once while the first text is the only one scored: the copy that runs
    // ahead pairs with the second text and does not end up as extra in the first.
    const auto sent = texts({"ABCD ", "EFGH "});
    CopyChecker checker;
    // The last argument is the number of texts that may be scored so far. The return value counts
    // only those newly scored by this call, so repeating the same call below gives 0 and raising
    // the limit to 2 gives 1.
    EXPECT_EQ(checker.update(sent, {"ABCD EFGH ", {}}, 1), 1u);
    ASSERT_EQ(checker.scored().size(), 1u);
    EXPECT_EQ(checker.scored()[0].marks, "....");
    EXPECT_EQ(checker.scored()[0].extra, 0);
    EXPECT_EQ(checker.update(sent, {"ABCD EFGH ", {}}, 1), 0u);
    EXPECT_EQ(checker.update(sent, {"ABCD EFGH ", {}}, 2), 1u);
    EXPECT_EQ(checker.scored()[1].marks, "....");
}

TEST(CopyChecker, TypingAlongScoresAsTheWholeCopyChecked) {
    std::mt19937 random(9);
    for (int errors : {0, 10, 30}) {
        SCOPED_TRACE(errors);
        const auto [line, copy] = noisyRun(random, 60, errors);
        // Five-letter groups, one text each.
        std::vector<SentText> all;
        // A group and its blank take 6 bytes. The blank is added back by hand because the last
        // group of the line has none.
        for (std::size_t p = 0; p < line.size(); p += 6)
            all.push_back({line.substr(p, 5) + " ", {}});
        // The learner types about one group behind what has been sent: while typing byte k,
        // the groups up to the one that byte is near, and the next, have been sent.
        CopyChecker checker;
        for (std::size_t typed = 0; typed <= copy.size(); ++typed) {
            // With 60 texts and a copy of 300 bytes, 2 texts have been sent at byte 0 and 32 at
            // byte 150. Near the end the sum would pass 60, so it is capped at the number of
            // texts.
            const std::size_t sentCount =
                std::min(all.size(), typed * all.size() / copy.size() + 2);
            const std::vector<SentText> sent(all.begin(),
                                             all.begin() + static_cast<long>(sentCount));
            checker.update(sent, {copy.substr(0, typed), {}});
        }
        const CopyResult along = checker.finish(all, {copy, {}});
        const CopyResult whole = checkCopy(all, {copy, {}});
        // Every sent character is scored once, every copied character is accounted for once.
        EXPECT_EQ(along.correct + along.substituted + along.missed, whole.sentCharacters);
        int copiedChars = 0;
        for (char c : copy) copiedChars += c != ' ';
        // A copied character is correct, substituted or extra. The sum would be off if settling
        // text by text dropped a letter at a boundary or counted it in two texts.
        EXPECT_EQ(along.correct + along.substituted + along.extra, copiedChars);
        EXPECT_EQ(whole.correct + whole.substituted + whole.extra, copiedChars);
        // Scoring text by text settles each text on less context than the whole copy gives; it
        // comes out nearly the same, a little less so with many missed groups and blanks.
        EXPECT_NEAR(along.accuracy(), whole.accuracy(), errors < 30 ? 0.02 : 0.05);
        // Without errors the letters fit in only one sensible way, so the marks must agree
        // exactly, even where blanks were dropped between groups.
        if (errors == 0) {
            EXPECT_EQ(marksOf(along), marksOf(whole));
        }
    }
}

}  // namespace
}  // namespace tavik

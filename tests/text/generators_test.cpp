// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "synth/code_table.h"

namespace tavik {
namespace {

// Pins down what makeGroup and makeGridSquare write into a CurrentText: the text to send, the text
// to show, and how far the random state moves. The small helpers turn raw buffers, code indices
// and seeds into values a test can compare. The order tests copy the RandomState before the call
// and replay the draws on the copy, so equal text and equal end states prove both which draws were
// used and how many. The bounds test instead gathers letters over many squares and compares the
// sets.
std::string sent(const CurrentText& text) {
    return {reinterpret_cast<const char*>(text.SendText.data()), text.sendLength};
}

// Entries past the given codes keep what a default SelectionList holds, so only the two counts
// mark where the list ends.
SelectionList listOf(std::vector<std::uint8_t> codes) {
    SelectionList list;
    std::copy(codes.begin(), codes.end(), list.entries.begin());
    list.selectedCount = static_cast<std::uint16_t>(codes.size());
    list.length = static_cast<std::uint16_t>(codes.size());
    return list;
}

RandomState seeded(std::uint32_t seed) {
    RandomState random;
    seedRandom(random, seed);
    return random;
}

struct GroupCase {
    std::string name;
    std::uint16_t wdLen;
    SelectionList list;
    std::string send;     // SendText up to sendLength
    std::string display;  // DisplayText
};

TEST(MakeGroup, FillsSendAndDisplayText) {
    const std::string many(800, 'K');
    std::string paras;
    for (int i = 0; i < 800; ++i) paras += " Para ";
    SelectionList empty = listOf({});
    // Code 10 is K. Code 51 is sent as '#' but shown as " Para ", so 800 signals take 800
    // characters to send and 4800 to show. WdLen 1000 and 65535 both stop at 800.
    const std::vector<GroupCase> cases = {
        {"WdLen 0 is a lone space", 0, SelectionList{}, " ", ""},
        {"five of the single K", 5, listOf({10}), "KKKKK ", "KKKKK"},
        {"empty selection is a lone space", 4, empty, " ", ""},
        {"WdLen beyond the text is bounded to 800", 65535, listOf({10}), many + " ", many},
        {"800 signals are all shown", 1000, listOf({51}), std::string(800, '#') + " ", paras},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        RandomState random = seeded(7);
        CurrentText text;
        // Text already in the buffer proves that makeGroup replaces the display text instead of
        // adding to it.
        text.appendDisplay("left over");
        makeGroup(text, c.wdLen, c.list, random);
        EXPECT_EQ(sent(text), c.send);
        EXPECT_EQ(text.SendText[text.sendLength], 0);
        EXPECT_EQ(text.display(), c.display);
        EXPECT_EQ(text.DisplayText[text.displayLength], '\0');
    }
}

TEST(MakeGroup, EachCharacterIsTheEntryAtTheNextDrawCopiesIncluded) {
    const SelectionList list = listOf({10, 12, 17, 17, 17});  // K M and three copies of R
    RandomState random = seeded(12345);
    RandomState expected = random;
    CurrentText text;
    makeGroup(text, 200, list, random);

    std::string send;
    for (int i = 0; i < 200; ++i) send += CODE_ALPHABET[list.entries[nextRandom(expected) % 5]];
    EXPECT_EQ(sent(text), send + " ");
    EXPECT_EQ(text.display(), send);
    // Equal states mean that 200 characters took exactly 200 draws; one draw more would change the
    // texts that come after.
    EXPECT_EQ(random.state, expected.state);
    // The three copies make R come up about three times in five.
    const auto rs = std::count(send.begin(), send.end(), 'R');
    // Three in five of 200 draws is 120, so the bounds leave 30 on either side.
    EXPECT_GT(rs, 90);
    EXPECT_LT(rs, 150);
}

TEST(MakeGroup, SignalShowsByItsDisplayTextBesideALetter) {
    // A seed whose first draw is even and second odd, so a list of AR, K gives AR then K.
    std::uint32_t seed = 0;
    // Seed 0 already fits: its first two draws are 38 and 7719, which leave remainders 0 and 1 for
    // the two-entry list.
    for (;; ++seed) {
        RandomState probe = seeded(seed);
        const auto first = nextRandom(probe);
        const auto second = nextRandom(probe);
        if (first % 2 == 0 && second % 2 == 1) break;
    }
    RandomState random = seeded(seed);
    CurrentText text;
    makeGroup(text, 2, listOf({52, 10}), random);
    EXPECT_EQ(sent(text), "+K ");
    // The signal brings its own spaces, " AR ", and K follows directly; in the sent text it is the
    // single character '+'.
    EXPECT_EQ(text.display(), " AR K");
}

struct GridCase {
    std::string name;
    char lonMin, lonMax, latMin, latMax;
    std::set<char> firsts, seconds;  // every letter that must come up, and nothing else
};

TEST(MakeGridSquare, StaysInsideTheBoundsInEitherOrder) {
    const std::vector<GridCase> cases = {
        {"built-in bounds", 'C', 'D', 'M', 'N', {'C', 'D'}, {'M', 'N'}},
        {"ranges of one", 'E', 'E', 'K', 'K', {'E'}, {'K'}},
        {"inverted bounds span the two letters", 'D', 'C', 'N', 'L', {'C', 'D'}, {'L', 'M', 'N'}},
        {"whole field A..R",
         'A',
         'R',
         'R',
         'A',
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R'},
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q',
          'R'}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GridBounds bounds{c.lonMin, c.lonMax, c.latMin, c.latMax};
        RandomState random = seeded(99);
        std::set<char> firsts, seconds, subsquares;
        // The random state runs on through all 2000 squares while each square gets a new
        // CurrentText, so the draws vary but no text is left over.
        for (int i = 0; i < 2000; ++i) {
            CurrentText text;
            makeGridSquare(text, bounds, random);
            const std::string s = sent(text);
            ASSERT_EQ(s.size(), 7u);
            ASSERT_EQ(s[6], ' ');
            ASSERT_EQ(text.display(), s.substr(0, 6));
            firsts.insert(s[0]);
            seconds.insert(s[1]);
            ASSERT_TRUE(s[2] >= '0' && s[2] <= '9') << s;
            ASSERT_TRUE(s[3] >= '0' && s[3] <= '9') << s;
            subsquares.insert(s[4]);
            subsquares.insert(s[5]);
        }
        EXPECT_EQ(firsts, c.firsts);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(*subsquares.begin(), 'A');
        EXPECT_EQ(*subsquares.rbegin(), 'X');  // never beyond X
        // With A lowest and X highest, 24 distinct characters can only be the whole range.
        EXPECT_EQ(subsquares.size(), 24u);
    }
}

TEST(MakeGridSquare, DrawsTheSixCharactersInOrder) {
    const GridBounds bounds;  // C..D, M..N
    RandomState random = seeded(4242);
    RandomState expected = random;
    CurrentText text;
    makeGridSquare(text, bounds, random);
    std::string square;
    // Each draw has a statement of its own, which fixes the order: longitude letter, latitude
    // letter, two digits, two subsquare letters.
    square += static_cast<char>('C' + nextRandom(expected) % 2);
    square += static_cast<char>('M' + nextRandom(expected) % 2);
    square += static_cast<char>('0' + nextRandom(expected) % 10);
    square += static_cast<char>('0' + nextRandom(expected) % 10);
    square += static_cast<char>('A' + nextRandom(expected) % 24);
    square += static_cast<char>('A' + nextRandom(expected) % 24);
    EXPECT_EQ(sent(text), square + " ");
    EXPECT_EQ(random.state, expected.state);
}

}  // namespace
}  // namespace tavik

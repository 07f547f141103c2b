// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavik {
namespace {

// Checks the INI text layer: looking a value up, reading an integer out of one, and changing one
// key while the rest of the text keeps its bytes. The read and write parts are driven by tables,
// where a row becomes one named test that parses its text, does a single lookup or change and
// compares the result. Rows share no state, so a new case needs just a new row.
struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// GoogleTest finds this overload through the namespace of ReadCase and prints the row name instead
// of the raw bytes of the struct.
void PrintTo(const ReadCase& row, std::ostream* os) {
    *os << row.name;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    // Comparing the whole optional keeps a missing key (std::nullopt) apart from a key with an
    // empty value.
    EXPECT_EQ(profileString(parseProfileText(c.text), c.section, c.key), c.expected);
}

// A semicolon starts a comment after a blank, so `12 ; twelve` gives `12` while `a;b` stays whole.
// The first of two equal names wins, for sections too. The names become test names, so they must
// be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"SectionAndKeyIgnoreCase", "[sEcTiOn]\nKEY=v\n", "Section", "key", "v"},
        ReadCase{"BlanksAroundNamesAndValue", "[ S ]\n  k \t=  v w  \n", "S", "k", "v w"},
        ReadCase{"CarriageReturnIsNotPartOfTheValue", "[S]\r\nk=v\r\n", "S", "k", "v"},
        ReadCase{"EnclosingQuotesRemoved", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        ReadCase{"TrailingCommentLeftOff", "[S]\nk=12 ; twelve\n", "S", "k", "12"},
        ReadCase{"SemicolonInsideAValueKept", "[S]\nk=a;b\n", "S", "k", "a;b"},
        ReadCase{"FirstOfTwoKeysCounts", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        ReadCase{"OnlyTheFirstSectionOfANameCounts", "[S]\na=1\n[S]\nk=2\n", "S", "k",
                 std::nullopt},
        ReadCase{"KeyOfAnotherSectionNotSeen", "[T]\nk=1\n[S]\n", "S", "k", std::nullopt},
        ReadCase{"KeysBeforeAnySectionNotSeen", "k=1\n[S]\n", "S", "k", std::nullopt},
        ReadCase{"CommentedKeyNotSeen", "[S]\n;k=1\n", "S", "k", std::nullopt},
        ReadCase{"LastLineWithoutLineBreak", "[S]\nk=5", "S", "k", "5"},
        ReadCase{"MissingSection", "", "S", "k", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileInt, ReadsLeadingDigitsWithSignModulo32Bits) {
    EXPECT_EQ(parseProfileInt("42"), 42u);
    // The blank is skipped and the x ends the number; -3 modulo 2^32 is 4294967293, which is
    // 0xFFFFFFFD.
    EXPECT_EQ(parseProfileInt(" -3x"), 0xFFFFFFFDu);
    EXPECT_EQ(parseProfileInt("4294967297"), 1u);
    // Text without leading digits gives 0, so a caller cannot tell it from a stored 0.
    EXPECT_EQ(parseProfileInt("x42"), 0u);
    EXPECT_EQ(parseProfileInt("-"), 0u);
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const WriteCase& row, std::ostream* os) {
    *os << row.name;
}

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKey) {
    const WriteCase& c = GetParam();
    ProfileText profile = parseProfileText(c.before);
    setProfileString(profile, c.section, c.key, c.value);
    EXPECT_EQ(profileTextString(profile), c.after);
}

// A new key goes behind the last entry of its section, ahead of the blank line and comment that
// lead to the next one. Added lines take over the CRLF of the text. A value is cut at its line
// break, so `v\nx=1` cannot bring in a second key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"ValueReplacedInPlace", "[S]\n Key = old ; note\nx=1\n", "s", "KEY", "new",
                  "[S]\n Key = new ; note\nx=1\n"},
        WriteCase{"EmptyValueBeforeAComment", "[S]\nk= ; note\n", "S", "k", "1",
                  "[S]\nk= 1 ; note\n"},
        WriteCase{"QuotedValueReplaced", "[S]\nk=\"old\"\n", "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"CrlfKept", "[S]\r\nk=1\r\n", "S", "k", "2", "[S]\r\nk=2\r\n"},
        WriteCase{"MissingKeyAfterTheLastEntry", "[S]\na=1\n\n; next\n[T]\n", "S", "k", "v",
                  "[S]\na=1\nk=v\n\n; next\n[T]\n"},
        WriteCase{"MissingKeyInEmptySection", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        WriteCase{"MissingKeyWithCrlf", "[S]\r\na=1\r\n", "S", "k", "v", "[S]\r\na=1\r\nk=v\r\n"},
        WriteCase{"MissingSectionAppended", "[T]\nx=1\n", "S", "k", "v", "[T]\nx=1\n\n[S]\nk=v\n"},
        WriteCase{"NoLineBreakAtTheEnd", "[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v\n"},
        WriteCase{"NoLineBreakAtTheEndWithCrlf", "[S]\r\na=1", "S", "k", "v",
                  "[S]\r\na=1\r\nk=v\r\n"},
        WriteCase{"NewFile", "", "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"LineBreakInValueEndsIt", "", "S", "k", "v\nx=1", "[S]\nk=v\n"},
        WriteCase{"ByteOrderMarkAndOtherBytesKept", "\xEF\xBB\xBF; c\n[S]\nk=1\n", "S", "k", "2",
                  "\xEF\xBB\xBF; c\n[S]\nk=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "synth/code_table.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> entriesOf(const SelectionList& list) {
    return {list.entries.begin(), list.entries.begin() + list.length};
}

std::vector<std::uint8_t> codes(std::initializer_list<int> indices) {
    std::vector<std::uint8_t> v;
    for (int i : indices) v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

SettingsRecord unusualSettings() {
    SettingsRecord s;
    s.OpMode = 3;
    s.TxtMode = 2;
    s.Wpm = 27;
    s.Freq = 1000;
    s.WdLen = 5;
    s.Farns = 0;
    s.Voice = 0;
    s.LonMin = 'A';
    s.LonMax = 'R';
    s.LatMin = 'B';
    s.LatMax = 'Q';
    s.EmphLast = 0;
    s.LrnNum = 17;
    s.TimeLimit = 20;
    return s;
}

SelectionList selectionOf(std::initializer_list<int> indices) {
    std::array<bool, kCodeCount> flags{};
    for (int i : indices) flags[i] = true;
    SelectionList list;
    loadSelection(list, flags);
    return list;
}

// A fresh folder for each test.
class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing::newScratchFolder("tavik-config");
        path_ = (dir_ / "tavik.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ConfigFileTest, MissingFileChangesNothing) {
    SettingsRecord settings = unusualSettings();
    SelectionList list = selectionOf({4, 56});
    loadConfigFile(settings, list, path_);
    EXPECT_EQ(settings, unusualSettings());
    EXPECT_EQ(entriesOf(list), codes({4, 56}));
}

TEST(ConfigText, EmptySettingsSectionGivesTheBuiltInSettingsAndKeepsTheSelection) {
    SettingsRecord settings = unusualSettings();
    SelectionList list;
    loadConfigText(settings, list, "[Settings]\n[Codes]\n");
    EXPECT_EQ(settings, SettingsRecord{});
    EXPECT_EQ(list.selectedCount, 36);
    EXPECT_EQ(entriesOf(list), entriesOf(SelectionList{}));
}

struct ValueCase {
    const char* name;
    const char* line;  // under [Settings]
    std::function<long long(const SettingsRecord&)> field;
    long long expected;
};

void PrintTo(const ValueCase& row, std::ostream* os) {
    *os << row.name;
}

class SettingsValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SettingsValue, LoadsAsExpected) {
    const ValueCase& c = GetParam();
    SettingsRecord settings;
    SelectionList list;
    loadConfigText(settings, list, std::string("[Settings]\n") + c.line + "\n");
    EXPECT_EQ(c.field(settings), c.expected) << c.line;
}

const auto lonMin = [](const SettingsRecord& s) -> long long { return s.LonMin; };
const auto lonMax = [](const SettingsRecord& s) -> long long { return s.LonMax; };
const auto latMin = [](const SettingsRecord& s) -> long long { return s.LatMin; };
const auto latMax = [](const SettingsRecord& s) -> long long { return s.LatMax; };
const auto wpm = [](const SettingsRecord& s) -> long long { return s.Wpm; };
const auto lrnNum = [](const SettingsRecord& s) -> long long { return s.LrnNum; };
const auto freq = [](const SettingsRecord& s) -> long long { return s.Freq; };
const auto opMode = [](const SettingsRecord& s) -> long long { return s.OpMode; };
const auto farns = [](const SettingsRecord& s) -> long long { return s.Farns; };
const auto timeLimit = [](const SettingsRecord& s) -> long long { return s.TimeLimit; };
const auto wdLen = [](const SettingsRecord& s) -> long long { return s.WdLen; };

INSTANTIATE_TEST_SUITE_P(
    GridLetters, SettingsValue,
    ::testing::Values(ValueCase{"LowerCaseIsRefused", "LonMin=c", lonMin, 'C'},
                      ValueCase{"LetterAfterRIsRefused", "LonMax=S", lonMax, 'D'},
                      ValueCase{"OnlyTheFirstCharacterCounts", "LatMin=AB", latMin, 'A'},
                      ValueCase{"EmptyIsRefused", "LatMax=", latMax, 'N'},
                      ValueCase{"DigitIsRefused", "LonMin=7", lonMin, 'C'},
                      ValueCase{"HighByteIsRefused", "LatMin=\xC4", latMin, 'M'},
                      ValueCase{"RIsTheLastLetter", "LonMax=R", lonMax, 'R'},
                      ValueCase{"KeyCaseDoesNotMatter", "latmax=P", latMax, 'P'}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Numbers, SettingsValue,
    ::testing::Values(ValueCase{"LrnNumZeroBecomesTwo", "LrnNum=0", lrnNum, 2},
                      ValueCase{"LrnNumFiftyBecomesFortyThree", "LrnNum=50", lrnNum, 43},
                      ValueCase{"NegativeLrnNumIsHugeUnsigned", "LrnNum=-1", lrnNum, 43},
                      ValueCase{"WpmZeroBecomesFive", "Wpm=0", wpm, 5},
                      ValueCase{"WpmThreeBecomesFive", "Wpm=3", wpm, 5},
                      ValueCase{"WpmAboveFortyBecomesForty", "Wpm=41", wpm, 40},
                      ValueCase{"WpmInRangeIsKept", "Wpm=27", wpm, 27},
                      ValueCase{"WpmWrappingToZeroBecomesFive", "Wpm=65536", wpm, 5},
                      ValueCase{"LeadingDigitsCount", "Freq=800Hz", freq, 800},
                      ValueCase{"BlanksAroundAreIgnored", "Freq =  1000  ", freq, 1000},
                      ValueCase{"PlusSign", "Freq=+500", freq, 500},
                      ValueCase{"GarbageReadsAsZero", "Freq=loud", freq, 0},
                      ValueCase{"EmptyValueTakesTheDefault", "Freq=", freq, 600},
                      ValueCase{"SixteenBitFieldKeepsLowBits", "OpMode=65537", opMode, 1},
                      ValueCase{"EightBitFieldKeepsLowBits", "TimeLimit=300", timeLimit, 44},
                      ValueCase{"SignedFieldKeepsTheSign", "Farns=-1", farns, -1},
                      ValueCase{"OutOfRangeWdLenIsStoredAsRead", "WdLen=9", wdLen, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigText, CodesSectionReplacesTheSelectionWithoutEmphasisCopies) {
    SettingsRecord settings;
    SelectionList list;
    loadConfigText(settings, list, "[Settings]\nEmphLast=1\n[Codes]\nCode_M=1\nCode_K=1\n");
    EXPECT_EQ(entriesOf(list), codes({10, 12}));
    EXPECT_EQ(list.selectedCount, 2);
}

TEST(ConfigText, AllZeroCodesKeepTheSelection) {
    std::string text = "[Codes]\n";
    for (char c = 'A'; c <= 'Z'; ++c) text += std::string("Code_") + c + "=0\n";
    SettingsRecord settings;
    SelectionList list = selectionOf({3, 40});
    loadConfigText(settings, list, text);
    EXPECT_EQ(entriesOf(list), codes({3, 40}));
}

TEST(ConfigText, ErrorSignComesOnlyFromTheFileAndIsSavedAgain) {
    SettingsRecord settings;
    SelectionList list;
    loadConfigText(settings, list, "[Codes]\nCode_ERR=1\n");
    EXPECT_EQ(entriesOf(list), codes({kErrorCodeIndex}));
    const std::string saved = saveConfigText(settings, list, "");
    EXPECT_NE(saved.find("Code_ERR=1\n"), std::string::npos);
    EXPECT_NE(saved.find("Code_A=0\n"), std::string::npos);
}

TEST(ConfigText, AnyNonZeroValuePicksTheCharacterAndSavesAsOne) {
    SettingsRecord settings;
    SelectionList list;
    const std::string file = "[Codes]\nCode_X=7\n";
    loadConfigText(settings, list, file);
    EXPECT_EQ(entriesOf(list), codes({23}));
    const std::string saved = saveConfigText(settings, list, file);
    EXPECT_NE(saved.find("Code_X=1\n"), std::string::npos);
    EXPECT_EQ(saved.find("Code_X=7"), std::string::npos);
}

TEST(ConfigText, EmphasisCopiesAreSavedAsOneFlag) {
    SelectionList list;
    std::array<bool, kCheckBoxCount> checked{};
    checked[10] = checked[12] = checked[17] = true;  // K M R
    setSelection(list, checked, true, true, 3);
    ASSERT_EQ(list.length, 4);
    SettingsRecord settings;
    SelectionList loaded;
    loadConfigText(settings, loaded, saveConfigText(settings, list, ""));
    EXPECT_EQ(entriesOf(loaded), codes({10, 12, 17}));
}

TEST(ConfigText, NewFileHoldsEveryKeyInTableOrder) {
    std::string expected =
        "[Settings]\nOpMode=3\nTxtMode=2\nWpm=27\nFreq=1000\nWdLen=5\nFarns=0\nVoice=0\n"
        "LonMin=A\nLonMax=R\nLatMin=B\nLatMax=Q\nEmphLast=0\nLrnNum=17\nTimeLimit=20\n\n"
        "[Codes]\n";
    const std::vector<std::string> symbolKeys = {
        "DOT",  "COMA", "QUES", "EX",     "DASH", "BT", "DLR", "APOS", "QUOT", "COLN", "SCOL",
        "SLSH", "UNDR", "AT",   "RPAREN", "PARA", "AR", "KN",  "SK",   "AS",   "ERR"};
    for (int i = 0; i < kCodeCount; ++i) {
        const std::string name = i < 36 ? std::string(1, CODE_ALPHABET[i]) : symbolKeys[i - 36];
        expected += "Code_" + name + (i == 0 || i == 51 ? "=1\n" : "=0\n");
    }
    EXPECT_EQ(saveConfigText(unusualSettings(), selectionOf({0, 51}), ""), expected);
}

TEST_F(ConfigFileTest, SaveThenLoadGivesTheSameSettingsAndSelection) {
    const SettingsRecord settings = unusualSettings();
    const SelectionList list = selectionOf({0, 9, 35, 36, 51, 52, 56});
    ASSERT_TRUE(saveConfigFile(settings, list, path_));
    SettingsRecord loaded;
    SelectionList loadedList;
    loadConfigFile(loaded, loadedList, path_);
    EXPECT_EQ(loaded, settings);
    EXPECT_EQ(entriesOf(loadedList), entriesOf(list));
}

TEST_F(ConfigFileTest, SaveKeepsEveryOtherLineOfAHandWrittenFile) {
    write(
        "; written by hand\n"
        "\n"
        "[settings]\n"
        "wpm = 20 ; my speed\n"
        "Extra=keep me\n"
        "a line without an equals sign\n"
        "FREQ=800\n"
        "\n"
        "; the letters\n"
        "[CODES]\n"
        "code_k=1\n"
        "Code_M=1\n"
        "[Other]\n"
        "OpMode=9\n"
        "; the end\n");
    SettingsRecord settings;
    SelectionList list;
    loadConfigFile(settings, list, path_);
    ASSERT_EQ(settings.Wpm, 20);
    ASSERT_EQ(settings.Freq, 800);
    settings.Wpm = 13;
    settings.Freq = 600;
    ASSERT_TRUE(saveConfigFile(settings, list, path_));

    const std::string text = read();
    const std::string settingsPart =
        "; written by hand\n"
        "\n"
        "[settings]\n"
        "wpm = 13 ; my speed\n"
        "Extra=keep me\n"
        "a line without an equals sign\n"
        "FREQ=600\n"
        "OpMode=0\nTxtMode=1\nWdLen=4\nFarns=1\nVoice=1\nLonMin=C\nLonMax=D\nLatMin=M\n"
        "LatMax=N\nEmphLast=1\nLrnNum=2\nTimeLimit=0\n"
        "\n"
        "; the letters\n"
        "[CODES]\n"
        "code_k=1\n"
        "Code_M=1\n"
        "Code_A=0\n";
    EXPECT_EQ(text.substr(0, settingsPart.size()), settingsPart);
    EXPECT_TRUE(text.ends_with("Code_ERR=0\n[Other]\nOpMode=9\n; the end\n")) << text;
    EXPECT_EQ(text.find("Code_K="), std::string::npos);  // written into code_k in place
    EXPECT_NE(text.find("Code_SLSH=0\n"), std::string::npos);
}

// Saving what a save wrote, with the settings it loads as, gives back the same bytes: writing a
// value in place never adds blanks, keys or sections that a further save would change again.
TEST(ConfigText, ASecondSaveOfTheSavedTextChangesNothing) {
    for (const char* text : {
             "",
             "[Settings]\nWpm= ; a comment right after the '='\nFreq=\t;\n",
             "[Settings]\r\nWpm=\"20\"\r\nLonMin='Q'\r\n[Codes]\r\nCode_A=1",
             "[Settings]\nWpm=20 ;a;b ; c\nLonMin= x ; not a letter\n[Settings]\nWpm=9\n",
             "[Codes\nCode_B=1\n[ codes ]\ncode_b = 1 ; kept\nCODE_B=0\n",
             "Wpm=12\n[]\n=5\n[Settings] trailing\n  Wpm  =  25  \n\n; end\n",
             "[Other]\nx=1\n[Settings]=[Codes]\n",
         }) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        SettingsRecord settings;
        SelectionList list;
        loadConfigText(settings, list, text);
        const std::string saved = saveConfigText(settings, list, text);
        SettingsRecord again;
        SelectionList againList;
        loadConfigText(again, againList, saved);
        EXPECT_EQ(again, settings);
        EXPECT_EQ(saveConfigText(again, againList, saved), saved);
    }
}

TEST_F(ConfigFileTest, SaveIntoAMissingFolderFails) {
    EXPECT_FALSE(
        saveConfigFile(SettingsRecord{}, SelectionList{}, (dir_ / "no" / "tavik.ini").string()));
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "[Settings]\nWpm=20\n";
    write(old);
    // Files may not grow past 16 bytes while the save runs.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = saveConfigFile(SettingsRecord{}, SelectionList{}, path_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(read(), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ConfigFileTest, SaveThroughASymbolicLinkKeepsTheLink) {
    const fs::path real = dir_ / "real.ini";
    std::ofstream(real) << "[Settings]\n";
    fs::create_symlink(real, path_);
    ASSERT_TRUE(saveConfigFile(unusualSettings(), SelectionList{}, path_));
    EXPECT_TRUE(fs::is_symlink(path_));
    SettingsRecord loaded;
    SelectionList list;
    loadConfigFile(loaded, list, real.string());
    EXPECT_EQ(loaded, unusualSettings());
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages tell what the programs do now: every option that `tavik-cli --help` and
// `tavik --help` print, every mode and drill of the command line and of the Mode dialog, and
// every key of tavik.ini that --help lists. The options are read from the built programs when
// the test runs, so an option added later fails here until its page describes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/dialog_template.h"
#include "dialogs/mode_dialog.h"
#include "support/files.h"

namespace tavik::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text a roff line shows: escapes undone, and a font macro's arguments joined as it joins
// them (.BR and its kin alternate fonts without a blank between their arguments).
std::string shownText(const std::string& line) {
    std::string text = line;
    std::string macro;
    if (!text.empty() && text[0] == '.') {
        const std::size_t end = text.find(' ');
        macro = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        text = end == std::string::npos ? "" : text.substr(end + 1);
        std::vector<std::string> args;
        std::string arg;
        bool quoted = false;
        for (const char c : text + ' ') {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                if (!arg.empty()) args.push_back(arg);
                arg.clear();
            } else {
                arg += c;
            }
        }
        const bool alternating = macro.size() == 2 && macro != "TP" && macro != "PP" &&
                                 macro != "SH" && macro != "SS" && macro != "TH";
        text.clear();
        for (const std::string& a : args) text += (text.empty() || alternating ? "" : " ") + a;
    }
    static const std::vector<std::pair<std::regex, std::string>> escapes = {
        {std::regex(R"(\\f[BIRP])"), ""},
        {std::regex(R"(\\-)"), "-"},
        {std::regex(R"(\\\(dq)"), "\""},
        {std::regex(R"(\\e)"), "\\"},
    };
    for (const auto& [pattern, replacement] : escapes) {
        text = std::regex_replace(text, pattern, replacement);
    }
    return text;
}

// One .TP entry of a manual page: its tag, the paragraph below it and its section (.SH).
struct Entry {
    std::string tag;
    std::string body;
    std::string section;
};

// A manual page as its entries and its whole text.
struct ManualPage {
    std::vector<Entry> entries;
    std::string text;
};

ManualPage readManualPage(const std::string& name) {
    const char* source = std::getenv("TAVIK_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/data/man/" + name);
    std::stringstream roff;
    roff << file.rdbuf();
    ManualPage page;
    bool tagNext = false;
    bool inEntry = false;
    std::string section;
    for (const std::string& line : linesOf(roff.str())) {
        const std::string shown = shownText(line);
        if (line.rfind(".SH", 0) == 0) section = shown;
        const bool paragraph =
            line.rfind(".PP", 0) == 0 || line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0;
        if (line.rfind(".TP", 0) == 0) {
            tagNext = true;
            continue;
        }
        if (tagNext) {
            page.entries.push_back({shown, "", section});
            tagNext = false;
            inEntry = true;
        } else if (paragraph) {
            inEntry = false;
        } else if (inEntry) {
            page.entries.back().body += " " + shown;
        }
        page.text += shown + "\n";
    }
    return page;
}

// Whether `word` stands in `text` as a word of its own (not as part of a longer option or name).
bool hasWord(const std::string& text, const std::string& word) {
    const auto isWordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !isWordChar(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool after = end >= text.size() || !isWordChar(text[end]);
        if (before && after) return true;
    }
    return false;
}

// The options of a --help text: the first word of each line that begins with blanks and a dash
// ("  -w,--wpm N", "  -h, --help  show ..."), split at the commas.
std::vector<std::string> helpOptions(const std::string& help) {
    std::vector<std::string> options;
    static const std::regex line(R"(^ +(-[-A-Za-z0-9]+(, ?-[-A-Za-z0-9]+)*))");
    for (const std::string& l : linesOf(help)) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        static const std::regex option(R"(-[-A-Za-z0-9]+)");
        const std::string list = m[1];
        for (auto it = std::sregex_iterator(list.begin(), list.end(), option);
             it != std::sregex_iterator(); ++it) {
            options.push_back(it->str());
        }
    }
    return options;
}

// How many entries of the page's OPTIONS name the option in their tag.
int entriesNaming(const ManualPage& page, const std::string& option) {
    int count = 0;
    for (const Entry& e : page.entries) {
        count += e.section == "OPTIONS" && hasWord(e.tag, option) ? 1 : 0;
    }
    return count;
}

// The body of the entry of OPTIONS whose tag names the option.
std::string entryOf(const ManualPage& page, const std::string& option) {
    for (const Entry& e : page.entries) {
        if (e.section == "OPTIONS" && hasWord(e.tag, option)) return e.body;
    }
    return {};
}

class ManualPages : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Without the option parser's notes of which options exclude which ("Excludes:
        // --course"), which stand where a description is read.
        cliHelp_ = new std::string(
            std::regex_replace(commandOutput(std::string(TAVIK_CLI_PATH) + " --help"),
                               std::regex(R"( (Excludes|Needs): [^\n]*?(?=\n|$))"), ""));
    }
    static void TearDownTestSuite() { delete cliHelp_; }
    static const std::string& cliHelp() { return *cliHelp_; }

  private:
    static inline std::string* cliHelp_ = nullptr;
};

TEST_F(ManualPages, EveryOptionOfTheCommandLineHasOneEntryInItsPage) {
    const std::vector<std::string> options = helpOptions(cliHelp());
    ASSERT_GT(options.size(), 40u) << cliHelp();
    const ManualPage page = readManualPage("tavik-cli.1");
    for (const std::string& option : options) {
        EXPECT_EQ(entriesNaming(page, option), 1)
            << "tavik-cli.1 should describe " << option << " in one entry of its own";
    }
}

TEST_F(ManualPages, EveryModeAndDrillOfTheCommandLineIsDescribed) {
    const ManualPage page = readManualPage("tavik-cli.1");
    // --mode N:INT in [0 - 4]: each number, and the name the help gives it ("Modes (--mode, by
    // number or name): 0 groups, ...; 1 grids, ..."), is in the entry of --mode.
    std::smatch range;
    ASSERT_TRUE(
        std::regex_search(cliHelp(), range, std::regex(R"(--mode N:INT in \[(\d+) - (\d+)\])")))
        << cliHelp();
    const std::string modes = entryOf(page, "--mode");
    const std::string help = std::regex_replace(cliHelp(), std::regex(R"(\s+)"), " ");
    for (int mode = std::stoi(range[1]); mode <= std::stoi(range[2]); ++mode) {
        const std::string n = std::to_string(mode);
        EXPECT_TRUE(std::regex_search(modes, std::regex("(^|[ ,])" + n + " (\\(|[a-z])")))
            << "the --mode entry of tavik-cli.1 should tell mode " << mode << ": " << modes;
        std::smatch name;
        if (std::regex_search(help, name, std::regex("[:;] " + n + " ([a-z]+), "))) {
            EXPECT_TRUE(hasWord(modes, name[1]))
                << "the --mode entry of tavik-cli.1 should name mode " << mode << " " << name[1];
        }
    }
    // --drill NAME   Letter groups by the history: weak, pairs or icr
    std::smatch drillLine;
    ASSERT_TRUE(
        std::regex_search(cliHelp(), drillLine, std::regex(R"(--drill NAME\s+[^:\n]*: ([^\n]+))")))
        << cliHelp();
    const std::string names =
        std::regex_replace(std::string(drillLine[1]), std::regex(" or "), ", ");
    const std::string drills = entryOf(page, "--drill");
    const std::regex word("[a-z]+");
    int count = 0;
    for (auto it = std::sregex_iterator(names.begin(), names.end(), word);
         it != std::sregex_iterator(); ++it, ++count) {
        EXPECT_TRUE(hasWord(drills, it->str()))
            << "the --drill entry of tavik-cli.1 should tell the drill " << it->str();
    }
    EXPECT_GE(count, 3) << drillLine[0];
}

TEST_F(ManualPages, EveryModeDrillAndBoxOfTheModeDialogHasAnEntryInTavikPage) {
    const ManualPage page = readManualPage("tavik.1");
    int count = 0;
    for (const ControlTemplate& control : modeTemplate().controls) {
        if (control.kind != ControlKind::RadioButton && control.kind != ControlKind::CheckBox) {
            continue;
        }
        // "Speed Ladder (checked copy)": the name, without what the caption adds to it.
        std::string name(control.text);
        name = name.substr(0, name.find(" ("));
        ++count;
        bool found = false;
        for (const Entry& e : page.entries) found = found || e.tag == name;
        EXPECT_TRUE(found) << "tavik.1 should have an entry \"" << name << "\"";
    }
    EXPECT_GE(count, 8);
}

TEST_F(ManualPages, EverySettingsKeyOfTheHelpIsInBothPages) {
    // The keys follow "The keys, with what is offered:" as "Name values;" under [Section].
    // The help wraps its lines wherever the words fall.
    std::smatch head;
    std::smatch tail;
    ASSERT_TRUE(std::regex_search(cliHelp(), head,
                                  std::regex(R"(The keys,\s+with\s+what\s+is\s+offered:)")))
        << cliHelp();
    const std::string after = head.suffix();
    ASSERT_TRUE(std::regex_search(after, tail, std::regex(R"(The\s+short\s+forms)"))) << after;
    std::string list = after.substr(0, static_cast<std::size_t>(tail.position(0)));
    list = std::regex_replace(list, std::regex(R"(\[[A-Za-z]+\])"), ";");
    std::set<std::string> keys;
    const std::regex key(R"((^|;)\s*([A-Z][A-Za-z]+) )");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), key);
         it != std::sregex_iterator(); ++it) {
        keys.insert((*it)[2]);
    }
    EXPECT_GE(keys.size(), 20u) << list;
    for (const char* name : {"tavik.1", "tavik-cli.1"}) {
        const ManualPage page = readManualPage(name);
        for (const std::string& key : keys) {
            EXPECT_TRUE(hasWord(page.text, key)) << name << " should name the setting " << key;
        }
    }
}

#ifdef TAVIK_PATH
TEST_F(ManualPages, EveryOptionOfTheDesktopProgramHasAnEntryInItsPage) {
    const std::string help = commandOutput(
        "QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY= " + std::string(TAVIK_PATH) + " --help");
    const std::vector<std::string> options = helpOptions(help);
    ASSERT_GE(options.size(), 2u) << help;
    const ManualPage page = readManualPage("tavik.1");
    for (const std::string& option : options) {
        EXPECT_EQ(entriesNaming(page, option), 1)
            << "tavik.1 should describe " << option << " in one entry of its own";
    }
}
#endif

// What the pages point the reader to is installed: the examples and the learner's
// documentation that debian/tavik-data.docs ships.
TEST_F(ManualPages, TheDocumentsThePagesNameAreShipped) {
    const char* source = std::getenv("TAVIK_SOURCE_DIR");
    std::ifstream docs(std::string(source ? source : ".") + "/debian/tavik-data.docs");
    std::stringstream shipped;
    shipped << docs.rdbuf();
    for (const char* name : {"tavik.1", "tavik-cli.1"}) {
        const ManualPage page = readManualPage(name);
        const std::regex document(R"([a-z-]+\.md)");
        for (auto it = std::sregex_iterator(page.text.begin(), page.text.end(), document);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(hasWord(shipped.str(), "docs/" + it->str()) ||
                        hasWord(shipped.str(), it->str()))
                << name << " names " << it->str() << ", which the package does not ship";
        }
    }
}

}  // namespace
}  // namespace tavik::testing

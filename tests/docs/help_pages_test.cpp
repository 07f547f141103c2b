// SPDX-License-Identifier: GPL-3.0-or-later
// The German help page is the English one translated: every section, every table row and every
// literal (an option, a key, a file, a command) of the English page is in the German one too, so
// a section added to one page and forgotten in the other fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace tavik::testing {
namespace {

std::string helpPage(const std::string& name) {
    const char* source = std::getenv("TAVIK_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/data/help/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int count(const std::string& text, const std::regex& pattern) {
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), {}));
}

// What the page writes as code, each with its blanks and line breaks made one blank.
std::set<std::string> literals(const std::string& text) {
    std::set<std::string> found;
    const std::regex code("<code>([^<]*)</code>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code);
         it != std::sregex_iterator(); ++it) {
        found.insert(std::regex_replace(std::string((*it)[1]), std::regex(R"(\s+)"), " "));
    }
    return found;
}

TEST(HelpPages, TheGermanPageHasEverySectionRowAndLiteralOfTheEnglishOne) {
    const std::string english = helpPage("tavik-help.html");
    const std::string german = helpPage("tavik-help.de.html");
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(german.empty());
    struct Part {
        const char* name;
        std::regex pattern;
    };
    for (const Part& part :
         {Part{"sections", std::regex("<h2[ >]")}, Part{"table rows", std::regex("<tr>")},
          Part{"defined terms", std::regex("<dt>")},
          Part{"anchors", std::regex(R"(id="[^"]+")")}}) {
        EXPECT_EQ(count(german, part.pattern), count(english, part.pattern)) << part.name;
    }
    const std::set<std::string> germanLiterals = literals(german);
    for (const std::string& literal : literals(english)) {
        EXPECT_TRUE(germanLiterals.count(literal) == 1)
            << "the German help page lacks <code>" << literal << "</code>";
    }
}

}  // namespace
}  // namespace tavik::testing

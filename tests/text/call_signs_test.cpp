// SPDX-License-Identifier: GPL-3.0-or-later
// Random call signs: every one has the shape of its area (a prefix, the digit, one to three
// letters), the areas are drawn by their weight, and the program's seed decides the calls.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "text/call_signs.h"

namespace tavik::testing {
namespace {

std::string callOf(const CurrentText& text) {
    return std::string(text.display());
}

// The area whose prefix and suffix the call fits; null when none does.
const CallArea* areaOf(const std::string& call) {
    for (const CallArea& area : callAreas()) {
        for (const char* prefix : area.prefixes) {
            std::string rest = call;
            const std::string p = prefix;
            if (rest.compare(0, p.size(), p) != 0) continue;
            rest.erase(0, p.size());
            if (!std::isdigit(static_cast<unsigned char>(p.back()))) {
                if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) continue;
                rest.erase(0, 1);
            }
            const int minSuffix =
                area.minSuffix < 2 && call.size() - rest.size() == 2 ? 2 : area.minSuffix;
            const auto letters = static_cast<int>(rest.size());
            bool allLetters = true;
            for (char c : rest) allLetters = allLetters && c >= 'A' && c <= 'Z';
            if (allLetters && letters >= minSuffix && letters <= area.maxSuffix) return &area;
        }
    }
    return nullptr;
}

TEST(CallSigns, EachCallHasTheShapeOfItsAreaAndEndsInTheTextsSpace) {
    RandomState random;
    seedRandom(random, 3);
    std::map<const CallArea*, int> drawn;
    for (int i = 0; i < 2000; ++i) {
        CurrentText text;
        makeCallSign(text, random);
        const std::string call = callOf(text);
        SCOPED_TRACE(call);
        ASSERT_EQ(text.sendLength, call.size() + 1);
        EXPECT_EQ(std::string(text.SendText.begin(), text.SendText.begin() + call.size()), call);
        EXPECT_EQ(text.SendText[call.size()], ' ');
        const CallArea* area = areaOf(call);
        ASSERT_NE(area, nullptr) << "a call of no area's shape";
        ++drawn[area];
    }
    // The heaviest area (the United States) is heard most.
    const CallArea* heaviest = &callAreas()[0];
    for (const CallArea& area : callAreas()) {
        if (area.weight > heaviest->weight) heaviest = &area;
    }
    for (const auto& [area, count] : drawn) EXPECT_LE(count, drawn[heaviest]);
}

TEST(CallSigns, TheSeedDecidesTheCalls) {
    RandomState a, b, c;
    seedRandom(a, 11);
    seedRandom(b, 11);
    seedRandom(c, 12);
    std::string fromA, fromB, fromC;
    for (int i = 0; i < 20; ++i) {
        CurrentText t;
        makeCallSign(t, a);
        fromA += callOf(t) + ' ';
        makeCallSign(t, b);
        fromB += callOf(t) + ' ';
        makeCallSign(t, c);
        fromC += callOf(t) + ' ';
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
}

}  // namespace
}  // namespace tavik::testing

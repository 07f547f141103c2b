// SPDX-License-Identifier: GPL-3.0-or-later
// The copy checker on arbitrary sent texts and copies: the input's first byte chooses whether
// sound ends and key times are given and whether the copy is typed along key by key; the bytes
// up to the first NUL are the sent texts (one a line), the rest the copy. Every sent character
// is scored once, every copied character is accounted for once, and the same input gives the
// same marks.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "synth/code_table.h"
#include "text/copy_check.h"

namespace {

using namespace tavik;

// Copied tokens that are no blanks: each is paired (correct, substituted, or a star for a
// missed character) or extra.
int copiedCharacters(const std::string& copy) {
    int count = 0;
    for (const CopyToken& t : normaliseCopy(copy)) count += t.ch != ' ';
    return count;
}

void requireAddsUp(const std::vector<SentText>& sent, const std::string& copy,
                   const CopyResult& r) {
    int sentCharacters = 0;
    for (const SentText& text : sent) {
        for (char c : text.text) {
            const auto u = static_cast<unsigned char>(c);
            const auto folded = static_cast<unsigned char>((u >= 'a' && u <= 'z') ? u - 32 : u);
            sentCharacters +=
                folded > 32 && folded <= kLastTableChar && codeIndexOf(folded) != kNoCodeIndex;
        }
    }
    fuzz::require(r.texts.size() == sent.size());
    fuzz::require(r.sentCharacters == sentCharacters);
    fuzz::require(r.correct + r.substituted + r.missed == r.sentCharacters);
    int stars = 0;
    int correct = 0;
    int substituted = 0;
    int missed = 0;
    int extra = 0;
    for (const TextResult& text : r.texts) {
        fuzz::require(text.marks.size() == text.sent.size());
        fuzz::require(text.characters.size() ==
                      static_cast<std::size_t>(text.correct + text.substituted + text.missed));
        fuzz::require(text.copyBegin <= text.copyEnd && text.copyEnd <= copy.size());
        for (const SentMark& mark : text.characters) stars += mark.copied == kMissedMark;
        correct += text.correct;
        substituted += text.substituted;
        missed += text.missed;
        extra += text.extra;
        const Transcript rows = transcriptOf(text);
        fuzz::require(rows.sent.size() == rows.copied.size() &&
                      rows.copied.size() == rows.marks.size());
    }
    fuzz::require(correct == r.correct && substituted == r.substituted && missed == r.missed &&
                  extra == r.extra);
    fuzz::require(r.correct + r.substituted + r.extra + stars == copiedCharacters(copy));
}

bool sameMarks(const CopyResult& a, const CopyResult& b) {
    if (a.texts.size() != b.texts.size() || a.extra != b.extra) return false;
    for (std::size_t t = 0; t < a.texts.size(); ++t) {
        if (a.texts[t].marks != b.texts[t].marks || a.texts[t].copied != b.texts[t].copied ||
            a.texts[t].extra != b.texts[t].extra) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.find('\0');
    const std::string sentBytes = rest.substr(0, split);
    const std::string copyBytes = split == std::string::npos ? "" : rest.substr(split + 1);

    std::vector<SentText> sent;
    std::size_t start = 0;
    double clock = 0;
    while (start <= sentBytes.size()) {
        std::size_t end = sentBytes.find('\n', start);
        if (end == std::string::npos) end = sentBytes.size();
        SentText text{sentBytes.substr(start, end - start) + " ", {}};
        if ((flags & 1) != 0) {
            for (std::size_t p = 0; p < text.text.size(); ++p)
                text.soundEnd.push_back(clock += 0.1);
        }
        sent.push_back(std::move(text));
        start = end + 1;
    }
    TypedCopy copy{copyBytes, {}};
    if ((flags & 1) != 0) {
        // Keys at a pace the flags choose: behind the sound, with it, or ahead of it.
        const double pace = 0.02 + 0.04 * ((flags >> 2) & 7);
        for (std::size_t i = 0; i < copyBytes.size(); ++i) {
            copy.keyTimes.push_back(0.3 + pace * static_cast<double>(i));
        }
    }

    const CopyResult whole = checkCopy(sent, copy);
    requireAddsUp(sent, copy.text, whole);
    fuzz::require(sameMarks(whole, checkCopy(sent, copy)));

    if ((flags & 2) != 0) {
        // Typed along: the copy grows key by key while the texts are sent one after another.
        // Up to 8 to 64 steps, so that a long copy does not cost its length in alignments.
        const std::size_t step = 1 + copyBytes.size() / (8 + 8 * (flags >> 5));
        CopyChecker checker;
        for (std::size_t typed = 0; typed <= copyBytes.size(); typed += step) {
            const std::size_t texts =
                copyBytes.empty()
                    ? sent.size()
                    : std::min(sent.size(), 1 + typed * sent.size() / copyBytes.size());
            const std::vector<SentText> sentSoFar(sent.begin(),
                                                  sent.begin() + static_cast<long>(texts));
            TypedCopy soFar{copyBytes.substr(0, typed), {}};
            if (!copy.keyTimes.empty()) {
                soFar.keyTimes.assign(copy.keyTimes.begin(),
                                      copy.keyTimes.begin() + static_cast<long>(typed));
            }
            checker.update(sentSoFar, soFar, texts > 0 ? texts - 1 : 0);
            fuzz::require(checker.scoredCopyBytes() <= typed);
        }
        const CopyResult along = checker.finish(sent, copy);
        requireAddsUp(sent, copy.text, along);
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain Morse decoder for measuring recordings from outside: it knows nothing of the program
// but the tone's pitch and the dit's length. It takes the tone's envelope (the recording turned
// down by the pitch and averaged over a few milliseconds), decides key-down and key-up with one
// threshold halfway between the levels of the noise and of the tone (from the envelope's own
// distribution, over the whole recording), and reads the lengths of the runs: under two dits a
// dit, else a dah; gaps under two dits inside a character, under five between characters, else
// between words. Its own code table; a pattern it does not know reads as '*'.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::testing {

inline char morseLetter(std::string_view pattern) {
    struct Code {
        char letter;
        const char* pattern;
    };
    static constexpr Code kCodes[] = {
        {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},
        {'F', "..-."},  {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},
        {'K', "-.-"},   {'L', ".-.."},  {'M', "--"},    {'N', "-."},    {'O', "---"},
        {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},   {'S', "..."},   {'T', "-"},
        {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},  {'Y', "-.--"},
        {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
        {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."},
        {'9', "----."},
    };
    for (const Code& c : kCodes) {
        if (pattern == c.pattern) return c.letter;
    }
    return '*';
}

// The text heard in `x` (samples at `rate`), a tone at `pitchHz` with dits of `ditSeconds`.
inline std::string decodeMorse(std::span<const float> x, double rate, double pitchHz,
                               double ditSeconds) {
    // The envelope, averaged over whole periods of the pitch near 5 ms.
    const auto window = static_cast<std::size_t>(
        std::lround(std::max(1.0, std::round(0.005 * pitchHz)) * rate / pitchHz));
    std::vector<double> env;
    env.reserve(x.size());
    double si = 0.0, sq = 0.0;
    std::vector<double> bi(x.size()), bq(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double phase = 2 * std::numbers::pi * pitchHz * static_cast<double>(n) / rate;
        bi[n] = x[n] * std::cos(phase);
        bq[n] = x[n] * std::sin(phase);
        si += bi[n];
        sq += bq[n];
        if (n >= window) {
            si -= bi[n - window];
            sq -= bq[n - window];
        }
        env.push_back(std::sqrt(si * si + sq * sq));
    }
    // The noise's level and the tone's, from the envelope's distribution.
    std::vector<double> sorted = env;
    std::sort(sorted.begin(), sorted.end());
    const double noise = sorted[sorted.size() / 5];
    const double tone = sorted[sorted.size() * 19 / 20];
    const double threshold = (noise + tone) / 2;

    // Runs of key-down and key-up, in dits; runs shorter than a quarter dit are taken as noise
    // and joined to their neighbours.
    const double dit = ditSeconds * rate;
    std::vector<std::pair<bool, double>> runs;
    for (std::size_t n = 0; n < env.size();) {
        const bool down = env[n] > threshold;
        std::size_t m = n;
        while (m < env.size() && (env[m] > threshold) == down) ++m;
        const double length = static_cast<double>(m - n) / dit;
        if (!runs.empty() && (length < 0.25 || runs.back().first == down)) {
            runs.back().second += length;
        } else {
            runs.emplace_back(down, length);
        }
        n = m;
    }
    std::string text, pattern;
    const auto endCharacter = [&] {
        if (!pattern.empty()) text += morseLetter(pattern);
        pattern.clear();
    };
    for (const auto& [down, length] : runs) {
        if (down) {
            pattern += length < 2.0 ? '.' : '-';
        } else if (length >= 2.0) {
            endCharacter();
            if (length >= 5.0 && !text.empty() && text.back() != ' ') text += ' ';
        }
    }
    endCharacter();
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Edits (insertions, deletions, substitutions) from `a` to `b`.
inline std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace tavik::testing

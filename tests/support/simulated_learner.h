// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated learner for the drills' tests and benchmark: each character has an error rate, a
// response time and, optionally, one character it is mostly mistaken for. The learner copies a
// text by those profiles, and the copy is scored by the real copy check. With a learning rate,
// every occurrence of a character lowers its error rate by that fraction (the learner learns
// from each answer's feedback).
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/copy_check.h"

namespace tavik::testing {

struct LearnerProfile {
    double error = 0.05;         // chance of getting the character wrong
    double response = 0.4;       // seconds from the end of its sound to the key press
    char mistakenFor = 0;        // what a wrong answer mostly is (0: another character of the set)
    double mistakenShare = 0.0;  // of the wrong answers, how many are mistakenFor
    double missedShare = 0.2;    // of the other wrong answers, how many are left out ("*")
};

class SimulatedLearner {
  public:
    SimulatedLearner(std::map<char, LearnerProfile> profiles, unsigned seed, double learnRate = 0)
        : profiles_(std::move(profiles)), random_(seed), learnRate_(learnRate) {
        for (const auto& [c, p] : profiles_) set_.push_back(c);
    }

    // Copies one text (code characters, no blanks) and returns its scored result.
    TextResult copy(std::string_view sent) {
        std::string typed;
        std::vector<double> soundEnd;
        std::vector<double> keys;
        double t = 0.0;
        for (char c : sent) {
            t += 1.0;
            soundEnd.push_back(t);
            LearnerProfile& p = profiles_[c];
            const double now = t + p.response;
            if (unit() < p.error) {
                if (p.mistakenFor != 0 && unit() < p.mistakenShare) {
                    typed += p.mistakenFor;
                } else if (unit() < p.missedShare) {
                    typed += kMissedMark;
                } else {
                    typed += otherThan(c);
                }
            } else {
                typed += c;
            }
            keys.push_back(now);
            p.error *= 1.0 - learnRate_;
        }
        soundEnd.push_back(t + 0.2);  // the closing space
        const CopyResult r = checkCopy({{std::string(sent) + " ", soundEnd}}, {typed, keys});
        return r.texts.empty() ? TextResult{} : r.texts[0];
    }

    const std::map<char, LearnerProfile>& profiles() const { return profiles_; }

  private:
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
    char otherThan(char c) {
        if (set_.size() < 2) return c == 'E' ? 'T' : 'E';
        for (;;) {
            const char o =
                set_[std::uniform_int_distribution<std::size_t>(0, set_.size() - 1)(random_)];
            if (o != c) return o;
        }
    }

    std::map<char, LearnerProfile> profiles_;
    std::vector<char> set_;
    std::mt19937 random_;
    double learnRate_;
};

}  // namespace tavik::testing

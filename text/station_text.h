// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the other stations of the band send: lines of the shipped QSO files, a few words of the
// word files, and calls made up at random (a CQ, a contest exchange). Every choice is drawn from
// the band's own generator, so the seed fixes the stations' texts and the practice text's
// generator is never touched.
#include <string>
#include <vector>

#include "synth/band.h"

namespace tavik {

struct StationLines {
    std::vector<std::string> qsoLines;  // from qsos/qs_*.txt
    std::vector<std::string> words;     // from words/wd_*.txt
};

// The lines of the QSO and word files in programDir's "qsos" and "words" folders (each file up
// to 50000 bytes, characters without Morse code left out). Missing files give no lines.
StationLines loadStationLines(const std::string& programDir);

// A random call sign: a prefix of one or two letters (or a letter and a digit), a digit, and a
// suffix of one to three letters.
void randomCall(BandRandom& random, std::string& call);

// The next text of a station, into `text`: a QSO line, some words, a CQ or a contest exchange.
// Without lines, the made-up calls alone.
void nextStationText(const StationLines& lines, BandRandom& random, std::string& text);

// A StationText over the files of programDir.
StationText stationTextFrom(const std::string& programDir);

}  // namespace tavik

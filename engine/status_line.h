// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status line under the practice: the mode (and the drill over it), the speed, the tone,
// the characters practised, the texts sent and the time limit or the time left. Each front end
// translates the parts in its own words and joins them with " · ".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/program_state.h"

namespace tavik {

// One part of the status line: a fixed English text whose %1 and %2 the arguments fill, or a
// caption of the Mode dialog (the mode or the drill), translated with the dialogs' captions.
struct StatusPart {
    std::string text;
    bool caption = false;
    std::vector<std::string> args;
};

// The parts for the program as it stands; `now` is the device's tick (for the time left while
// a run with a time limit plays). `resultTexts`, after a checked run, is the number of texts
// its result counted (a text cut short by STOP was heard), shown in place of the texts sent
// whole.
std::vector<StatusPart> statusParts(const ProgramState& p, std::uint32_t now,
                                    std::optional<std::size_t> resultTexts = std::nullopt);

// The first `lesson` characters of the learning order, named as the status line names them.
std::string learningSetNames(std::uint16_t lesson);

// Every fixed text of statusParts (not the captions), for the translations.
std::span<const char* const> statusTexts();

}  // namespace tavik

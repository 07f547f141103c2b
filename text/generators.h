// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Letter groups (mode 0) and grid squares (mode 1).
#include <cstdint>

#include "text/current_text.h"
#include "text/random.h"
#include "text/selection.h"

namespace tavik {

// The letters a grid square's field is drawn between, A..R each.
struct GridBounds {
    char lonMin = 'C';
    char lonMax = 'D';
    char latMin = 'M';
    char latMax = 'N';
};

// groupLength characters drawn from the selection, then a space. groupLength is bounded to the
// text's capacity; an empty selection gives a lone space.
void makeGroup(CurrentText& text, std::uint16_t groupLength, const SelectionList& list,
               RandomState& random);
// A six-character Maidenhead locator inside the grid bounds, then a space. Inverted bounds
// are used as a range between the two letters.
void makeGridSquare(CurrentText& text, const GridBounds& bounds, RandomState& random);

}  // namespace tavik

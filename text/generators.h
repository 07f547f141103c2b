#pragma once
// Letter groups (mode 0) and grid squares (mode 1).
#include "app/settings_record.h"
#include "text/current_text.h"
#include "text/random.h"
#include "text/selection.h"

namespace tavik {

// WdLen characters drawn from the selection, then a space. WdLen is bounded to the text's
// capacity; an empty selection gives a lone space.
void makeGroup(CurrentText& text, const SettingsRecord& settings, const SelectionList& list,
               RandomState& random);
// A six-character Maidenhead locator inside the grid bounds, then a space. Inverted bounds
// are used as a range between the two letters.
void makeGridSquare(CurrentText& text, const SettingsRecord& settings, RandomState& random);

}  // namespace tavik

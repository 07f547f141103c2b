// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/dialog_template.h"

#include <algorithm>

namespace tavik {

// Finds the first control with the id; kNoId is refused beforehand because labels and group boxes
// share it and would match wrongly.
const ControlTemplate* findControl(const DialogTemplate& dialog, int id) {
    if (id == kNoId) return nullptr;
    auto it = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                           [id](const ControlTemplate& c) { return c.id == id; });
    return it == dialog.controls.end() ? nullptr : &*it;
}

}  // namespace tavik

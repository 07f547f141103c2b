// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run_hooks.h"

#include "engine/program_state.h"
#include "engine/sound_stages.h"

namespace tavik {

// Without hooks, or when they give no timing, the settings decide.
SendTiming runTiming(const ProgramState& p) {
    if (p.hooks != nullptr) {
        if (const std::optional<SendTiming> t = p.hooks->timing(p)) return *t;
    }
    return settingsTimingOf(p.settings);
}

// Tests only whether the hooks supply a timing now; no speeds are compared.
bool runTimingMoves(const ProgramState& p) {
    return p.hooks != nullptr && p.hooks->timing(p).has_value();
}

}  // namespace tavik

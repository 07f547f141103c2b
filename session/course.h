// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The learning course: the learner practises the first LrnNum characters of the learning order
// and, when the course gate says so after a checked run, takes the next one with one click.
#include "config/settings_record.h"
#include "text/selection.h"

namespace tavik {

// Whether the picked characters are exactly the learning set of LrnNum (as Pick letters' "Set
// from learning list" leaves them), so that a run practises the course.
bool inLearningCourse(const SettingsRecord& settings, const SelectionList& selection);

// Whether a run of these settings counts towards the course gate: plain letter groups, no
// drill (a drill picks its characters by need, instant recognition asks single characters).
bool countsForCourse(const SettingsRecord& settings);

// Adds the next character of the learning order: LrnNum + 1 and the learning set picked, with
// the newest character's extra weight when EmphLast is on, as Pick letters would leave them.
// false, and nothing changed, when the whole order is already picked.
bool takeNextCharacter(SettingsRecord& settings, SelectionList& selection);

}  // namespace tavik

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the desktop program runs its modal dialogs, message boxes and file choosers. The program
// uses execDialog; the widget tests put in a runner that answers each dialog at once, so no
// test ever waits on a nested event loop.
#include <functional>

class QDialog;

namespace tavik {

// Runs the dialog modally and returns its result (QDialog::exec's value).
using DialogRunner = std::function<int(QDialog&)>;

int execDialog(QDialog& dialog);

}  // namespace tavik

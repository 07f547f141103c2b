// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program logic: what the main window does with each user command and each device
// notification, as plain functions over the state aggregate. The Qt main window and the
// command line call these and implement the Shell.
//
// Every device notification already posted must be handled (drainNotifications) before the
// next user command is handled.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/program_state.h"
#include "engine/shell.h"

namespace tavik {

// Window creation: programDir, the configuration file programDir + "tavik.ini", the random
// seed, stopped. `output` must outlive the program state.
void createProgram(ProgramState& p, AudioOutput& output, const std::string& programDir,
                   std::uint32_t seed);

// START when stopped, otherwise STOP.
void startStop(ProgramState& p, Shell& shell);
// The Next button: hides it, then the text sequencer's Next.
void pressNext(ProgramState& p, Shell& shell);
// The menu commands that open a dialog call this first.
void stopPractice(ProgramState& p, Shell& shell);
// Save settings: false when the file could not be written; reason, when given, then holds the
// system's words for why.
bool saveConfiguration(ProgramState& p, std::string* reason = nullptr);

// The user asks to close the window. true: close it now. false: the device was open; the
// close completes through Shell::closeWindow once the device has closed.
bool requestClose(ProgramState& p, Shell& shell);

void handleNotification(ProgramState& p, Shell& shell, const DeviceNotification& n);
// Handles every notification waiting on the device; returns how many.
int drainNotifications(ProgramState& p, Shell& shell);

// Window destruction: frees the voice bank and the text file.
void destroyProgram(ProgramState& p);

// What the window paints.
inline bool paintsDisplayText(const ProgramState& p) {
    return p.flags.showText && practiceMode(p.settings) != PracticeMode::QsoFile;
}
inline std::string_view startStopCaption(const ProgramState& p) {
    return p.flags.stopped ? "START" : "STOP";
}

}  // namespace tavik

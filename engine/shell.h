// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user-interface seam. The platform-neutral program logic reaches the window only through
// this interface; the Qt main window and the command line each implement it.
//
// Threading: every call comes from the program's one logic thread (the GUI thread in the
// desktop program), from inside a handler of a user command or a device notification.
// Implementations may run a nested event loop in messageBox() and chooseTextFile(); device
// notifications that arrive meanwhile must wait until the handler that called returns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

enum class MessageIcon { Warning, Error };

struct FileFilter {
    std::string description;  // "Word-list files (wd_*.TXT)"
    std::string pattern;      // "wd_*.txt"
};

struct FileChooserRequest {
    std::string folder;               // where the chooser starts
    std::vector<FileFilter> filters;  // the first one is selected
    std::string defaultExtension;     // appended to a typed name without one
    bool promptToCreate = true;       // a missing name asks whether to create it
};

class Shell {
  public:
    virtual ~Shell() = default;

    // Invalidate the whole client area: the window repaints DisplayText (while showText is set
    // and the mode is not 3) and the START/STOP caption from the current state.
    virtual void repaint() = 0;
    virtual void setNextButtonVisible(bool visible) = 0;
    virtual void setTextBoxVisible(bool visible) = 0;
    virtual void setTextBoxText(std::string_view text) = 0;
    // Modal message with the caption "Tavik", owned by the main window.
    virtual void messageBox(std::string_view text, MessageIcon icon) = 0;
    virtual void warningBeep() = 0;
    // The text file chooser; nullopt when the user cancels. May return a path that does not
    // exist yet (the user agreed to create it).
    virtual std::optional<std::string> chooseTextFile(const FileChooserRequest& request) = 0;
    // The window asked to close while the device was open; the device has now closed, so
    // close the window for real.
    virtual void closeWindow() = 0;
};

}  // namespace tavik

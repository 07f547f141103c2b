// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shell that records what the program logic asks of the user interface.
#include <optional>
#include <string>
#include <vector>

#include "engine/shell.h"

namespace tavik::testing {

struct FakeShell : Shell {
    struct Message {
        std::string text;
        MessageIcon icon;
    };

    int repaints = 0;
    bool nextVisible = false;
    bool textBoxVisible = false;
    std::string textBoxText;
    std::vector<std::string> textBoxHistory;  // every text set, in order
    std::vector<Message> messages;
    int beeps = 0;
    int closes = 0;
    std::vector<FileChooserRequest> chooserRequests;
    std::optional<std::string> chooserAnswer;  // what the next chooser returns

    void repaint() override { ++repaints; }
    void setNextButtonVisible(bool visible) override { nextVisible = visible; }
    void setTextBoxVisible(bool visible) override { textBoxVisible = visible; }
    void setTextBoxText(std::string_view text) override {
        textBoxText = text;
        textBoxHistory.emplace_back(text);
    }
    void messageBox(std::string_view text, MessageIcon icon) override {
        messages.push_back({std::string(text), icon});
    }
    void warningBeep() override { ++beeps; }
    std::optional<std::string> chooseTextFile(const FileChooserRequest& request) override {
        chooserRequests.push_back(request);
        return chooserAnswer;
    }
    void closeWindow() override { ++closes; }
};

}  // namespace tavik::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's language for the texts the core hands to the desktop program. The core knows no Qt:
// its dialog captions and its messages are plain English strings. This layer keeps a table of
// them, marked for the translation tools, and translates each when it is shown:
//   - a caption is translated whole, in the context "tavik::TemplateDialog";
//   - a message is translated piece by piece, in the context "tavik::Messages": every run of its
//     lines that is a known fixed text is replaced by its translation, a line that fits a known
//     pattern with %1 ("It is %1, not a regular file: it is left alone.") is translated with its
//     part translated in turn, and every other line (a path, the system's reason) stays as it is.
// Without an installed translation every text comes back as it was.
#include <QString>
#include <span>
#include <string_view>

namespace tavik {

QString translatedCaption(std::string_view caption);
QString translatedMessage(std::string_view message);

// The tables, so that tests can hold them against the core's texts.
std::span<const char* const> knownCaptions();
std::span<const char* const> knownMessageTexts();

}  // namespace tavik

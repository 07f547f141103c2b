// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout of a dialog as a table of its controls, in dialog units and in tab order. The
// widgets are built from these tables; the behaviour lives in the dialogs' own records.
#include <span>
#include <string_view>

namespace tavik {

inline constexpr int kNoId = -1;  // group boxes and labels have no id
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

enum class ControlKind {
    GroupBox,
    PushButton,
    DefaultPushButton,
    CheckBox,     // toggles itself
    RadioButton,  // checks itself and unchecks the others of its group
    Edit,
    UpDown,  // arrows attached to the edit before it in the table
    Label,
    CentredLabel,
};

struct ControlTemplate {
    int id = kNoId;
    ControlKind kind = ControlKind::Label;
    std::string_view text;
    int x = 0;  // dialog units: a quarter of the average character width
    int y = 0;  // and an eighth of the font height
    int width = 0;
    int height = 0;
};

struct DialogTemplate {
    std::string_view name;     // "SetGen"
    std::string_view caption;  // empty: no caption bar
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::span<const ControlTemplate> controls;
};

// The control of the given id; nullptr when the dialog has none.
const ControlTemplate* findControl(const DialogTemplate& dialog, int id);

}  // namespace tavik

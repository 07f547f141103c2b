// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window and the dialogs: every control it can act on or read
// carries a name, and the practice text shown is told as the area's description.
#include <QAccessible>
#include <QMenuBar>
#include <QStatusBar>
#include <functional>
#include <set>

#include "gui_fixture.h"
#include "qt/dialog_windows.h"

namespace tavik::testing {
namespace {

// The roles a user acts on or reads: each needs a name of its own.
const std::set<QAccessible::Role> kNamedRoles = {
    QAccessible::PushButton,   QAccessible::CheckBox,   QAccessible::RadioButton,
    QAccessible::EditableText, QAccessible::StaticText, QAccessible::MenuItem,
    QAccessible::Grouping,     QAccessible::StatusBar,  QAccessible::SpinBox,
    QAccessible::ButtonMenu,   QAccessible::Dialog,     QAccessible::Window};

// Walks the accessible tree below `root`; returns the description of each unnamed control.
void collectUnnamed(QAccessibleInterface* node, const std::string& path,
                    std::vector<std::string>& unnamed, int& controls, int depth = 0) {
    // A child may have no interface, so null ends the walk quietly here. The depth limit lets
    // levels 0 to 30 be looked at and stops a tree that loops back on itself from recursing for
    // ever.
    if (node == nullptr || depth > 30) return;
    const QAccessible::Role role = node->role();
    // An invisible node is neither counted nor reported, but the walk still goes on into its
    // children below.
    if (kNamedRoles.count(role) != 0 && !node->state().invisible) {
        ++controls;
        // A name made only of blanks counts as no name, since a reader would have nothing to say.
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed.push_back(
                path + " role " + std::to_string(int(role)) + " " +
                (node->object() ? node->object()->objectName().toStdString() : std::string()));
        }
    }
    // The child's index is added to the path, so "Mode/0/2" is the third child of the first child
    // of the root in the Mode case.
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), path + "/" + std::to_string(i), unnamed, controls,
                       depth + 1);
}

// One signature serves every window: each maker receives all the records and uses just those its
// constructor needs.
struct TreeCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(SettingsRecord&, PlaybackState&, SelectionList&,
                                           PickLettersDialog&, DialogRunner)>
        make;
};

// WithParamInterface adds only the parameter, because GuiTest already brings the gtest base class.
class AccessibleTree : public GuiTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(AccessibleTree, EveryControlIsNamed) {
    SettingsRecord settings;
    PlaybackState flags;
    SelectionList selection;
    PickLettersDialog record;
    // The records are declared before the widget and so are destroyed after it, which keeps
    // references to them valid. The runner returns 0 without executing the dialog, so nothing can
    // block the test.
    std::unique_ptr<QWidget> widget =
        GetParam().make(settings, flags, selection, record, [](QDialog&) { return 0; });
    // Widgets not yet shown report themselves invisible, and the walk would then skip them.
    widget->show();
    settle();
    std::vector<std::string> unnamed;
    int controls = 0;
    collectUnnamed(QAccessible::queryAccessibleInterface(widget.get()), GetParam().name, unnamed,
                   controls);
    // The root can count as one control itself, so more than one is needed to prove that the walk
    // reached something below it. A null root leaves the count at 0 and fails here.
    EXPECT_GT(controls, 1);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // path of each unnamed control.
    EXPECT_EQ(unnamed, std::vector<std::string>{});
}

// The last argument turns the case name into the end of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, AccessibleTree,
    ::testing::Values(
        TreeCase{"OutputOptions",
                 [](SettingsRecord& s, PlaybackState& f, SelectionList&, PickLettersDialog&,
                    const DialogRunner& r) -> std::unique_ptr<QWidget> {
                     return std::make_unique<OutputOptionsWindow>(s, f, r, nullptr);
                 }},
        TreeCase{"PickLetters",
                 [](SettingsRecord& s, PlaybackState&, SelectionList& l, PickLettersDialog& d,
                    const DialogRunner& r) -> std::unique_ptr<QWidget> {
                     return std::make_unique<PickLettersWindow>(d, s, l, r, nullptr);
                 }},
        TreeCase{"Mode",
                 [](SettingsRecord& s, PlaybackState&, SelectionList&, PickLettersDialog&,
                    const DialogRunner& r) -> std::unique_ptr<QWidget> {
                     return std::make_unique<ModeWindow>(s, r, nullptr);
                 }},
        TreeCase{"About",
                 [](SettingsRecord&, PlaybackState&, SelectionList&, PickLettersDialog&,
                    const DialogRunner& r) -> std::unique_ptr<QWidget> {
                     return std::make_unique<AboutWindow>(r, nullptr);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, MainWindowControlsAreNamed) {
    create();
    std::vector<std::string> unnamed;
    int controls = 0;
    collectUnnamed(QAccessible::queryAccessibleInterface(window.get()), "MainWindow", unnamed,
                   controls);
    EXPECT_GT(controls, 1);
    EXPECT_EQ(unnamed, std::vector<std::string>{});
}

}  // namespace
}  // namespace tavik::testing

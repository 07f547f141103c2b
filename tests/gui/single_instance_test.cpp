// SPDX-License-Identifier: GPL-3.0-or-later
// One program per settings file: a second start on the same file reaches the first.
#include <QSignalSpy>
#include <filesystem>

#include "gui_fixture.h"
#include "qt/single_instance.h"

namespace tavik::testing {
namespace {

TEST_F(GuiTest, SecondStartOnTheSameSettingsAsksTheFirstToComeToTheFront) {
    const QString ini = QString::fromStdString((dir / "tavik.ini").string());
    std::filesystem::create_directories(dir / "other");
    std::filesystem::create_symlink(dir, dir / "link");

    SingleInstance first(ini);
    ASSERT_FALSE(first.otherInstanceAsked()) << "nobody runs yet";
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    struct Case {
        const char* name;
        std::filesystem::path settings;
        bool reachesFirst;
    };
    const Case cases[] = {
        {"same file", dir / "tavik.ini", true},
        {"same file spelt differently", dir / "other" / ".." / "tavik.ini", true},
        {"same file through a link", dir / "link" / "tavik.ini", true},
        {"another file", dir / "other" / "tavik.ini", false},
    };
    int expectedRaises = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance later(QString::fromStdString(c.settings.string()));
        EXPECT_EQ(later.otherInstanceAsked(), c.reachesFirst);
        if (c.reachesFirst) {
            ++expectedRaises;
            EXPECT_TRUE(raised.count() >= expectedRaises || raised.wait(5000));
        }
    }
    EXPECT_EQ(raised.count(), expectedRaises);
}

TEST_F(GuiTest, ThePlaceIsFreeAgainOnceTheFirstHasEnded) {
    const QString ini = QString::fromStdString((dir / "tavik.ini").string());
    {
        SingleInstance first(ini);
        ASSERT_FALSE(first.otherInstanceAsked());
    }
    SingleInstance again(ini);
    EXPECT_FALSE(again.otherInstanceAsked()) << "a new first one";
    SingleInstance third(ini);
    EXPECT_TRUE(third.otherInstanceAsked());
}

TEST_F(GuiTest, BringToFrontShowsAMinimizedWindow) {
    create();
    window->showMinimized();
    settle();
    window->bringToFront();
    settle();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace tavik::testing

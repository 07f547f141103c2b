// SPDX-License-Identifier: GPL-3.0-or-later
// One program per settings file: a second start on the same file reaches the first.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSignalSpy>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/program_dir.h"
#include "gui_fixture.h"
#include "qt/single_instance.h"
#include "support/spawn_desktop.h"

namespace tavik::testing {
namespace {

TEST_F(GuiTest, SecondStartOnTheSameSettingsAsksTheFirstToComeToTheFront) {
    const QString ini = QString::fromStdString((dir / "tavik.ini").string());
    // The folder has to exist for the path through other/.. to resolve, and the link points back
    // to dir itself, so three of the spellings below mean one file.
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
        // Each later instance ends with its round of the loop, so it cannot answer for the first
        // in the next one.
        SingleInstance later(QString::fromStdString(c.settings.string()));
        EXPECT_EQ(later.otherInstanceAsked(), c.reachesFirst);
        if (c.reachesFirst) {
            ++expectedRaises;
            // The request may already have arrived while the later instance was asking, so the
            // count is looked at first. Only if it is short does wait() run the event loop, for at
            // most five seconds.
            EXPECT_TRUE(raised.count() >= expectedRaises || raised.wait(5000));
        }
    }
    // The exact total also catches a request wrongly sent for the other file.
    EXPECT_EQ(raised.count(), expectedRaises);
}

TEST_F(GuiTest, ThePlaceIsFreeAgainOnceTheFirstHasEnded) {
    const QString ini = QString::fromStdString((dir / "tavik.ini").string());
    {
        // The block ends the first instance before the next one asks, and that one must then be
        // found by the third.
        SingleInstance first(ini);
        ASSERT_FALSE(first.otherInstanceAsked());
    }
    SingleInstance again(ini);
    EXPECT_FALSE(again.otherInstanceAsked()) << "a new first one";
    SingleInstance third(ini);
    EXPECT_TRUE(third.otherInstanceAsked());
}

// The socket's folder is one only this user can write; anything else is not trusted.
TEST_F(GuiTest, TheSocketLivesInAFolderOnlyThisUserCanWrite) {
    namespace fs = std::filesystem;
    const auto folder = [&](const char* name, fs::perms perms) {
        const fs::path p = dir / name;
        fs::create_directories(p);
        fs::permissions(p, perms);
        return QString::fromStdString(p.string());
    };
    const QString privateRun = folder("run", fs::perms::owner_all);
    const QString sharedRun = folder("shared-run", fs::perms::all);
    const QString temp = folder("tmp", fs::perms::all | fs::perms::sticky_bit);
    const QString own = temp + QStringLiteral("/tavik-%1").arg(::getuid());
    EXPECT_EQ(privateSocketFolder(privateRun, temp), privateRun);
    EXPECT_FALSE(fs::exists(own.toStdString())) << "nothing made where it is not needed";
    for (const QString& runtime : {sharedRun, QString(), QStringLiteral("run")}) {
        SCOPED_TRACE(runtime.toStdString());
        EXPECT_EQ(privateSocketFolder(runtime, temp), own);
        EXPECT_EQ(fs::status(own.toStdString()).permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    // Made first by someone else: a link to another folder, or a folder others may write.
    fs::remove(own.toStdString());
    fs::create_directory_symlink(sharedRun.toStdString(), own.toStdString());
    EXPECT_EQ(privateSocketFolder(QString(), temp), QString());
    fs::remove(own.toStdString());
    folder(("tmp/tavik-" + std::to_string(::getuid())).c_str(), fs::perms::all);
    EXPECT_EQ(privateSocketFolder(QString(), temp), QString());
}

// A runtime folder of the test's own, private to the user, as XDG_RUNTIME_DIR while it lives: no
// other program of the build meets the test's.
class OwnRuntimeFolder {
  public:
    explicit OwnRuntimeFolder(const std::filesystem::path& dir)
        : path(dir / "run"), before_(qgetenv("XDG_RUNTIME_DIR")) {
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path.string()));
    }
    ~OwnRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", before_); }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

    const std::filesystem::path path;

  private:
    QByteArray before_;
};

// The built program started a second time on the same settings says so on its terminal and
// ends with success, and the first one is asked to come to the front.
TEST_F(GuiTest, ASecondStartOfTheProgramSaysOnTheTerminalThatTheFirstCameToTheFront) {
    namespace fs = std::filesystem;
    const OwnRuntimeFolder run(dir);
    // The program and this test are built into one folder: the same settings file.
    const ProgramFiles files = findProgramFiles(programDirInputs());
    SingleInstance first(QString::fromStdString(files.configFile));
    ASSERT_FALSE(first.otherInstanceAsked());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    const std::string errFile = (dir / "stderr.txt").string();
    const pid_t pid = spawnDesktop(TAVIK_PATH, errFile);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(raised.count() > 0 || raised.wait(60000)) << "the first was asked";
    int status = -1;
    for (int i = 0; i < 600 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) raised.wait(100);
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(errFile);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("tavik: already running on " + files.configFile), std::string::npos)
        << said;
    EXPECT_NE(said.find("brought to the front"), std::string::npos) << said;
}

// Whatever is found at the socket's name that is not this user's program, the start goes on
// as the first one, and a later start still finds it.
TEST_F(GuiTest, OnAnyDoubtTheProgramStartsNormally) {
    namespace fs = std::filesystem;
    const OwnRuntimeFolder run(dir);
    const QString ini = QString::fromStdString((dir / "tavik.ini").string());
    const std::string socket = SingleInstance(ini).serverName().toStdString();
    ASSERT_EQ(fs::path(socket).parent_path(), run.path);

    // A plain file of that name.
    writeFile(socket, "");
    EXPECT_FALSE(SingleInstance(ini).otherInstanceAsked());
    fs::remove(socket);

    // A program of another user listening on it (only root can make one here).
    if (::geteuid() == 0) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
            // The peer's user is the one that listens.
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0 || ::listen(fd, 4) != 0) {
                ::_exit(1);
            }
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_FALSE(SingleInstance(ini).otherInstanceAsked()) << "another user's listener";
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        fs::remove(socket);
    }

    // And with the name free, one program per settings file as always.
    SingleInstance first(ini);
    EXPECT_FALSE(first.otherInstanceAsked());
    EXPECT_TRUE(SingleInstance(ini).otherInstanceAsked());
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

#include "platform/system/filelock.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

using State = platform::FileLock::State;

// One holder at a time, also within one process; the lock is free again when its holder goes,
// when the process holding it is killed, and for a waiter when the holder lets go.
TEST(FileLock, OneHolderAtATimeAndNoneAfterItsProcessDies)
{
    zmtest::TempDir dir;
    const std::string path = dir / "folder.lock";
    {
        platform::FileLock held(path, 0);
        ASSERT_EQ(held.GetState(), State::Held);
        EXPECT_TRUE(fs::is_regular_file(path)) << "the lock file is made when missing";
        platform::FileLock second(path, 30);
        EXPECT_EQ(second.GetState(), State::Busy) << "a held lock is not taken twice";
    }
    EXPECT_EQ(platform::FileLock(path, 0).GetState(), State::Held) << "released with its holder";

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        platform::FileLock lock(path, 0);
        const char said = lock.GetState() == State::Held ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(said, 'y');
    EXPECT_EQ(platform::FileLock(path, 30).GetState(), State::Busy) << "held by the other process";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(platform::FileLock(path, 0).GetState(), State::Held) << "a killed holder leaves no lock";

    // A waiter gets the lock when the holder lets go within the wait.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t brief = fork();
    if (brief == 0) {
        platform::FileLock lock(path, 0);
        if (write(ready[1], "y", 1) != 1)
            _exit(1);
        usleep(100 * 1000);
        _exit(0);
    }
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(platform::FileLock(path, 10000).GetState(), State::Held);
    waitpid(brief, nullptr, 0);
}

// Anything but a regular file in the lock file's place gives way to one: the name only, never
// what a link leads to, and the lock then holds against a second holder. A folder may hold
// someone's files: it is left, and no lock is had.
TEST(FileLock, WhatIsNotARegularFileGivesWayButAFolderStays)
{
    zmtest::TempDir dir, elsewhere;
    zmtest::WriteText(elsewhere / "file", "text");
    fs::create_directory(elsewhere / "folder");
    zmtest::WriteText(elsewhere / "folder/kept", "kept");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool locks;
    } cases[] = {
        {"a link to a file", [&](const fs::path& p) { fs::create_symlink(elsewhere / "file", p); }, true},
        {"a link to a folder", [&](const fs::path& p) { fs::create_symlink(elsewhere / "folder", p); }, true},
        {"a dangling link", [&](const fs::path& p) { fs::create_symlink(elsewhere / "missing", p); }, true},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, true},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir.Path() / c.what;
        c.make(path);
        {
            platform::FileLock lock(path.string(), 0);
            EXPECT_EQ(lock.GetState(), c.locks ? State::Held : State::Unavailable);
            if (c.locks) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "a file of its own";
                EXPECT_EQ(platform::FileLock(path.string(), 20).GetState(), State::Busy);
            } else {
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(path)));
            }
        }
        EXPECT_FALSE(fs::exists(elsewhere.Path() / "missing"));
        EXPECT_EQ(zmtest::ReadText(elsewhere / "file"), "text");
        EXPECT_EQ(zmtest::ReadText(elsewhere / "folder/kept"), "kept");
    }
    EXPECT_EQ(platform::FileLock((dir.Path() / "no-folder/x.lock").string(), 0).GetState(),
              State::Unavailable);
    EXPECT_EQ(platform::FileLock("", 0).GetState(), State::Unavailable);
}

} // namespace

// The hand-off to the desktop's tools: the exact argument vectors (a path with spaces is one
// argument), no shell, the child reaped, -1 when the tool is not on PATH.
#include "app/handoff/handoff.h"
#include "platform/system/spawn.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class Handoff : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        previousPath_ = path ? path : "";
        for (const char* tool : {"xdg-open", "xdg-email"}) {
            const fs::path script = folder_.Path() / tool;
            std::ofstream(script)
                << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\nexit 3\n";
            fs::permissions(script, fs::perms::owner_all);
        }
        setenv("PATH", folder_.Path().c_str(), 1);
    }
    void TearDown() override { setenv("PATH", previousPath_.c_str(), 1); }
    std::vector<std::string> Arguments(const std::string& tool)
    {
        std::vector<std::string> args;
        std::ifstream in(folder_.Path() / (tool + ".args"));
        for (std::string line; std::getline(in, line);)
            args.push_back(line);
        return args;
    }
    // Waits for the child, then checks that it was reaped (no zombie is left to wait for).
    void ExpectReaped(int pid)
    {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(platform::WaitForSpawned(pid, 10000), 3);
        errno = 0;
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    zmtest::TempDir folder_;
    std::string previousPath_;
};

TEST_F(Handoff, TheFileManagerGetsTheFolderAsOneArgument)
{
    const std::string folder = "/home/someone/My Videos; rm -rf \"x\" $HOME";
    ExpectReaped(OpenFolderInFileManager(folder));
    EXPECT_EQ(Arguments("xdg-open"), (std::vector<std::string>{folder}));
}

TEST_F(Handoff, MailGetsSubjectBodyAndTheFile)
{
    const std::string file = "/home/someone/My Videos/zelvomaker001.avi";
    ExpectReaped(SendFileByMail(file));
    EXPECT_EQ(Arguments("xdg-email"),
              (std::vector<std::string>{"--subject", "Greetings", "--body", "Hello!", "--attach", file}));
}

// The program asks, frame by frame, how a hand-off went: never waiting while the tool runs.
TEST_F(Handoff, PollingTellsHowTheToolEndedWithoutWaiting)
{
    struct Case {
        const char* what;
        int exitStatus;
        HandoffState end;
    } cases[] = {
        {"no program for the folder", 3, HandoffState::Failed},
        {"the file manager opened it", 0, HandoffState::Succeeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tool ends, with the case's status, once the test lets it.
        const fs::path tool = folder_.Path() / "xdg-open";
        const fs::path go = folder_.Path() / "go";
        fs::remove(go);
        // PATH holds the tools' folder alone.
        const char* sleep = fs::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
        std::ofstream(tool) << "#!/bin/sh\nwhile [ ! -e '" << go.string() << "' ]; do " << sleep
                            << " 0.01; done\nexit " << c.exitStatus << "\n";
        const int pid = OpenFolderInFileManager("/tmp");
        ASSERT_GT(pid, 0);
        EXPECT_EQ(PollHandoff(pid), HandoffState::Running);
        std::ofstream(go) << "go";
        HandoffState state = HandoffState::Running;
        for (int i = 0; i < 1000 && state == HandoffState::Running; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            state = PollHandoff(pid);
        }
        EXPECT_EQ(state, c.end);
    }
    EXPECT_EQ(PollHandoff(-1), HandoffState::Failed) << "a tool that did not start";
}

TEST_F(Handoff, NothingToHandOrNoToolGivesMinusOne)
{
    EXPECT_EQ(OpenFolderInFileManager(""), -1);
    EXPECT_EQ(SendFileByMail(""), -1);
    EXPECT_FALSE(fs::exists(folder_.Path() / "xdg-email.args"));
    setenv("PATH", (folder_.Path() / "empty").c_str(), 1);
    EXPECT_EQ(OpenFolderInFileManager("/tmp"), -1);
    EXPECT_EQ(SendFileByMail("/tmp/a.avi"), -1);
    EXPECT_EQ(platform::SpawnProgram({}), -1);
}

} // namespace

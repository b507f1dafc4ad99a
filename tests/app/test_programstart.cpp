// The built program started as a user starts it, in a bad environment: outside its data tree,
// or without a display, it says so and ends with a failure instead of running unseen or black.
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // the exit status; -1 when the program did not exit by itself
    std::string errors;
};

// Runs the program in folder with the environment changes (env's arguments) and the program's
// arguments; a program still running after 30 s is killed.
Outcome Start(const std::string& program, const fs::path& folder, const std::string& env,
              const std::string& args = "")
{
    const std::string command = "cd '" + folder.string() + "' && env " + env + " timeout -s KILL 30 '" +
                                program + "' " + args + " 2>&1 >/dev/null";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        outcome.errors += buffer;
    const int status = pclose(pipe);
    // timeout's own status when it had to kill the program.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 137)
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

std::string BuiltProgram()
{
    const char* build = std::getenv("ZM_BUILD_DIR");
    return build ? std::string(build) + "/zelvomaker" : std::string();
}

// A display name that no X server on this machine answers.
std::string DeadDisplay()
{
    for (int n = 473;; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            return ":" + std::to_string(n);
}

TEST(ProgramStart, OutsideItsDataTreeItSaysWhereItLookedAndFails)
{
    ASSERT_FALSE(BuiltProgram().empty());
    // A copy of the program, so that no generated tree lies beside it.
    const zmtest::TempDir root;
    const fs::path program = root.Path() / "build/release/zelvomaker";
    const fs::path work = root.Path() / "work";
    fs::create_directories(program.parent_path());
    fs::create_directories(work);
    fs::copy_file(BuiltProgram(), program);
    struct Case {
        const char* what;
        std::string args;
        std::vector<fs::path> looked;
    } cases[] = {
        {"started in a folder of its own", "", {work, root.Path() / "build/data"}},
        {"named a folder without the tree", "../nothing", {root.Path() / "nothing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The headless driver asked for by name: the program would run, unseen, on a black screen.
        const Outcome o =
            Start(program.string(), work, "SDL_VIDEODRIVER=offscreen ZM_NO_MESSAGE_BOXES=1", c.args);
        EXPECT_GT(o.status, 0) << "ends at once with a failure; said:\n" << o.errors;
        EXPECT_NE(o.errors.find("its data was not found"), std::string::npos) << o.errors;
        for (const fs::path& folder : c.looked)
            EXPECT_NE(o.errors.find(folder.string() + " ("), std::string::npos) << folder << " in:\n"
                                                                                << o.errors;
        EXPECT_NE(o.errors.find("bash scripts/run.sh"), std::string::npos) << o.errors;
    }
}

TEST(ProgramStart, WithoutADisplayItSaysSoAndFails)
{
    const char* tree = std::getenv("ZM_DEMO_TREE");
    ASSERT_NE(tree, nullptr);
    ASSERT_FALSE(BuiltProgram().empty());
    // Started elsewhere, with the data tree named: the tree is found, the display is not.
    const zmtest::TempDir elsewhere;
    struct Case {
        const char* what;
        std::string env;
        const char* says;
    } cases[] = {
        {"DISPLAY unset", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "DISPLAY is not set"},
        {"DISPLAY names no server", "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + DeadDisplay(),
         "names no display that answers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Start(BuiltProgram(), elsewhere.Path(), c.env + " ZM_NO_MESSAGE_BOXES=1",
                                std::string("'") + tree + "'");
        EXPECT_EQ(o.errors.find("data was not found"), std::string::npos) << o.errors;
        EXPECT_GT(o.status, 0) << "ends at once with a failure; said:\n" << o.errors;
        EXPECT_NE(o.errors.find("No display"), std::string::npos) << o.errors;
        EXPECT_NE(o.errors.find(c.says), std::string::npos) << o.errors;
        EXPECT_NE(o.errors.find("ZelvoMaker cannot start"), std::string::npos) << o.errors;
    }
}

} // namespace

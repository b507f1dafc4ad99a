/*
 * Tests GetUserFolder's kinds against HOME and the XDG variables, each set or cleared by a
 * ScopedEnv for the test's scope. Kinds 0 and 2 give the documents and videos folders. Kind 1
 * gives a program folder under documents and kind 3 one under the data home, and both are created
 * on disk. Any other kind, or a HOME that is unset, empty, relative or the root, gives an empty
 * string.
 */
#include "app/files/userfolder.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using zmtest::ScopedEnv;

TEST(GetUserFolder, PlainHomeGivesTheDefaultFoldersAndCreatesTheProgramLevels)
{
    zmtest::TempDir home;
    ScopedEnv h("HOME", home.Path().c_str());
    // Cleared so the defaults come from HOME alone: documents and videos under it, and data under
    // .local/share.
    ScopedEnv c("XDG_CONFIG_HOME", nullptr);
    ScopedEnv d("XDG_DATA_HOME", nullptr);
    const std::string base = home.Path().string();

    EXPECT_EQ(GetUserFolder(0), base + "/Documents");
    EXPECT_EQ(GetUserFolder(1), base + "/Documents/ZelvoMaker/My Zelvos");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/Documents/ZelvoMaker/My Zelvos"));
    EXPECT_EQ(GetUserFolder(2), base + "/Videos");
    EXPECT_EQ(GetUserFolder(3), base + "/.local/share/Tarnwell/ZelvoMaker");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/.local/share/Tarnwell/ZelvoMaker"));
    EXPECT_EQ(GetUserFolder(4), "");
    EXPECT_EQ(GetUserFolder(-1), "");
}

TEST(GetUserFolder, FollowsTheDesktopsFolderSettings)
{
    zmtest::TempDir home;
    const std::string base = home.Path().string();
    std::filesystem::create_directories(home.Path() / "cfg");
    // The settings file has CRLF line ends, a comment line, a $HOME-relative value and an absolute
    // one with a trailing slash; the expectations show that each form is read and the slash
    // dropped.
    zmtest::WriteText(home / "cfg/user-dirs.dirs",
                      "# written by the desktop\r\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\r\n"
                      "XDG_VIDEOS_DIR=\"" +
                          base + "/Filme/\"\r\n");
    ScopedEnv h("HOME", base.c_str());
    ScopedEnv c("XDG_CONFIG_HOME", (base + "/cfg").c_str());
    ScopedEnv d("XDG_DATA_HOME", (base + "/data").c_str());

    EXPECT_EQ(GetUserFolder(1), base + "/Dokumente/ZelvoMaker/My Zelvos");
    EXPECT_EQ(GetUserFolder(2), base + "/Filme");
    EXPECT_EQ(GetUserFolder(3), base + "/data/Tarnwell/ZelvoMaker");
}

TEST(GetUserFolder, NoUsableHomeGivesEmptyFolders)
{
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home", "/"}) {
        ScopedEnv h("HOME", value);
        ScopedEnv d("XDG_DATA_HOME", nullptr);
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(GetUserFolder(kind), "") << "HOME=" << (value ? value : "(unset)") << " kind " << kind;
    }
}

} // namespace

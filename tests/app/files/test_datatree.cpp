// Finding the data tree at start: the folder named on the command line, else the current folder,
// else the generated tree beside the program; the report names every folder looked at.
#include "app/files/datatree.h"
#include "platform/system/diagnostics.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DataTreeTest : public ::testing::Test {
protected:
    // A folder under the temporary one, holding the tree when asked to.
    std::string Folder(const std::string& name, bool tree)
    {
        const fs::path folder = root_.Path() / name;
        fs::create_directories(folder);
        if (tree) {
            fs::create_directories(folder / "modules/korvane");
            std::ofstream(folder / "modules/korvane/locations.txt") << "Locations kv_basketball1 .\n";
        }
        return folder.string();
    }

    zmtest::TempDir root_;
};

TEST_F(DataTreeTest, TheFirstPlaceThatHoldsTheTreeIsTaken)
{
    struct Case {
        const char* what;
        bool named, namedTree, currentTree, besideTree;
        const char* found; // "named", "current", "beside" or "" (none)
        size_t looked;
    } cases[] = {
        {"the current folder", false, false, true, true, "current", 1},
        {"beside the program", false, false, false, true, "beside", 2},
        {"nowhere", false, false, false, false, "", 2},
        {"named on the command line", true, true, true, true, "named", 1},
        {"named but empty: no other place is tried", true, false, true, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_.Path() / "case");
        const std::string named = Folder("case/named", c.namedTree);
        const std::string current = Folder("case/work", c.currentTree);
        const std::string beside = Folder("case/build/data", c.besideTree);
        const std::string program = Folder("case/build/release", false);
        // A relative name is taken from the current folder.
        const DataTreeSearch search = FindDataTree(c.named ? "../named" : "", current, program);
        const std::string want = std::string(c.found) == "named"     ? named
                                 : std::string(c.found) == "current" ? current
                                 : std::string(c.found) == "beside"  ? beside
                                                                     : "";
        EXPECT_EQ(search.found, want);
        EXPECT_EQ(search.looked.size(), c.looked);
        if (!search.found.empty())
            continue;
        const std::string text = MissingDataTreeText(search);
        EXPECT_NE(text.find("bash scripts/run.sh"), std::string::npos) << text;
        for (const std::string& folder :
             c.named ? std::vector<std::string>{named} : std::vector<std::string>{current, beside})
            EXPECT_NE(text.find(folder + " ("), std::string::npos) << folder << " in:\n" << text;
    }
}

TEST_F(DataTreeTest, EnteringTheTreeMakesItTheCurrentFolder)
{
    const fs::path previous = fs::current_path();
    const std::string tree = Folder("tree", true);
    EXPECT_TRUE(EnterDataTree(tree));
    EXPECT_EQ(fs::current_path(), fs::path(tree));
    fs::current_path(previous);

    // The box's text goes to standard error.
    const bool boxes = platform::MessageBoxesEnabled();
    platform::SetMessageBoxesEnabled(false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(EnterDataTree(Folder("empty", false)));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    platform::SetMessageBoxesEnabled(boxes);
    EXPECT_EQ(fs::current_path(), previous);
    EXPECT_NE(errors.find(root_ / "empty"), std::string::npos) << errors;
    EXPECT_NE(errors.find("bash scripts/run.sh"), std::string::npos) << errors;
}

} // namespace

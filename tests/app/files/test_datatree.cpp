// Finding the data tree at start: the folder named on the command line, else the current folder,
// else the generated tree beside the program; the report names every folder looked at.
#include "app/files/datatree.h"
#include "platform/system/diagnostics.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The report as a box shows it on displays from small to large: no line wider than the display
// takes, and still every folder and the way to name a data folder.
TEST_F(DataTreeTest, TheReportFitsTheDisplayItIsShownOn)
{
    DataTreeSearch search;
    search.looked = {root_.Path().string() + "/a/current/folder (the current folder)",
                     root_.Path().string() + "/build/data (the generated data beside the program)"};
    const std::string text = MissingDataTreeText(search);
    const auto joined = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\n')
                out += c;
        return out;
    };
    // The box's font runs to at most 9 pixels a character over a line; its margins take 60.
    for (int width : {800, 1024, 1280, 1920}) {
        SCOPED_TRACE(testing::Message() << "display " << width << " pixels wide");
        const std::string shown = platform::MessageBoxText(text, width);
        size_t start = 0;
        while (start < shown.size()) {
            const size_t end = std::min(shown.find('\n', start), shown.size());
            EXPECT_LE(static_cast<int>(end - start) * 9 + 60, width) << shown.substr(start, end - start);
            start = end + 1;
        }
        EXPECT_EQ(joined(shown), joined(text)) << shown;
        EXPECT_NE(
            joined(shown).find(joined("A data folder elsewhere can be named as the program's argument.")),
            std::string::npos);
    }
}

} // namespace

// The loader's DirectX readers on files on disk: a model both ways, and files that give none.
#include "engine/core/ozmfile.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxwriter.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"
#include "xfiletestsupport.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class XLoaderTest : public ::testing::Test {
protected:
    // Opens the file as the loader does for a .X name and runs the reader its header asks for.
    xtest::FilePtr Load(const std::string& path)
    {
        bool binary = false;
        if (!loader.Open(path.c_str(), kOzmFileKindX, &binary))
            return nullptr;
        ozmFile* file = binary ? loader.LoadXBinary() : loader.LoadXText();
        loader.Close(true);
        return xtest::FilePtr(file);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir / name;
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
        return path;
    }

    zmtest::ReportWatcher watch;
    zmtest::TempDir dir;
    ozmLoader loader;
};

TEST_F(XLoaderTest, OwnModelLoadsFromTextAndBinaryFiles)
{
    const ozmXModel model = xtest::MakeTestModel();
    const std::string text = WriteXText(model);
    const std::vector<uint8_t> textBytes(text.begin(), text.end());
    const std::vector<uint8_t> binaryBytes = WriteXBinary(model);

    xtest::FilePtr fromText = Load(Write("man.x", textBytes));
    xtest::FilePtr fromBinary = Load(Write("man_b.X", binaryBytes));
    ASSERT_TRUE(fromText && fromBinary);
    // Through the loader, each is what the description builds to.
    EXPECT_TRUE(xtest::Dump(fromText->topFrame) == xtest::Dump(xtest::BuildFromBytes(textBytes)->topFrame));
    EXPECT_TRUE(xtest::Dump(fromBinary->topFrame) == xtest::Dump(xtest::BuildFromBytes(binaryBytes)->topFrame));
    // The text file brought its animation, the binary file its pose tracks.
    EXPECT_EQ(fromText->GetClipCount(), 1);
    EXPECT_NE(fromText->FindFrame("Hand")->animSet, nullptr);
    EXPECT_EQ(fromBinary->FindFrame("Hand")->animSet, nullptr);
    EXPECT_NE(fromBinary->FindFrame("Arm")->animSet, nullptr);
    EXPECT_EQ(watch.Messages().size(), 0u);
}

TEST_F(XLoaderTest, FilesThatGiveNoModel)
{
    const std::vector<uint8_t> binary = WriteXBinary(xtest::MakeTestModel());
    const std::string header = "xof 0303txt 0032\n";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* report;
    };
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const Case cases[] = {
        // Files that read cleanly but hold no frame say so.
        {"empty file", {}, "No top frame found"},
        {"header only", text(header), "No top frame found"},
        {"binary header only", text("xof 0303bin 0032"), "No top frame found"},
        {"no frame", text(header + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n"), "No top frame found"},
        {"a mesh but no frame",
         text(header + "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                       " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n"),
         "No top frame found"},
        {"frame never closed", text(header + "Frame F {\n Frame G { }\n"), "Unknown data type"},
        {"malformed mesh", text(header + "Frame F { Mesh { 3; 0;0;0;, 1;0;0;; 1; 3;0,1,2;; } }\n"), "Unknown data type"},
        {"binary cut short", std::vector<uint8_t>(binary.begin(), binary.begin() + static_cast<long>(binary.size() / 2)),
         "Unknown data type"},
        {"compressed", text("xof 0303bzip0032\x10\x20\x30\x40 compressed data"), "Unknown file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.Clear();
        EXPECT_FALSE(Load(Write("model.x", c.bytes)));
        EXPECT_EQ(watch.Count(c.report), 1) << "one report says why";
        EXPECT_EQ(watch.Messages().size(), 1u);
    }
}

TEST_F(XLoaderTest, AStrayTopLevelBraceStillGivesTheModel)
{
    const std::string text = "xof 0303txt 0032\nFrame F {\n}\n}\n";
    xtest::FilePtr file = Load(Write("stray.x", std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->topFrame->GetName(), "F");
    EXPECT_EQ(watch.Messages().size(), 0u);
}

TEST_F(XLoaderTest, CompressedFileOfTheTestPackageGivesNoModel)
{
    XTEST_NEED_MODEL_FILES();
    EXPECT_FALSE(Load(std::string(xtest::kModelFolder) + "test_cube_compressed.x"));
    EXPECT_EQ(watch.Count("Unknown file type"), 1);
}

}  // namespace

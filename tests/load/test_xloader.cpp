// The loader's DirectX readers on files on disk: a model both ways, and files that give none.
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmscenemesh.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"
#include "xfiletestsupport.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh report watcher, temporary folder and loader. Write puts bytes on disk
// under the folder and returns the path, and Load reads that path back through the loader, so
// every case goes through a real file.
class XLoaderTest : public ::testing::Test {
protected:
    // Opens the file as the loader does for a .X name and runs the reader its header asks for.
    xtest::FilePtr Load(const std::string& path)
    {
        // Open fills binary from the file's header. If Open fails, no reader runs and the test
        // sees an empty pointer.
        bool binary = false;
        if (!loader.Open(path.c_str(), kOzmFileKindX, &binary))
            return nullptr;
        // The reader is picked by the header flag, not by the name, so "man_b.X" and "model.x"
        // take the same path whatever their extension's case.
        ozmFile* file = binary ? loader.LoadXBinary() : loader.LoadXText();
        // The loader is closed after every read, failed or not, so the fixture's one loader can
        // serve the next Load in the same test.
        loader.Close(true);
        // A null result is wrapped too; the empty pointer is what the EXPECT_FALSE checks below
        // test.
        return xtest::FilePtr(file);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The path lies inside the fixture's temporary folder.
        const std::string path = dir / name;
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
        return path;
    }

    // Reports made during the test collect here; tests check exact counts, so any extra report
    // fails them.
    zmtest::ReportWatcher watch;
    zmtest::TempDir dir;
    ozmLoader loader;
};

TEST_F(XLoaderTest, OwnModelLoadsFromTextAndBinaryFiles)
{
    // One model written in both encodings, so the text and binary loads can be compared with each
    // other and with a direct build.
    const ozmXModel model = xtest::MakeTestModel();
    const std::string text = WriteXText(model);
    const std::vector<uint8_t> textBytes(text.begin(), text.end());
    const std::vector<uint8_t> binaryBytes = WriteXBinary(model);

    xtest::FilePtr fromText = Load(Write("man.x", textBytes));
    xtest::FilePtr fromBinary = Load(Write("man_b.X", binaryBytes));
    ASSERT_TRUE(fromText && fromBinary);
    // Through the loader, each is what the description builds to.
    EXPECT_TRUE(xtest::Dump(fromText->topFrame) == xtest::Dump(xtest::BuildFromBytes(textBytes)->topFrame));
    // The binary bytes go through the same comparison: the loader's result must match a build of
    // the same bytes.
    EXPECT_TRUE(xtest::Dump(fromBinary->topFrame) ==
                xtest::Dump(xtest::BuildFromBytes(binaryBytes)->topFrame));
    // The text file brought its animation, the binary file its pose tracks.
    EXPECT_EQ(fromText->GetClipCount(), 1);
    // Only the text file keeps the animation on Hand; in the binary file Hand has no tracks and
    // Arm has pose tracks instead.
    EXPECT_NE(fromText->FindFrame("Hand")->animSet, nullptr);
    EXPECT_EQ(fromBinary->FindFrame("Hand")->animSet, nullptr);
    EXPECT_NE(fromBinary->FindFrame("Arm")->animSet, nullptr);
    // Neither load may report anything.
    EXPECT_EQ(watch.Messages().size(), 0u);
}

TEST_F(XLoaderTest, FilesThatGiveNoModel)
{
    // Half of this stream is used for the "binary cut short" case.
    const std::vector<uint8_t> binary = WriteXBinary(xtest::MakeTestModel());
    const std::string header = "xof 0303txt 0032\n";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* report;
    };
    // The string's bytes without its terminating NUL, since size() leaves it out.
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // Each case names the one report it must give. Files that parse but hold no frame give "No top
    // frame found", broken structure gives "Unknown data type", and a compressed header gives
    // "Unknown file type".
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
        {"malformed mesh", text(header + "Frame F { Mesh { 3; 0;0;0;, 1;0;0;; 1; 3;0,1,2;; } }\n"),
         "Unknown data type"},
        {"binary cut short",
         std::vector<uint8_t>(binary.begin(), binary.begin() + static_cast<long>(binary.size() / 2)),
         "Unknown data type"},
        {"compressed", text("xof 0303bzip0032\x10\x20\x30\x40 compressed data"), "Unknown file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are per case: without this Clear, earlier cases' reports would add up.
        watch.Clear();
        EXPECT_FALSE(Load(Write("model.x", c.bytes)));
        // Both the named report and the total must be exactly one: a failing file gives its reason
        // once and nothing else.
        EXPECT_EQ(watch.Count(c.report), 1) << "one report says why";
        EXPECT_EQ(watch.Messages().size(), 1u);
    }
}

TEST_F(XLoaderTest, AStrayTopLevelBraceStillGivesTheModel)
{
    // The closing brace after Frame F has nothing to close.
    const std::string text = "xof 0303txt 0032\nFrame F {\n}\n}\n";
    xtest::FilePtr file = Load(Write("stray.x", std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->topFrame->GetName(), "F");
    // The stray brace is passed over without any report.
    EXPECT_EQ(watch.Messages().size(), 0u);
}

// The box of every mesh vertex placed in the world by its frame, as the model is drawn.
struct WorldBox {
    // lo starts at the largest float and hi at the lowest, so the first vertex sets both; with no
    // vertices lo stays above hi and the Equals checks fail.
    ozmVector3 lo{FLT_MAX, FLT_MAX, FLT_MAX};
    ozmVector3 hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    // Walks the given frame and all its siblings and recurses into each one's children, so one
    // call on topFrame covers the whole tree.
    void Add(ozmFrame* frame)
    {
        for (; frame; frame = frame->nextSibling) {
            // GetMesh returns null past the frame's last mesh, which ends the loop.
            for (int i = 0; ozmSceneMesh* mesh = frame->GetMesh(i); ++i) {
                int32_t count = 0;
                int32_t stride = 0;
                // count and stride (in bytes) come back through the pointers; a null p skips the
                // frame's vertices.
                const float* p = mesh->GetPositions(&count, &stride);
                for (int32_t v = 0; p && v < count; ++v) {
                    // Each position starts stride bytes after the last and holds x, y, z as its
                    // first three floats.
                    const float* at =
                        reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(p) + v * stride);
                    ozmVector3 world;
                    // Only the frame's world matrix is applied, so a model built right is moved
                    // once. Example: "frame moved down 10" turns y from -1..1 into -11..-9.
                    frame->worldMatrix.TransformCoord(world, ozmVector3(at[0], at[1], at[2]));
                    lo = {std::min(lo.x, world.x), std::min(lo.y, world.y), std::min(lo.z, world.z)};
                    hi = {std::max(hi.x, world.x), std::max(hi.y, world.y), std::max(hi.z, world.z)};
                }
            }
            Add(frame->firstChild);
        }
    }
};

// A frame's matrix places its geometry once: the loaded model sits where the file puts it.
TEST_F(XLoaderTest, GeometryIsPlacedByItsFramesOnce)
{
    const std::string header = "xof 0303txt 0032\n";
    // Corners (-1, -1, -1) and (1, 1, 1) of a box, two triangles.
    const std::string mesh = " Mesh Box { 4; -1;-1;-1;, 1;-1;-1;, 1;1;1;, -1;1;1;; 2; 3;0,1,2;, 3;0,2,3;;\n"
                             "  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n";
    // Sixteen values, with the move in the last row. Example: "mirroring frame" moves z by 5 to
    // 4..6, then Root's swap of y and z gives y 4..6 and z -1..1.
    auto matrix = [](const std::string& values) { return " FrameTransformMatrix { " + values + ";; }\n"; };
    struct Case {
        const char* what;
        std::string text;
        ozmVector3 lo, hi;
    };
    const Case cases[] = {
        {"sky box scaled by 3",
         header + "Frame Sky {\n" + matrix("3,0,0,0, 0,3,0,0, 0,0,3,0, 0,0,0,1") + mesh + "}\n",
         {-3, -3, -3},
         {3, 3, 3}},
        {"frame moved down 10",
         header + "Frame Root {\n Frame Down {\n" + matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-10,0,1") + mesh +
             " }\n}\n",
         {-1, -11, -1},
         {1, -9, 1}},
        {"scaled frame under a moved one",
         header + "Frame Root {\n" + matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1") + " Frame Big {\n" +
             matrix("2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1") + mesh + " }\n}\n",
         {3, -2, -2},
         {7, 2, 2}},
        // Frames without meshes: a scale, or a mirror swapping y and z, above the mesh's frame.
        {"scaled frame without a mesh",
         header + "Frame Sky {\n" + matrix("3,0,0,0, 0,3,0,0, 0,0,3,0, 0,1,0,1") + " Frame Box {\n" + mesh +
             " }\n}\n",
         {-3, -2, -3},
         {3, 4, 3}},
        {"mirroring frame without a mesh",
         header + "Frame Root {\n" + matrix("1,0,0,0, 0,0,1,0, 0,1,0,0, 0,0,0,1") + " Frame Box {\n" +
             matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1") + mesh + " }\n}\n",
         {-1, 4, -1},
         {1, 6, 1}},
        // An animated frame above a moved one: the moved frame keeps its own matrix.
        {"moved frame under an animated one",
         header + "Frame Root {\n" + matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1") + " Frame Box {\n" +
             matrix("1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-10,0,1") + mesh + " }\n}\n" +
             "AnimationSet { Animation { { Root } AnimationKey { 4; 2; 0; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, "
             "5,0,0,1;;,\n"
             "  30; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;;; } } }\n",
         {4, -11, -1},
         {6, -9, 1}},
    };
    // Each text case is also rewritten in binary from its read model, so both encodings must place
    // the box the same.
    for (const Case& c : cases) {
        ozmXModel model;
        ASSERT_TRUE(ReadXText(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), model))
            << c.what;
        const std::vector<uint8_t> binary = WriteXBinary(model);
        const struct {
            const char* encoding;
            std::vector<uint8_t> bytes;
        } files[] = {{"text", std::vector<uint8_t>(c.text.begin(), c.text.end())}, {"binary", binary}};
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(c.what) + ", " + f.encoding);
            // Load is called directly here rather than through the fixture, so the raw file is
            // released by hand below.
            ozmFile* file = loader.Load(Write("placed.x", f.bytes).c_str(), 0);
            ASSERT_NE(file, nullptr);
            WorldBox box;
            box.Add(file->topFrame);
            // The bounds may differ from the expected corners by at most 1e-5 on each axis.
            EXPECT_TRUE(box.lo.Equals(c.lo, 1e-5f)) << box.lo.x << " " << box.lo.y << " " << box.lo.z;
            EXPECT_TRUE(box.hi.Equals(c.hi, 1e-5f)) << box.hi.x << " " << box.hi.y << " " << box.hi.z;
            // The file is released before the next encoding or case loads a file of the same name.
            file->Release(true);
        }
    }
}

TEST_F(XLoaderTest, CompressedFileOfTheTestPackageGivesNoModel)
{
    // Skipped when the test package's model folder is absent.
    XTEST_NEED_MODEL_FILES();
    EXPECT_FALSE(Load(std::string(xtest::kModelFolder) + "test_cube_compressed.x"));
    EXPECT_EQ(watch.Count("Unknown file type"), 1);
}

} // namespace

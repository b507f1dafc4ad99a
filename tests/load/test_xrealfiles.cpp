// The .X readers on files that other exporters wrote (Debian's assimp-testmodels package).
#include "engine/load/ozmxreader.h"
#include "testsupport/reportwatcher.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

namespace {

// Reads the named file and checks, with EXPECT rather than ASSERT, that it is non-empty and that
// ReadXModel returns expectOk; the model is returned either way so the caller's own checks still
// run.
ozmXModel Load(const std::string& name, bool expectOk = true)
{
    std::vector<uint8_t> data = xtest::ReadModelFile(name);
    EXPECT_FALSE(data.empty()) << name << " is missing";
    ozmXModel model;
    EXPECT_EQ(ReadXModel(data.data(), data.size(), model), expectOk) << name;
    return model;
}

// One expected result per file: whether its header is binary, the frame count from CountFrames
// including nested frames, the size of the top-level frame list, and vertex and face totals summed
// over all meshes.
struct RealFileCase {
    const char* name;
    bool binary;
    int frames;
    size_t topFrames;
    size_t vertices;
    size_t faces;
};

// Counts as the files hold them (frames and Mesh objects counted in the files' text, the
// vertex and face counts are the first numbers of each Mesh).
const RealFileCase kRealFiles[] = {
    {"test_cube_text.x", false, 2, 1, 24, 12},
    {"test_cube_binary.x", true, 2, 1, 24, 12},
    {"kwxport_test_cubewithvcolors.x", false, 1, 1, 24, 12},
    {"fromtruespace_bin32.x", true, 1, 1, 4132, 6656},
    {"test.x", false, 1, 1, 24, 12},
    {"TestFormatDetection", false, 1, 1, 24, 12},
    {"anim_test.x", false, 4, 3, 1720, 840},
    {"BCN_Epileptic.X", false, 57, 4, 3014, 5126},
    {"Testwuson.X", false, 39, 2, 3205, 3732},
};

// For each file the header check runs on the raw bytes before the full read. For example,
// test_cube_text.x has 2 frames in all but 1 at the top, so one frame is nested.
TEST(XRealFiles, EveryFileLoadsWithTheCountsItHolds)
{
    XTEST_NEED_MODEL_FILES();
    for (const RealFileCase& c : kRealFiles) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data = xtest::ReadModelFile(c.name);
        // IsXBinaryHeader is checked apart from ReadXModel, so a file read as the wrong encoding
        // is caught even if its counts happen to match.
        EXPECT_EQ(IsXBinaryHeader(data.data(), data.size()), c.binary);
        ozmXModel model = Load(c.name);
        EXPECT_EQ(model.CountFrames(), c.frames);
        EXPECT_EQ(model.frames.size(), c.topFrames);
        EXPECT_EQ(xtest::CountVertices(model), c.vertices);
        EXPECT_EQ(xtest::CountFaces(model), c.faces);
    }
}

TEST(XRealFiles, CubeReadsTheSameFromTextAndBinary)
{
    XTEST_NEED_MODEL_FILES();
    ozmXModel text = Load("test_cube_text.x");
    ozmXModel binary = Load("test_cube_binary.x");
    // The text and binary files must read into equal models, so the checks below, made on the text
    // copy, hold for the binary copy too.
    EXPECT_TRUE(text == binary);

    ASSERT_EQ(text.frames.size(), 1u);
    const ozmXFrame& root = text.frames[0];
    EXPECT_EQ(root.name, "Root");
    ASSERT_EQ(root.children.size(), 1u);
    const ozmXFrame& cube = root.children[0];
    EXPECT_EQ(cube.name, "Cube");
    // The root's matrix swaps y and z.
    EXPECT_EQ(root.transform(1, 2), 1.0f);
    EXPECT_EQ(root.transform(2, 1), 1.0f);
    EXPECT_EQ(root.transform(1, 1), 0.0f);
    ASSERT_EQ(cube.meshes.size(), 1u);
    const ozmXMesh& mesh = cube.meshes[0];
    // A tolerance of 0 demands exact floats; 0.999999 and -1.000001 show the values are kept as
    // written, not rounded.
    EXPECT_TRUE(mesh.positions[0].Equals({-1.0f, -1.0f, 1.0f}, 0.0f));
    EXPECT_TRUE(mesh.positions[4].Equals({0.999999f, 1.0f, -1.000001f}, 0.0f));
    EXPECT_EQ(mesh.faceIndices.size(), 36u);
    EXPECT_EQ(mesh.faceIndices[1], 2u);
    ASSERT_TRUE(mesh.hasNormals);
    EXPECT_TRUE(mesh.normals[4].Equals({0.0f, 1.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(mesh.hasTexCoords);
    // The material is a reference to the file's top-level "Material": kept by name only.
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].name, "Material");
    EXPECT_TRUE(mesh.materials[0].isReference);
    // All 12 faces use material 0, the one reference.
    EXPECT_EQ(mesh.faceMaterials, std::vector<uint32_t>(12, 0));
    EXPECT_TRUE(mesh.hasSkinHeader);
    EXPECT_EQ(mesh.skinHeader[2], 1u);
    ASSERT_EQ(mesh.skins.size(), 1u);
    EXPECT_EQ(mesh.skins[0].boneName, "Cube");
    EXPECT_EQ(mesh.skins[0].vertexIndices.size(), 24u);
    // The skin lists 24 vertex indices, the last being 23.
    EXPECT_EQ(mesh.skins[0].vertexIndices[23], 23u);
    EXPECT_EQ(mesh.skins[0].weights[5], 1.0f);
    EXPECT_EQ(mesh.skins[0].offset(1, 2), 1.0f);
}

// Checked by hand against the file's text.
TEST(XRealFiles, ExporterCubeWithThreeTexturedMaterials)
{
    // The rows below compare against values read off the file by hand.
    XTEST_NEED_MODEL_FILES();
    ozmXModel model = Load("kwxport_test_cubewithvcolors.x");
    ASSERT_EQ(model.frames.size(), 1u);
    const ozmXFrame& box = model.frames[0];
    EXPECT_EQ(box.name, "Box01");
    EXPECT_TRUE(box.hasTransform);
    EXPECT_EQ(box.transform(3, 1), -0.492126f);
    ASSERT_EQ(box.meshes.size(), 1u);
    const ozmXMesh& mesh = box.meshes[0];
    EXPECT_EQ(mesh.name, "mesh_Box01");
    EXPECT_TRUE(mesh.positions[1].Equals({-0.492126f, 0.0f, 0.492126f}, 0.0f));
    // Faces 0-1 use the bottom material, 2-3 the top and 4-11 the side.
    const std::vector<uint32_t> faceMaterials = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(mesh.faceMaterials, faceMaterials);
    const char* names[] = {"bottom", "top", "side"};
    const char* textures[] = {"bottom.tga", "top.tga", "updown.tga"};
    const float powers[] = {31.0f, 53.0f, 57.0f};
    ASSERT_EQ(mesh.materials.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ozmXMaterial& m = mesh.materials[i];
        EXPECT_EQ(m.name, names[i]);
        EXPECT_FALSE(m.isReference);
        EXPECT_FLOAT_EQ(m.power, powers[i]);
        // The name is kept as written, doubled backslashes and all.
        EXPECT_EQ(m.textureName,
                  std::string("C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\") +
                      textures[i]);
    }
    // Colour components are compared exactly, as the file writes them.
    EXPECT_EQ(mesh.materials[0].diffuse[0], 0.588f);
    EXPECT_EQ(mesh.materials[0].specular[0], 0.38f);
}

// The texture name is kept with its backslashes doubled, as in the file's text.
TEST(XRealFiles, TextureFileNameIsReadWhateverItsCase)
{
    XTEST_NEED_MODEL_FILES();
    ozmXModel model = Load("test.x");
    ASSERT_EQ(model.frames.size(), 1u);
    ASSERT_EQ(model.frames[0].meshes.size(), 1u);
    ASSERT_EQ(model.frames[0].meshes[0].materials.size(), 1u);
    EXPECT_EQ(model.frames[0].meshes[0].materials[0].textureName, ".\\\\test.png");
}

// The four animations come in file order, each with three key lists whose type equals its position
// (0, 1, 2) and each holding 24 keys.
TEST(XRealFiles, AnimationSetWithItsKeys)
{
    XTEST_NEED_MODEL_FILES();
    ozmXModel model = Load("anim_test.x");
    ASSERT_TRUE(model.hasAnimSet);
    EXPECT_EQ(model.animSet.name, "cylinder_test");
    const auto& animations = model.animSet.animations;
    ASSERT_EQ(animations.size(), 4u);
    const char* targets[] = {"pCylinder1", "joint2", "joint1", "ikHandle1"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(animations[i].frameName, targets[i]);
        ASSERT_EQ(animations[i].keys.size(), 3u);
        for (uint32_t type = 0; type < 3; ++type) {
            EXPECT_EQ(animations[i].keys[type].type, type);
            EXPECT_EQ(animations[i].keys[type].times.size(), 24u);
        }
    }
    // The cylinder's first rotation key: time 1, four values (-1, 0, 0, 0).
    const ozmXAnimKeys& rotation = animations[0].keys[0];
    EXPECT_EQ(rotation.times[0], 1.0f);
    EXPECT_EQ(rotation.times[23], 24.0f);
    // Values are stored flat: 4 values per key times 24 keys gives 96.
    EXPECT_EQ(rotation.valueCounts[0], 4u);
    EXPECT_EQ(rotation.values[0], -1.0f);
    EXPECT_EQ(rotation.values.size(), 24u * 4);
    // The skin of the cylinder names four bones, two of which the hierarchy lacks.
    const ozmXMesh& mesh = model.frames[0].meshes[0];
    ASSERT_EQ(mesh.skins.size(), 4u);
    EXPECT_EQ(mesh.skins[1].boneName, "joint2");
    // FindFrame returns nullptr for a bone the skin names but the frames lack.
    EXPECT_NE(model.FindFrame("joint2"), nullptr);
    EXPECT_EQ(model.FindFrame("joint3"), nullptr);
}

// For each compressed file every one of the three readers must refuse it and leave the model
// without frames.
TEST(XRealFiles, CompressedFilesAreRefusedAsAnUnknownFileType)
{
    XTEST_NEED_MODEL_FILES();
    for (const char* name : {"test_cube_compressed.x", "OV_GetNextToken"}) {
        SCOPED_TRACE(name);
        // A new watcher per file, so its count covers only that file's three reads: one "Unknown
        // file type" report each.
        zmtest::ReportWatcher watcher;
        std::vector<uint8_t> data = xtest::ReadModelFile(name);
        ozmXModel model;
        EXPECT_FALSE(ReadXModel(data.data(), data.size(), model));
        EXPECT_FALSE(ReadXText(data.data(), data.size(), model));
        EXPECT_FALSE(ReadXBinary(data.data(), data.size(), model));
        EXPECT_TRUE(model.frames.empty());
        EXPECT_EQ(watcher.Count("Unknown file type"), 3);
    }
}

} // namespace

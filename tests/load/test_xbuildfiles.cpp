// .X files that other exporters wrote (Debian's assimp-testmodels package), built into the
// engine's files.
#include "engine/core/ozmfile.h"
#include "engine/load/ozmxanim.h"
#include "engine/load/ozmxreader.h"
#include "engine/render/mesh/ozmmesh.h"
#include "xfiletestsupport.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using xtest::FrameDump;
using xtest::MeshDump;

// What the file's read description says the engine file must hold: triangles of the faces
// that have a material, and the texture names of the materials some face uses.
struct Expected {
    size_t triangles = 0;
    size_t vertices = 0;
    std::multiset<std::string> textures;
};

void Collect(const ozmXFrame& frame, Expected& e)
{
    for (const ozmXMesh& mesh : frame.meshes) {
        if (!mesh.hasMaterialList)
            continue; // nothing to draw it with: no mesh is made
        e.vertices += mesh.positions.size();
        std::set<uint32_t> used;
        for (size_t f = 0; f < mesh.faceSizes.size() && f < mesh.faceMaterials.size(); ++f) {
            if (mesh.faceSizes[f] >= 3)
                e.triangles += mesh.faceSizes[f] - 2;
            used.insert(mesh.faceMaterials[f]);
        }
        for (uint32_t k : used)
            e.textures.insert(mesh.materials[k].isReference ? "" : mesh.materials[k].textureName);
    }
    for (const ozmXFrame& child : frame.children)
        Collect(child, e);
}

void CollectBuilt(ozmFrame* frame, size_t& vertices, std::multiset<std::string>& textures)
{
    for (ozmSceneMesh* mesh : xtest::Meshes(frame)) {
        const MeshDump d = xtest::DumpMesh(mesh);
        vertices += static_cast<size_t>(d.vertexCount);
        textures.insert(d.textureName);
    }
    for (ozmFrame* child = frame->firstChild; child; child = child->nextSibling)
        CollectBuilt(child, vertices, textures);
}

struct FileCase {
    const char* name;
    int frames; // counted in the file's text
};

const FileCase kFiles[] = {
    {"test_cube_text.x", 2},
    {"test_cube_binary.x", 2},
    {"kwxport_test_cubewithvcolors.x", 1},
    {"fromtruespace_bin32.x", 1},
    {"test.x", 1},
    {"TestFormatDetection", 1},
    {"anim_test.x", 4},
    {"BCN_Epileptic.X", 57},
    {"Testwuson.X", 39},
};

TEST(XBuildFiles, EveryFileBuildsWhatItHolds)
{
    XTEST_NEED_MODEL_FILES();
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = xtest::ReadModelFile(c.name);
        ozmXModel model;
        ASSERT_TRUE(ReadXModel(bytes.data(), bytes.size(), model));
        Expected want;
        for (const ozmXFrame& frame : model.frames)
            Collect(frame, want);

        xtest::FilePtr file = xtest::BuildFromBytes(bytes);
        ASSERT_TRUE(file);
        ASSERT_NE(file->topFrame, nullptr);
        EXPECT_EQ(xtest::CountFrames(file->topFrame), c.frames);
        EXPECT_EQ(xtest::CountTriangles(file->topFrame), want.triangles);
        size_t vertices = 0;
        std::multiset<std::string> textures;
        CollectBuilt(file->topFrame, vertices, textures);
        // Meshes of one frame and material merge, and equal vertices weld: never more
        // vertices than the file's meshes with materials hold, and some when there are any.
        // (The two character files have no material lists at all.)
        EXPECT_EQ(vertices > 0, want.vertices > 0);
        EXPECT_LE(vertices, want.vertices);
        if (want.textures.size() == textures.size())
            EXPECT_EQ(textures, want.textures);
        else // merged meshes: the same names, fewer times
            EXPECT_EQ(std::set<std::string>(textures.begin(), textures.end()),
                      std::set<std::string>(want.textures.begin(), want.textures.end()));
    }
}

TEST(XBuildFiles, CubeBuildsTheSameFromTextAndBinary)
{
    XTEST_NEED_MODEL_FILES();
    xtest::FilePtr text = xtest::BuildFromBytes(xtest::ReadModelFile("test_cube_text.x"));
    xtest::FilePtr binary = xtest::BuildFromBytes(xtest::ReadModelFile("test_cube_binary.x"));
    ASSERT_TRUE(text && binary);
    FrameDump t = xtest::Dump(text->topFrame);
    FrameDump b = xtest::Dump(binary->topFrame);
    // The binary root has no mesh and a transform that swaps y and z: a mirror, which keys
    // cannot hold, so it keeps it as its matrix, as the text file does.
    EXPECT_EQ(t.tracks, 0);
    EXPECT_EQ(b.tracks, 0);
    EXPECT_TRUE(t == b);
    ASSERT_EQ(t.children.size(), 1u);
    ASSERT_EQ(t.children[0].meshes.size(), 1u);
    const MeshDump& cube = t.children[0].meshes[0];
    EXPECT_EQ(cube.indices.size(), 36u);
    EXPECT_EQ(cube.format, 0x103u);
    // Its material is a reference to a top-level material, which is not looked up: the
    // engine's defaults with no ambient.
    EXPECT_EQ(cube.textureName, "");
}

// Checked by hand against the file's text: one frame moved down by 0.492126, one mesh of 24
// vertices and 12 triangles, faces 0-1 of "bottom", 2-3 of "top", 4-11 of "side".
TEST(XBuildFiles, ExporterCubeByHand)
{
    XTEST_NEED_MODEL_FILES();
    xtest::FilePtr file = xtest::BuildFromBytes(xtest::ReadModelFile("kwxport_test_cubewithvcolors.x"));
    ASSERT_TRUE(file);
    const FrameDump box = xtest::Dump(file->topFrame);
    EXPECT_EQ(box.name, "Box01");
    EXPECT_EQ(box.local[13], -0.492126f);
    EXPECT_TRUE(box.children.empty());
    ASSERT_EQ(box.meshes.size(), 3u);
    const int vertexCounts[] = {4, 4, 16};
    const size_t indexCounts[] = {6, 6, 24};
    const float powers[] = {31.0f, 53.0f, 57.0f};
    const char* textures[] = {"bottom.tga", "top.tga", "updown.tga"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MeshDump& m = box.meshes[static_cast<size_t>(i)];
        EXPECT_EQ(m.format, 0x103u);
        EXPECT_EQ(m.vertexCount, vertexCounts[i]);
        EXPECT_EQ(m.indices.size(), indexCounts[i]);
        EXPECT_FLOAT_EQ(m.material[4], powers[i]);
        const std::string name = m.textureName;
        EXPECT_EQ(name.substr(name.size() - std::strlen(textures[i])), textures[i]);
    }
    // Bottom: vertex 0 (-0.492126, 0, -0.492126), normal down, as the file has it (the frame
    // keeps its move); the first face (0, 2, 1).
    const MeshDump& bottom = box.meshes[0];
    EXPECT_FLOAT_EQ(bottom.vertices[0], -0.492126f);
    EXPECT_FLOAT_EQ(bottom.vertices[1], 0.0f);
    EXPECT_FLOAT_EQ(bottom.vertices[2], -0.492126f);
    EXPECT_EQ(bottom.vertices[4], -1.0f);
    EXPECT_EQ(bottom.indices[0], 0u);
    EXPECT_EQ(bottom.indices[1], 2u);
    EXPECT_EQ(bottom.indices[2], 1u);
    EXPECT_FLOAT_EQ(bottom.material[0], 0.588f);
    EXPECT_FLOAT_EQ(bottom.material[5], 0.38f);
}

// anim_test.x: four frames in three top-level trees, four animations of rotation, scale and
// position keys (no matrix keys) at ticks 1 to 24.
TEST(XBuildFiles, AnimatedFileGetsTracksAndItsClip)
{
    XTEST_NEED_MODEL_FILES();
    xtest::FilePtr file = xtest::BuildFromBytes(xtest::ReadModelFile("anim_test.x"));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->topFrame->GetName(), "pCylinder1");
    ASSERT_EQ(file->GetClipCount(), 1);
    EXPECT_EQ(file->clips[0].rangeEnd, 24.0f * kXTimeScale);
    for (const char* name : {"pCylinder1", "joint1", "joint2", "ikHandle1"}) {
        SCOPED_TRACE(name);
        ozmFrame* frame = file->FindFrame(name);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->animSet, nullptr);
        EXPECT_EQ(frame->animSet->trackCount, 1);
        // Only matrix keys are taken.
        EXPECT_EQ(frame->animSet->firstTrack->positionKeys.count, 0);
    }
    EXPECT_EQ(file->FindFrame("joint2")->GetParent(), file->FindFrame("joint1"));
    EXPECT_EQ(file->FindFrame("joint1")->GetParent(), file->topFrame);
}

TEST(XBuildFiles, CompressedFileGivesNoFile)
{
    XTEST_NEED_MODEL_FILES();
    EXPECT_FALSE(xtest::BuildFromBytes(xtest::ReadModelFile("test_cube_compressed.x")));
}

} // namespace

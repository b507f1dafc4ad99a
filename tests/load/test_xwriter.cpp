// Our own model written as .X text and as .X binary reads back the same both ways.
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmxmesh.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"
#include "localetestutil.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Wraps ReadXText with EXPECT so a failed read is recorded but the model, possibly partial, is
// still returned for comparison.
ozmXModel ReadText(const std::string& text)
{
    ozmXModel model;
    EXPECT_TRUE(ReadXText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model));
    return model;
}

ozmXModel ReadBinary(const std::vector<uint8_t>& data)
{
    ozmXModel model;
    EXPECT_TRUE(ReadXBinary(data.data(), data.size(), model));
    return model;
}

// Writes one model both ways and requires each read-back to equal the source and each other.
TEST(XWriter, ModelReadsBackEqualFromTextAndBinary)
{
    const ozmXModel model = xtest::MakeTestModel();
    std::string text = WriteXText(model);
    std::vector<uint8_t> binary = WriteXBinary(model);
    // The text form must start with the 16-character header the readers look for.
    EXPECT_EQ(text.compare(0, 16, "xof 0303txt 0032"), 0);
    EXPECT_TRUE(IsXBinaryHeader(binary.data(), binary.size()));

    ozmXModel fromText = ReadText(text);
    ozmXModel fromBinary = ReadBinary(binary);
    EXPECT_TRUE(fromText == model) << text;
    EXPECT_TRUE(fromBinary == model);
    EXPECT_TRUE(fromText == fromBinary);
    // Spot checks that the comparison sees the data.
    ASSERT_EQ(fromBinary.frames.size(), 2u);
    EXPECT_EQ(fromBinary.frames[1].name, "Prop");
    EXPECT_EQ(fromBinary.frames[0].meshes[0].materials[2].name, "12");
    // A third must read back exactly from binary.
    EXPECT_EQ(fromBinary.frames[0].meshes[0].positions[4].z, 1.0f / 3.0f);
    EXPECT_EQ(fromBinary.animSet.animations[0].keys[0].times[1], 30.5f);
}

// The text encoding's numbers do not follow the process locale, written or read.
TEST(XWriter, TextNumbersDoNotFollowTheLocale)
{
    // Written first under the default locale as the reference; the "0.8" check makes sure decimal
    // points are present, so a comma locale would change the output if it leaked in.
    const ozmXModel model = xtest::MakeTestModel();
    const std::string plain = WriteXText(model);
    ASSERT_NE(plain.find("0.8"), std::string::npos) << "the model has fractional numbers";

    // Under a locale whose decimal separator is a comma, the text must be byte-for-byte the same
    // and still read back equal to the model.
    zmtest::CommaLocale comma;
    ZMTEST_NEED_COMMA_LOCALE(comma);
    const std::string text = WriteXText(model);
    EXPECT_EQ(text, plain) << "written under " << comma.Name();
    EXPECT_TRUE(ReadText(text) == model);
}

// Each real file, read once, must survive a write and read-back in both encodings with an equal
// model.
TEST(XWriter, RealFilesSurviveBeingWrittenAgain)
{
    XTEST_NEED_MODEL_FILES();
    for (const char* name : {"kwxport_test_cubewithvcolors.x", "anim_test.x", "fromtruespace_bin32.x"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> data = xtest::ReadModelFile(name);
        ozmXModel original;
        ASSERT_TRUE(ReadXModel(data.data(), data.size(), original));
        EXPECT_TRUE(ReadText(WriteXText(original)) == original);
        EXPECT_TRUE(ReadBinary(WriteXBinary(original)) == original);
    }
}

// A read that stops anywhere inside the first frame fails; the model stays empty.
TEST(XWriter, EveryCutInsideTheTopFrameFails)
{
    const ozmXModel model = xtest::MakeTestModel();
    std::string text = WriteXText(model);
    std::vector<uint8_t> binary = WriteXBinary(model);
    // Where the top frame ends: the size of the file written with that frame alone.
    ozmXModel topOnly;
    topOnly.frames.push_back(model.frames[0]);
    size_t textFramesEnd = WriteXText(topOnly).size() - 1; // the line end after its '}'
    size_t binaryFramesEnd = WriteXBinary(topOnly).size();

    // Every prefix length is tried. Prefixes ending before the top frame's end must fail; longer
    // ones may succeed, since the later parts can be absent, but any failure must leave no frames
    // behind.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        ozmXModel m;
        bool ok = ReadXText(reinterpret_cast<const uint8_t*>(text.data()), cut, m);
        if (cut < textFramesEnd) {
            ASSERT_FALSE(ok) << "text cut at " << cut;
        }
        if (!ok) {
            ASSERT_TRUE(m.frames.empty());
        }
    }
    for (size_t cut = 0; cut < binary.size(); ++cut) {
        ozmXModel m;
        bool ok = ReadXBinary(binary.data(), cut, m);
        if (cut < binaryFramesEnd) {
            ASSERT_FALSE(ok) << "binary cut at " << cut;
        }
        if (!ok) {
            ASSERT_TRUE(m.frames.empty());
        }
    }
}

TEST(XWriter, FilesReadThroughTheEngineReader)
{
    const ozmXModel model = xtest::MakeTestModel();
    std::string text = WriteXText(model);
    std::vector<uint8_t> binary = WriteXBinary(model);
    // Each case points into text or binary, which outlive the loop.
    struct Case {
        const void* data;
        size_t size;
        bool binary;
    } cases[] = {{text.data(), text.size(), false}, {binary.data(), binary.size(), true}};
    for (const Case& c : cases) {
        ozmFileReader reader;
        // OpenMemory takes an int size, hence the cast.
        reader.OpenMemory(c.data, static_cast<int>(c.size));
        ozmXModel read;
        // Reads through the engine's file reader with the encoding chosen by the caller; IsEof
        // afterwards shows the whole buffer was consumed.
        ASSERT_TRUE(ReadXFile(reader, c.binary, read));
        EXPECT_TRUE(read == model);
        EXPECT_TRUE(reader.IsEof());
    }
}

// One frame holding a mesh of 4 vertices, 2 triangles and one material, written in binary:
// one part of 6 indices.
TEST(XWriter, BinaryQuadOfTwoTrianglesBuildsSixIndices)
{
    // A minimal model built by hand, with one default material.
    ozmXModel model;
    ozmXFrame frame;
    frame.name = "Quad";
    ozmXMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.faceSizes = {3, 3};
    mesh.faceIndices = {0, 1, 2, 0, 2, 3};
    mesh.hasMaterialList = true;
    mesh.faceMaterials = {0, 0};
    mesh.materials.emplace_back();
    frame.meshes.push_back(mesh);
    model.frames.push_back(frame);

    ozmXModel read = ReadBinary(WriteXBinary(model));
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(read.frames[0].name, "Quad");
    ASSERT_EQ(read.frames[0].meshes.size(), 1u);
    auto parts = BuildXMeshParts(read.frames[0].meshes[0]);
    ASSERT_EQ(parts.size(), 1u);
    // Each face is already a triangle, so the fan keeps its corners as given, and all four
    // vertices are used in order, so no index changes.
    EXPECT_EQ(parts[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

} // namespace

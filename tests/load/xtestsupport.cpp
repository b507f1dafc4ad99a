/*
 * Gives the reader tests the installed .X sample files and a hand-built model. ReadModelFile and
 * HaveModelFiles look under kModelFolder. MakeTestModel builds a body frame with a skinned,
 * multi-material hull, an arm frame, a hand frame, an empty top-level frame and a two-track
 * animation set. CountVertices and CountFaces sum over the meshes of every frame, using
 * ForEachMesh.
 */
#include "xtestsupport.h"

#include "testsupport/testsupport.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace xtest {

std::vector<uint8_t> ReadModelFile(const std::string& name)
{
    std::string path = std::string(kModelFolder) + name;
    // A missing file gives an empty vector instead of being read.
    if (!std::filesystem::exists(path))
        return {};
    return zmtest::ReadBytes(path);
}

bool HaveModelFiles()
{
    // Only one file is checked, and its presence stands for the whole set.
    return std::filesystem::exists(std::string(kModelFolder) + "test_cube_text.x");
}

namespace {

ozmMatrix Matrix(std::initializer_list<float> values)
{
    ozmMatrix m;
    // Values are copied in order into m.m, so the last row holds the translation.
    std::copy(values.begin(), values.end(), m.m);
    return m;
}

} // namespace

ozmXModel MakeTestModel()
{
    ozmXModel model;
    ozmXFrame body;
    body.name = "Body";
    body.hasTransform = true;
    // The upper rows rotate about z with cos 0.8 and sin 0.6. The last row moves by (0.1, 2,
    // -3.25).
    body.transform = Matrix({0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0.1f, 2.0f, -3.25f, 1});

    ozmXMesh hull;
    hull.name = "Hull";
    hull.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1.0f / 3.0f}};
    hull.faceSizes = {4, 3, 5};
    // The face sizes add up to 12 indices: a quad, the triangle 0,3,4 and a pentagon 4,3,2,1,0.
    hull.faceIndices = {0, 1, 2, 3, 0, 3, 4, 4, 3, 2, 1, 0};
    hull.hasNormals = true;
    // The fifth normal (0, 0.6, 0.8) also has unit length.
    hull.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0.6f, 0.8f}};
    hull.normalFaceSizes = hull.faceSizes;
    hull.normalFaceIndices = hull.faceIndices;
    hull.hasTexCoords = true;
    hull.texCoords = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.25f};
    hull.hasMaterialList = true;
    // Faces use materials 0, 2 and 0, so the referenced "Shared" material is listed but no face
    // uses it.
    hull.faceMaterials = {0, 2, 0};
    ozmXMaterial red;
    red.name = "Red";
    red.diffuse[0] = 0.9f;
    red.diffuse[1] = 0.1f;
    red.diffuse[2] = 0.2f;
    red.diffuse[3] = 0.5f;
    red.power = 12.5f;
    red.specular[1] = 0.3f;
    red.emissive[2] = 0.7f;
    red.textureName = "textures/red.bmp";
    ozmXMaterial shared;
    shared.name = "Shared";
    shared.isReference = true;
    ozmXMaterial digits;
    digits.name = "12";
    digits.power = 3.0f;
    hull.materials = {red, shared, digits};
    hull.hasSkinHeader = true;
    hull.skinHeader[0] = 2;
    hull.skinHeader[1] = 3;
    hull.skinHeader[2] = 1;
    ozmXSkinWeights skin;
    skin.boneName = "Arm";
    // Vertex 0 takes weight 0.25 and vertex 4 takes 0.75; the two lists have matching lengths.
    skin.vertexIndices = {0, 4};
    skin.weights = {0.25f, 0.75f};
    skin.offset = Matrix({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0.5f, 0, 0, 1});
    hull.skins.push_back(skin);
    body.meshes.push_back(hull);

    ozmXFrame arm;
    arm.name = "Arm";
    arm.hasTransform = true;
    arm.transform = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    // Hand has no transform, unlike Body and Arm.
    ozmXFrame hand;
    hand.name = "Hand";
    ozmXMesh nail;
    nail.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    nail.faceSizes = {3};
    nail.faceIndices = {0, 1, 2};
    nail.hasMaterialList = true;
    nail.faceMaterials = {0};
    // The nail's single face uses one default-constructed material.
    nail.materials.emplace_back();
    hand.meshes.push_back(nail);
    arm.children.push_back(hand);
    body.children.push_back(arm);
    model.frames.push_back(body);

    ozmXFrame prop;
    prop.name = "Prop";
    // This second top-level frame has no mesh and no transform.
    model.frames.push_back(prop);

    model.hasAnimSet = true;
    model.animSet.name = "Walk";
    ozmXAnimation armTrack;
    armTrack.name = "A1";
    armTrack.frameName = "Arm";
    ozmXAnimKeys matrices;
    matrices.type = 4;
    matrices.times = {0.0f, 30.5f};
    // Each key of type 4 carries 16 values.
    matrices.valueCounts = {16, 16};
    for (int k = 0; k < 2; ++k) {
        ozmMatrix m = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        // Key k moves along x by k + 0.5, so the two keys give 0.5 and then 1.5.
        m.m[12] = static_cast<float>(k) + 0.5f;
        matrices.values.insert(matrices.values.end(), m.m, m.m + 16);
    }
    ozmXAnimKeys rotation;
    rotation.type = 0;
    rotation.times = {10.0f};
    rotation.valueCounts = {4};
    rotation.values = {1, 0, 0, 0};
    armTrack.keys = {matrices, rotation};
    // handTrack has no name, only the frame it animates.
    ozmXAnimation handTrack;
    handTrack.frameName = "Hand";
    ozmXAnimKeys positions;
    positions.type = 2;
    positions.times = {0.0f, 15.0f};
    positions.valueCounts = {3, 3};
    positions.values = {0, 0, 0, 1, 2, 3};
    handTrack.keys = {positions};
    model.animSet.animations = {armTrack, handTrack};
    return model;
}

namespace {
template <typename F> void ForEachMesh(const ozmXFrame& frame, F f)
{
    // A frame's own meshes come before its children's meshes, depth first.
    for (const auto& mesh : frame.meshes)
        f(mesh);
    for (const auto& child : frame.children)
        ForEachMesh(child, f);
}
} // namespace

size_t CountVertices(const ozmXModel& model)
{
    size_t n = 0;
    for (const auto& frame : model.frames)
        ForEachMesh(frame, [&](const ozmXMesh& mesh) { n += mesh.positions.size(); });
    return n;
}

size_t CountFaces(const ozmXModel& model)
{
    size_t n = 0;
    for (const auto& frame : model.frames)
        ForEachMesh(frame, [&](const ozmXMesh& mesh) { n += mesh.faceSizes.size(); });
    return n;
}

} // namespace xtest

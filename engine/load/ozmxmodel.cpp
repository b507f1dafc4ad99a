/*
 * Equality, lookup and counting for the .X model description, plus the frame name rule the readers
 * apply. Equality is exact throughout: matrices compare element by element and vectors through
 * Equals with 0, so a model that is read, written and read again compares equal only when every
 * value survived. FindFrame and CountFrames walk each top-level frame depth-first, in file order.
 */
#include "engine/load/ozmxmodel.h"

#include <cstring>
#include <strings.h>

namespace {

// Exact, element by element (the readers and writers must carry every bit).
bool SameMatrix(const ozmMatrix& a, const ozmMatrix& b)
{
    // Uses !=, so a NaN element never equals itself and its matrix compares unequal even to a
    // copy.
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

bool SameVectors(const std::vector<ozmVector3>& a, const std::vector<ozmVector3>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].Equals(b[i], 0.0f))
            return false;
    return true;
}

const ozmXFrame* FindIn(const ozmXFrame& frame, const std::string& name)
{
    // A frame is tested before its children, so with a repeated name the first one in depth-first
    // order wins.
    if (frame.name == name)
        return &frame;
    for (const auto& child : frame.children)
        if (const ozmXFrame* found = FindIn(child, name))
            return found;
    return nullptr;
}

int CountIn(const ozmXFrame& frame)
{
    int n = 1;
    for (const auto& child : frame.children)
        n += CountIn(child);
    return n;
}

} // namespace

bool ozmXSkinWeights::operator==(const ozmXSkinWeights& o) const
{
    return boneName == o.boneName && vertexIndices == o.vertexIndices && weights == o.weights &&
           SameMatrix(offset, o.offset);
}

bool ozmXMesh::operator==(const ozmXMesh& o) const
{
    // The skin header's three words are compared as raw memory with memcmp.
    return name == o.name && SameVectors(positions, o.positions) && faceSizes == o.faceSizes &&
           faceIndices == o.faceIndices && hasNormals == o.hasNormals && SameVectors(normals, o.normals) &&
           normalFaceSizes == o.normalFaceSizes && normalFaceIndices == o.normalFaceIndices &&
           hasTexCoords == o.hasTexCoords && texCoords == o.texCoords &&
           hasMaterialList == o.hasMaterialList && faceMaterials == o.faceMaterials &&
           materials == o.materials && hasSkinHeader == o.hasSkinHeader &&
           std::memcmp(skinHeader, o.skinHeader, sizeof skinHeader) == 0 && skins == o.skins;
}

bool ozmXFrame::operator==(const ozmXFrame& o) const
{
    return name == o.name && hasTransform == o.hasTransform && SameMatrix(transform, o.transform) &&
           meshes == o.meshes && children == o.children;
}

bool ozmXModel::operator==(const ozmXModel& o) const
{
    return frames == o.frames && hasAnimSet == o.hasAnimSet && animSet == o.animSet;
}

const ozmXFrame* ozmXModel::FindFrame(const std::string& name) const
{
    for (const auto& frame : frames)
        if (const ozmXFrame* found = FindIn(frame, name))
            return found;
    return nullptr;
}

int ozmXModel::CountFrames() const
{
    int n = 0;
    for (const auto& frame : frames)
        n += CountIn(frame);
    return n;
}

std::string ApplyXFrameNameRule(const std::string& name)
{
    std::string result = name;
    // Example: "frame01_Body" matches "Frame" in any case, and its first '_' at or after index 5
    // is at index 7, so erasing through it leaves "Body"; "FrameBody" has no '_' and stays whole.
    if (result.size() >= 5 && strncasecmp(result.c_str(), "Frame", 5) == 0) {
        size_t underscore = result.find('_', 5);
        if (underscore != std::string::npos)
            result.erase(0, underscore + 1);
    }
    // The name ends at the first control character or space after its first character.
    for (size_t i = 1; i < result.size(); ++i) {
        // The cast keeps bytes of 128 and above from reading as negative and cutting the name.
        // Starting at index 1 keeps a leading space, so "Arm L" gives "Arm" and " Arm" stays as it
        // is.
        if (static_cast<unsigned char>(result[i]) <= 32) {
            result.resize(i);
            break;
        }
    }
    return result;
}

// The plain description of a DirectX .X model, as its readers produce it and its writers take it.
//
// A .X file is read in two steps: a reader (ozmxtext, ozmxbinary) turns the file's text or
// token stream into an ozmXModel, holding only what the engine uses (frames with their
// transform matrices, meshes with normals, texture coordinates, material lists, skin weights,
// and the first animation set); the builders (ozmxmesh, ozmxanim) then make the engine's
// meshes, tracks and sets from it. The description owns everything by value and knows nothing
// of the engine's objects, so it can be compared, written back and fuzzed on its own.
//
// Every index stored here has been checked against its array by the reader: face indices and
// skin vertex indices are below the vertex count, material indices below the material count.
#pragma once

#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>
#include <string>
#include <vector>

// Names and strings longer than this fail the read (the engine's line buffer holds 2048
// characters with the terminator).
constexpr size_t kXMaxNameLength = 2047;
// Objects nested deeper than this fail the read.
constexpr int kXMaxDepth = 64;

struct ozmXMaterial {
    std::string name;         // the object's name, or the referenced name
    bool isReference = false; // "{ name }" in a material list: the material keeps its defaults
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // face colour red, green, blue, alpha
    float power = 0.0f;
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float emissive[3] = {0.0f, 0.0f, 0.0f};
    std::string textureName; // the first TextureFilename, as the file spells it
    bool operator==(const ozmXMaterial&) const = default;
};

struct ozmXSkinWeights {
    std::string boneName;
    std::vector<uint32_t> vertexIndices;
    std::vector<float> weights; // one per vertex index
    ozmMatrix offset;           // as the file holds it
    bool operator==(const ozmXSkinWeights& o) const;
};

struct ozmXMesh {
    std::string name;
    std::vector<ozmVector3> positions;
    // Faces: faceSizes[f] indices each, concatenated in faceIndices.
    std::vector<uint32_t> faceSizes;
    std::vector<uint32_t> faceIndices;
    bool hasNormals = false;
    std::vector<ozmVector3> normals;
    std::vector<uint32_t> normalFaceSizes; // the face-normal part, kept for writing back
    std::vector<uint32_t> normalFaceIndices;
    bool hasTexCoords = false;
    std::vector<float> texCoords; // u, v per entry
    bool hasMaterialList = false;
    std::vector<uint32_t> faceMaterials; // one per face once read (see the readers)
    std::vector<ozmXMaterial> materials;
    bool hasSkinHeader = false;
    uint32_t skinHeader[3] = {0, 0, 0}; // weights per vertex, per face, bones
    std::vector<ozmXSkinWeights> skins;
    bool operator==(const ozmXMesh& o) const;
};

struct ozmXFrame {
    std::string name; // after the frame name rule
    bool hasTransform = false;
    ozmMatrix transform; // FrameTransformMatrix as it stands; identity without one
    std::vector<ozmXMesh> meshes;
    std::vector<ozmXFrame> children;
    bool operator==(const ozmXFrame& o) const;
};

// One AnimationKey object: type 0 rotation (w, x, y, z), 1 scale, 2 position, 4 matrix.
struct ozmXAnimKeys {
    uint32_t type = 0;
    std::vector<float> times;          // in the file's ticks
    std::vector<uint32_t> valueCounts; // per key
    std::vector<float> values;         // all keys' values in order
    bool operator==(const ozmXAnimKeys&) const = default;
};

struct ozmXAnimation {
    std::string name;
    std::string frameName; // the "{ name }" target; empty when there is none
    std::vector<ozmXAnimKeys> keys;
    bool operator==(const ozmXAnimation&) const = default;
};

struct ozmXAnimSet {
    std::string name;
    std::vector<ozmXAnimation> animations;
    bool operator==(const ozmXAnimSet&) const = default;
};

struct ozmXModel {
    // The top-level frames in file order; the first is the model's top frame.
    std::vector<ozmXFrame> frames;
    bool hasAnimSet = false;
    ozmXAnimSet animSet; // the file's first AnimationSet
    bool operator==(const ozmXModel& o) const;

    // Depth-first (a frame before its children) search by exact name; null when none.
    const ozmXFrame* FindFrame(const std::string& name) const;
    int CountFrames() const;
};

// The name rule for frames of both encodings: a name that begins with "Frame" (any case)
// loses everything up to and including the first '_' at position 5 or later, when it has one;
// the name then ends before the first character after its first whose code is 32 or less.
std::string ApplyXFrameNameRule(const std::string& name);

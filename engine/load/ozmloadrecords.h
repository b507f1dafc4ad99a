// The records of the engine's model format, as the text and binary readers leave them.
//
// A model file is a list of named records: vertex sets, index lists, materials, material
// groups, skinnings, key lists, morphings, frames and nodes, cameras, lights, particle
// systems and one clip table. Records refer to each other by name. The readers turn a file
// into these records and build nothing else; the post-load assembly turns the records into
// frames and meshes afterwards.
//
// Each record kind has a plain value part (the *Data structs below: what the file says, with
// references kept as names, "" for none) so that a writer can be given the same description
// the readers produce, and a round trip can be compared field by field (ozmModelDesc).
//
// Ownership inside ozmLoadRecords: every table owns its records. Vertex sets and index lists
// are reference counted (ozmSharedRecord): a morphing or a morph key that uses a vertex set
// holds a reference of its own, so the set survives the tables when the morph data moves on
// to a frame. Node records and material groups only borrow the records they point at; the
// tables outlive every use of them during one load.
#pragma once
#include "engine/core/ozmanimobject.h"
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmlist.h"
#include "engine/core/ozmmorphdata.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A reference-counted record: deleted when its count reaches 0 with destroy.
class ozmSharedRecord : public ozmObject {
public:
    int Release(bool destroy) override;
};

// Vertex format bits the model formats use.
enum : uint32_t {
    OZM_VF_POSITION = 0x1,
    OZM_VF_NORMAL = 0x2,
    OZM_VF_COLOR = 0x20,
    OZM_VF_TEX1 = 0x100,
    OZM_VF_TEX2 = 0x200,
    OZM_VF_TEX3 = 0x400,
    OZM_VF_TEX4 = 0x800,
};

// Texture sets of a format: 0x800 gives 4, else 0x400 3, 0x200 2, 0x100 1, else 0.
int ozmTextureSetCount(uint32_t format);
// Floats of one vertex: position, normal with 0x2, two per texture set (the colour is apart).
int ozmVertexFloatCount(uint32_t format);

struct ozmTimeValue {
    float time = 0.0f;
    float value = 0.0f;
    bool operator==(const ozmTimeValue&) const = default;
};

struct ozmVertexSetData {
    uint32_t format = OZM_VF_POSITION | OZM_VF_NORMAL;
    int32_t vertexCount = 0;
    std::vector<float> values;                   // vertexCount x ozmVertexFloatCount(format)
    std::vector<uint32_t> colors;                // one per vertex with OZM_VF_COLOR, else empty
    std::vector<std::vector<int32_t>> boneLists; // per bone, the vertices it moves
    bool operator==(const ozmVertexSetData&) const = default;
};

class ozmVertexSetRecord : public ozmSharedRecord {
public:
    ozmVertexSetData data;
    // A new record (count 1) with a copy of the data.
    ozmVertexSetRecord* Duplicate() const;
};

struct ozmIndexListData {
    std::vector<uint32_t> indices;
    bool strip = false; // the indices are one triangle strip
    bool operator==(const ozmIndexListData&) const = default;
};

class ozmIndexListRecord : public ozmSharedRecord {
public:
    ozmIndexListData data;
};

// Material record kinds, by what follows the colours.
enum : uint8_t {
    OZM_MATERIAL_PLAIN = 0,
    OZM_MATERIAL_SHADER = 1,      // an effect description file name follows
    OZM_MATERIAL_SHADER_ANIM = 2, // thirteen animated channels, then the effect name
};
constexpr int kOzmMaterialChannels = 13;

struct ozmMaterialData {
    uint8_t kind = OZM_MATERIAL_PLAIN;
    std::string textures[3]; // diffuse, bump, environment; "" for none
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float emissive[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float power = 0.0f;
    float factor = 0.0f;
    std::array<std::vector<ozmTimeValue>, kOzmMaterialChannels> channels;
    std::string effect;
    bool operator==(const ozmMaterialData&) const = default;
};

struct ozmMaterialGroupItem {
    int32_t count = 0; // the entry's triangle count
    std::string material;
    bool operator==(const ozmMaterialGroupItem&) const = default;
};

struct ozmMaterialGroupData {
    std::vector<ozmMaterialGroupItem> entries;
    bool operator==(const ozmMaterialGroupData&) const = default;
};

struct ozmMaterialGroupRecord {
    ozmMaterialGroupData data;
    std::vector<const ozmMaterialData*> materials; // parallel to the entries, borrowed
};

// The skin weights of one mesh as read from a file.
struct ozmSkinRecord {
    std::vector<std::string> boneNames;
    int32_t vertexCount = 0;
    std::vector<uint16_t> influenceCounts; // per vertex
    std::vector<int32_t> boneIndices;      // all vertices' influences in order
    std::vector<float> weights;            // parallel to boneIndices
    std::vector<int32_t> vertexList;       // empty as read
    int32_t partNumber = -1;
    int32_t formatted = 0;
    int32_t maxInfluences = 0;
    uint8_t variant = 0;
    bool operator==(const ozmSkinRecord&) const = default;
};

// One skinning record of a file: a single record ("skinning") or a formatted list.
struct ozmSkinningData {
    bool formatted = false;
    uint8_t variant = 0;
    std::vector<ozmSkinRecord> records;
    bool operator==(const ozmSkinningData&) const = default;
};

// One key of any channel: position and scale use value[0..2], rotation value[0..3] in
// quaternion order (x, y, z, w), spline keys add the five spline parameters, morph keys name
// their target vertex set.
struct ozmKeyData {
    float time = 0.0f;
    float value[4] = {};
    float spline[5] = {}; // tension, bias, continuity, ease-from, ease-to
    std::string target;
    bool operator==(const ozmKeyData&) const = default;
};

// Key list kinds, in table order.
enum ozmKeyListKind : int {
    OZM_KEYS_POS = 0,
    OZM_KEYS_ROT,
    OZM_KEYS_SCALE,
    OZM_KEYS_POS_SPLINE,
    OZM_KEYS_ROT_SPLINE,
    OZM_KEYS_SCALE_SPLINE,
    OZM_KEYS_MORPH,
    OZM_KEY_KINDS
};
// A time of exactly this ends a key list; kClipSeparatorTime separates clips.
constexpr float kKeyListEndTime = -1.0f;
constexpr float kClipSeparatorTime = -2.0f;

struct ozmKeyListData {
    std::vector<ozmKeyData> keys; // after thinning; separators kept
    bool operator==(const ozmKeyListData&) const = default;
};

struct ozmKeyListRecord {
    ozmKeyListRecord() = default;
    ~ozmKeyListRecord();
    ozmKeyListRecord(const ozmKeyListRecord&) = delete;
    ozmKeyListRecord& operator=(const ozmKeyListRecord&) = delete;
    ozmKeyListData data;
    // Morph keys: per key, an own copy of its target vertex set or null.
    std::vector<ozmVertexSetRecord*> targets;
};

struct ozmMorphChannelData {
    float key = 0.0f;
    std::vector<int32_t> indices; // target indices
    std::vector<float> weights;   // parallel to indices
    bool operator==(const ozmMorphChannelData&) const = default;
};

struct ozmMorphArrays {
    std::vector<uint32_t> first;
    std::vector<uint32_t> second; // compressedCount values
    std::vector<uint32_t> third;  // compressedCount values
    bool operator==(const ozmMorphArrays&) const = default;
};

struct ozmMorphingData {
    std::vector<std::string> targets; // base names; the vertex set is name + "_Vertex"
    std::vector<ozmMorphChannelData> channels;
    bool compressed = false;
    int32_t compressedCount = 0;
    std::vector<ozmMorphArrays> arrays; // one per target when compressed
    bool operator==(const ozmMorphingData&) const = default;
};

// A morphing as a frame owns it: the data and one reference on each target vertex set.
class ozmMorphRecord : public ozmMorphData {
public:
    ozmMorphRecord() = default;
    ~ozmMorphRecord() override;
    ozmMorphRecord(const ozmMorphRecord&) = delete;
    ozmMorphRecord& operator=(const ozmMorphRecord&) = delete;
    ozmMorphData* Clone() const override;

    ozmMorphingData data;
    std::vector<ozmVertexSetRecord*> targets; // parallel to data.targets, one reference each
    uint8_t flags[2] = {0, 0};                // both set for compressed morphings
};

// Frame record kinds.
enum : int32_t {
    OZM_NODE_FRAME = 0,     // "XS0Frame", id 1
    OZM_NODE_FRAME_XS1 = 1, // "XS1Frame", id 18: one more line (name) after the index list
    OZM_NODE_PLAIN = 2,     // "node", id 27: no position
};

struct ozmNodeData {
    int32_t kind = OZM_NODE_FRAME;
    float position[3] = {};
    std::string materialGroup, vertexSet, indexList, skinning;
    std::string posKeys, rotKeys, scaleKeys, morphing;
    std::string parent, child, sister;
    bool operator==(const ozmNodeData&) const = default;
};

// One frame or node record. Pointers are borrowed from the tables; the animation set and the
// morph data are owned until the assembly hands them to the frame.
class ozmNodeRecord {
public:
    ozmNodeRecord() = default;
    ~ozmNodeRecord();
    ozmNodeRecord(const ozmNodeRecord&) = delete;
    ozmNodeRecord& operator=(const ozmNodeRecord&) = delete;

    ozmNodeData data;
    ozmMaterialGroupRecord* materialGroup = nullptr;
    ozmVertexSetRecord* vertexSet = nullptr;
    ozmIndexListRecord* indexList = nullptr;
    ozmSkinningData* skinning = nullptr;
    ozmAnimSet* animSet = nullptr;   // one reference held
    ozmMorphRecord* morph = nullptr; // owned
};

struct ozmCameraData {
    int32_t version = 1; // 1 "camera", 2 "camera2" (lens values), 3 "camera3" (and tracks)
    int32_t type = 0;    // 0 fixed eye and target, 1 frame-driven
    float eye[3] = {0.0f, 0.0f, 10.0f};
    float target[3] = {};
    std::string eyeNode, targetNode; // type 1; "" when not found
    int32_t mode = 0;                // 2 free look-at (type 0), 3 frame-driven (type 1)
    bool lookAlongEye = false;
    float nearPlane = 1.0f;
    float farPlane = 100000.0f;
    float fovA = 0.5235987756f; // pi/6
    float fovB = 0.5235987756f;
    std::vector<ozmTimeValue> trackA, trackB;
    bool operator==(const ozmCameraData&) const = default;
};

struct ozmLightData {
    int32_t type = 0;
    float position[3] = {};
    float direction[3] = {};
    float diffuse[3] = {1.0f, 1.0f, 1.0f};
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
    float theta = 0.7853981634f;
    float phi = 0.7853981634f;
    float extra[2] = {};
    uint8_t flags[3] = {1, 0, 0};
    std::string bulbTexture;
    bool operator==(const ozmLightData&) const = default;
};

// The particle system's parameters in file order. Each slot is one of: 'i' a 32-bit integer,
// 'h' an integer stored in 16 bits by the binary form, 'w' a 4-byte integer, 'f' a float,
// 'b' a flag (0 or 1).
constexpr char kOzmParticleLayout[] = "ifffffhfb"
                                      "ffffffffffffhb"
                                      "hffffffffffb"
                                      "fhwffb"
                                      "b";
constexpr int kOzmParticleParams = sizeof(kOzmParticleLayout) - 1;

struct ozmParticleData {
    std::array<int32_t, kOzmParticleParams> ints{}; // slots 'i', 'h', 'w', 'b'
    std::array<float, kOzmParticleParams> floats{}; // slots 'f'
    std::vector<std::string> emitters;              // node names (only found ones as read)
    bool operator==(const ozmParticleData&) const = default;
};

bool operator==(const ozmAnimParams& a, const ozmAnimParams& b);

template <class T> struct ozmNamed {
    std::string name;
    T data;
    bool operator==(const ozmNamed&) const = default;
};

// A whole model file as plain values, in the tables' order. What the writers take and what
// ozmDescribeRecords gives back.
struct ozmModelDesc {
    std::vector<ozmNamed<ozmMaterialData>> materials;
    std::vector<ozmNamed<ozmMaterialGroupData>> materialGroups;
    std::vector<ozmNamed<ozmVertexSetData>> vertexSets;
    std::vector<ozmNamed<ozmIndexListData>> indexLists;
    std::vector<ozmNamed<ozmSkinningData>> skinnings;
    std::array<std::vector<ozmNamed<ozmKeyListData>>, OZM_KEY_KINDS> keyLists;
    std::vector<ozmNamed<ozmMorphingData>> morphings;
    std::vector<ozmNamed<ozmNodeData>> nodes;
    std::vector<ozmNamed<ozmCameraData>> cameras;
    std::vector<ozmNamed<ozmLightData>> lights;
    std::vector<ozmNamed<ozmParticleData>> particles;
    std::vector<ozmAnimParams> clips;
    bool operator==(const ozmModelDesc&) const = default;
};

// Called after every record: (fraction of the file read, fraction of the expected records).
using ozmLoadProgressHook = void (*)(float fileFraction, float recordFraction);

// The tables one read fills, and the counters of that read.
class ozmLoadRecords {
public:
    ozmLoadRecords() = default;
    ~ozmLoadRecords() { Clear(); }
    ozmLoadRecords(const ozmLoadRecords&) = delete;
    ozmLoadRecords& operator=(const ozmLoadRecords&) = delete;

    ozmList<ozmMaterialData*> materials;
    ozmList<ozmMaterialGroupRecord*> materialGroups;
    ozmList<ozmIndexListRecord*> indexLists;
    ozmList<ozmVertexSetRecord*> vertexSets;
    ozmList<ozmNodeRecord*> nodes;
    ozmList<ozmSkinningData*> skinnings;
    ozmList<ozmLightData*> lights;
    ozmList<ozmMorphRecord*> morphings;
    ozmList<ozmCameraData*> cameras;
    ozmList<ozmParticleData*> particles;
    std::array<ozmList<ozmKeyListRecord*>, OZM_KEY_KINDS> keyLists;
    std::vector<ozmAnimParams> clips;
    int32_t cameraCount = 0;
    int32_t lightCount = 0;

    // Read state.
    int32_t keyStep = 1; // key thinning step, at least 1
    int32_t recordsRead = 0;
    int32_t recordsExpected = 5000;
    float progress = 0.0f;
    ozmLoadProgressHook progressHook = nullptr;

    // Empties every table and the clip table and zeroes the counters.
    void Clear();
    // progress = position / size; calls the hook when set.
    void UpdateProgress(int32_t position, int32_t size);
};

// The records as plain values (names of references, key lists, clips) in table order.
ozmModelDesc ozmDescribeRecords(const ozmLoadRecords& records);

// Key thinning: counts keys read since the last kept one; a key at time 5.0 or earlier, or
// the step-th key, is kept.
class ozmKeyThinner {
public:
    explicit ozmKeyThinner(int32_t step) : step_(step < 1 ? 1 : step) {}
    bool Keep(float time)
    {
        ++counter_;
        if (time <= 5.0f || counter_ >= step_) {
            counter_ = 0;
            return true;
        }
        return false;
    }

private:
    int32_t step_;
    int32_t counter_ = 0;
};

// Builds a frame's animation set from its three key lists (null for none), cutting each at its
// clip separators into tracks 0, 1, ... Null when no track results.
ozmAnimSet* ozmBuildAnimSet(const ozmKeyListData* position, bool positionSpline,
                            const ozmKeyListData* rotation, bool rotationSpline, const ozmKeyListData* scale,
                            bool scaleSpline);

// Resolves a node record's references by name against the tables: material group, vertex set,
// index list, skinning, the three key lists (built into the record's animation set) and the
// morphing (taken over from its table; one that is not found is ignored). Returns 0, or the
// error code (ozmErrorCode) of what was missing: the material table, vertex, index or skinning
// reference, or OZM_E_DEFAULT_DEVICE_UNSUPPORTED (the code this loader has always reported)
// for a key list.
int ozmLinkNodeRecord(ozmLoadRecords& records, ozmNodeRecord& node);

// A morphing's target for base name: the vertex set name + "_Vertex", shared, or a new empty
// one.
ozmVertexSetRecord* ozmFindMorphTargetRecord(ozmLoadRecords& records, const std::string& baseName);

// Appends a new, empty record under name to one of the tables, which owns it.
template <class T> T* ozmAddRecord(ozmList<T*>& table, const char* name)
{
    auto* record = new T;
    table.Append(record, name);
    return record;
}

// Appends a skin record of the skinning's variant for a reader to fill; in a formatted list it
// carries its part number.
ozmSkinRecord& ozmAddSkinRecord(ozmSkinningData& skinning, int32_t part);

// Clip defaults and the rules every clip record follows; appends to the clip table.
void ozmAddClip(ozmLoadRecords& records, ozmAnimParams clip);

// Appends a morph key if the thinner keeps it; a named target ("" for none) is copied from the
// vertex-set table into the key list. False when the target is not in the table.
bool ozmAddMorphKey(ozmLoadRecords& records, ozmKeyListRecord& list, const ozmKeyData& key,
                    ozmKeyThinner& thinner);

// A type-1 camera's eye and target nodes: names not in the node table are left empty; an eye
// without a target looks along the eye frame.
void ozmSetCameraNodes(ozmLoadRecords& records, ozmCameraData& camera, const std::string& eye,
                       const std::string& target);

// Adds an emitter node to a particle system when the node table has it.
void ozmAddEmitter(ozmLoadRecords& records, ozmParticleData& particles, const std::string& node);

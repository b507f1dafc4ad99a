// The binary form of the engine's model format.
//
// Little-endian throughout: a u16 header word (a version number, not interpreted), then
// records, each a u16 id and its payload, up to the end record (id 16). Names are
// zero-terminated and padded to an even length. The records are those of the text form, with
// the same tables, names and rules; see docs/model-format.md for the byte layout.
//
// Every count is checked against the bytes left before anything is sized by it, and a record
// that the data ends inside fails, as does data that ends before the end record: a cut file
// never reads as a smaller model.
#pragma once
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloadrecords.h"

#include <string>

// Record ids of the binary form.
enum ozmBinaryRecordId : uint16_t {
    OZM_REC_FRAME = 1,
    OZM_REC_MATERIAL = 2,
    OZM_REC_GROUP16 = 3,
    OZM_REC_INDEX16 = 4,
    OZM_REC_VERTEX_SETS = 5,
    OZM_REC_POSKEYS = 7,
    OZM_REC_ROTKEYS = 8,
    OZM_REC_SCALEKEYS = 9,
    OZM_REC_MORPHKEYS = 10,
    OZM_REC_CLIPS = 13,
    OZM_REC_CAMERA = 14,
    OZM_REC_END = 16,
    OZM_REC_FRAME_XS1 = 18,
    OZM_REC_ROTSPLINE = 20,
    OZM_REC_POSSPLINE = 21,
    OZM_REC_SCALESPLINE = 22,
    OZM_REC_STRIP16 = 23,
    OZM_REC_VERTEX_FORMAT = 24,
    OZM_REC_OBJECT_COUNT = 25,
    OZM_REC_SKINNING = 26,
    OZM_REC_NODE = 27,
    OZM_REC_BONE_LISTS = 28,
    OZM_REC_INDEX32 = 29,
    OZM_REC_STRIP32 = 30,
    OZM_REC_MATERIAL_SHADER = 31,
    OZM_REC_GROUP32 = 32,
    OZM_REC_MORPHING = 33,
    OZM_REC_MORPHING_COMPRESSED = 34,
    OZM_REC_FORMATTED_SKINNING = 35,
    OZM_REC_CAMERA3 = 36,
    OZM_REC_SKINNING2 = 37,
    OZM_REC_FORMATTED_SKINNING2 = 38,
    OZM_REC_LIGHT = 39,
    OZM_REC_MATERIAL_SHADER_ANM = 40,
    OZM_REC_PARTICLES = 41,
};

class ozmBinaryModelReader {
public:
    ozmBinaryModelReader(ozmFileReader& file, ozmLoadRecords& records) : file_(file), records_(records) {}

    // Reads the whole open file; false as soon as a record fails or the data ends before the
    // end record.
    bool Read();

private:
    bool Bytes(void* out, int n);
    template <typename T> bool Int(T& out); // a little-endian 16- or 32-bit integer
    bool F32(float& out);
    bool F32s(float* out, int n);
    bool Name(std::string& out);    // as stored
    bool RefName(std::string& out); // "" for an empty name or "NULL"
    // Reads a record's name and appends a new record of that name to table; null when the data
    // ends first.
    template <class T> T* NewRecord(ozmList<T*>& table);
    bool Fits(uint64_t count, uint64_t itemBytes) const;
    bool Record(uint16_t id);

    bool ReadNode(uint16_t id);
    bool ReadMaterial(uint16_t id);
    bool ReadMaterialGroup(uint16_t id);
    bool ReadIndexList(uint16_t id);
    bool ReadVertexSet(uint16_t id);
    bool ReadBoneLists();
    bool ReadSkinning(uint16_t id);
    bool ReadSkinRecord(ozmSkinRecord& record);
    bool ReadKeyList(int kind);
    bool ReadMorphKeys();
    bool ReadClips();
    bool ReadCamera(uint16_t id);
    bool ReadMorphing(uint16_t id);
    bool ReadLight();
    bool ReadParticleSystem();

    ozmFileReader& file_;
    ozmLoadRecords& records_;
    char name_[kOzmLineSize] = {};
};

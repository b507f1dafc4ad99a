/*
 * Reads a model stored as little-endian binary records into the shared load records, one record at
 * a time, until the end id. Read takes the header word, then loops and hands each id to Record,
 * which dispatches to a ReadX method for each record family. Each of those reads its payload
 * through the primitive readers Bytes, Int, F32, F32s, Name and RefName, and all of these return
 * false once the file runs out. Most ReadX methods first call NewRecord, which reads the record's
 * name and appends a record to its table, then fill the record's fields in stored order. Counts
 * taken from the data pass Fits before anything is sized by them, and any false return ends the
 * whole read.
 */
#include "engine/load/ozmloadb.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmtoken.h"

#include <cstring>

namespace {

// Little-endian values from bytes, whatever the machine's order.
uint32_t LittleEndian(const uint8_t* b, int n)
{
    // Bytes are folded in from the last one down, so b[0] ends up lowest: for n = 2 and bytes
    // 0x34, 0x12 the loop makes 0x12, then 0x1234.
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

// Every vertex-format bit that ReadVertexSet knows how to fill.
constexpr uint32_t kAllowedFormatBits =
    OZM_VF_POSITION | OZM_VF_NORMAL | OZM_VF_COLOR | OZM_VF_TEX1 | OZM_VF_TEX2 | OZM_VF_TEX3 | OZM_VF_TEX4;

// Only the bits the vertex reader fills, positions always, at most one texture-set bit.
bool FormatReadable(uint32_t format)
{
    // A bit outside the allowed set, or a missing position bit, rejects the format.
    if ((format & ~kAllowedFormatBits) || !(format & OZM_VF_POSITION))
        return false;
    uint32_t tex = format & (OZM_VF_TEX1 | OZM_VF_TEX2 | OZM_VF_TEX3 | OZM_VF_TEX4);
    // tex & (tex - 1) clears the lowest set bit, so the result is zero only when no texture bit or
    // exactly one is set; TEX1 | TEX2 leaves TEX2 and fails.
    return (tex & (tex - 1)) == 0;
}

} // namespace

bool ozmBinaryModelReader::Bytes(void* out, int n)
{
    // A short read counts as failure, so every caller stops at the end of the data instead of
    // using partly filled bytes.
    return file_.Read(out, n) == n;
}

template <typename T> bool ozmBinaryModelReader::Int(T& out)
{
    uint8_t b[sizeof(T)];
    if (!Bytes(b, sizeof(T)))
        return false;
    // For a signed T the cast keeps the two's-complement value, so bytes FF FF read into an
    // int16_t give -1.
    out = static_cast<T>(LittleEndian(b, sizeof(T)));
    return true;
}

bool ozmBinaryModelReader::F32(float& out)
{
    uint32_t v = 0;
    if (!Int(v))
        return false;
    // The 32 bits are copied into the float unchanged, which keeps the IEEE bit pattern without an
    // aliasing cast.
    std::memcpy(&out, &v, 4);
    return true;
}

bool ozmBinaryModelReader::F32s(float* out, int n)
{
    // Stops at the first float the data lacks; elements of out before it are already written.
    for (int i = 0; i < n; ++i)
        if (!F32(out[i]))
            return false;
    return true;
}

bool ozmBinaryModelReader::Name(std::string& out)
{
    int length = 0;
    // Characters are gathered into the name_ member buffer until a zero byte; that buffer is
    // reused by every call and copied into out at the end.
    for (;;) {
        uint8_t c = 0;
        if (!Bytes(&c, 1))
            return false;
        if (c == 0)
            break;
        // This keeps room for the terminator written after the loop, so a name that reaches
        // kOzmLineSize - 1 characters fails the record rather than being cut short.
        if (length >= kOzmLineSize - 1)
            return false; // longer than any name the buffer holds
        name_[length++] = static_cast<char>(c);
    }
    name_[length] = '\0';
    // The zero included, names take an even number of bytes.
    if ((length + 1) % 2 != 0) {
        // A name of even length takes an odd number of bytes with its zero, so one pad byte
        // follows: "ab" takes 3 bytes plus 1 pad, while "abc" takes exactly 4.
        uint8_t pad = 0;
        if (!Bytes(&pad, 1))
            return false;
    }
    out.assign(name_, static_cast<size_t>(length));
    return true;
}

bool ozmBinaryModelReader::RefName(std::string& out)
{
    if (!Name(out))
        return false;
    // The literal name NULL means no reference and becomes an empty string, the same as a
    // zero-length name.
    if (out == "NULL")
        out.clear();
    return true;
}

template <class T> T* ozmBinaryModelReader::NewRecord(ozmList<T*>& table)
{
    std::string name;
    // The record joins its table on its name alone, before its payload is read; if the payload
    // then fails, nothing here takes it out again, and Read returns false.
    return Name(name) ? ozmAddRecord(table, name.c_str()) : nullptr;
}

bool ozmBinaryModelReader::Fits(uint64_t count, uint64_t itemBytes) const
{
    // These are the bytes still unread; a count passes only when count items of itemBytes each
    // could still be present.
    uint64_t left = static_cast<uint64_t>(file_.GetSize() - file_.GetPosition());
    // Both factors are 64-bit and come from counts of 32 bits or less, so the product cannot wrap:
    // 3 items of 4 bytes need 12, and with 10 bytes left the check fails.
    return count * itemBytes <= left;
}

bool ozmBinaryModelReader::Read()
{
    uint16_t header = 0;
    // The header word is read and dropped; its value never changes how the records are read.
    if (!Int(header))
        return false;
    for (;;) {
        uint16_t id = 0;
        // Data that ends here means no end record was found, and the read fails.
        if (!Int(id))
            return false; // the data ended before the end record
        if (id == OZM_REC_END)
            return true;
        if (!Record(id))
            return false;
        // recordsRead and the progress update, which scales file position against file size, feed
        // the loader's progress value.
        ++records_.recordsRead;
        records_.UpdateProgress(file_.GetPosition(), file_.GetSize());
    }
}

bool ozmBinaryModelReader::Record(uint16_t id)
{
    // Records carry no length of their own, so an id this switch does not know cannot be skipped,
    // and it ends the read with a report.
    switch (id) {
    case OZM_REC_FRAME:
    case OZM_REC_FRAME_XS1:
    case OZM_REC_NODE:
        return ReadNode(id);
    case OZM_REC_MATERIAL:
    case OZM_REC_MATERIAL_SHADER:
    case OZM_REC_MATERIAL_SHADER_ANM:
        return ReadMaterial(id);
    case OZM_REC_GROUP16:
    case OZM_REC_GROUP32:
        return ReadMaterialGroup(id);
    case OZM_REC_INDEX16:
    case OZM_REC_INDEX32:
    case OZM_REC_STRIP16:
    case OZM_REC_STRIP32:
        return ReadIndexList(id);
    case OZM_REC_VERTEX_SETS:
    case OZM_REC_VERTEX_FORMAT:
        return ReadVertexSet(id);
    case OZM_REC_BONE_LISTS:
        return ReadBoneLists();
    case OZM_REC_SKINNING:
    case OZM_REC_SKINNING2:
    case OZM_REC_FORMATTED_SKINNING:
    case OZM_REC_FORMATTED_SKINNING2:
        return ReadSkinning(id);
    case OZM_REC_POSKEYS:
        return ReadKeyList(OZM_KEYS_POS);
    case OZM_REC_ROTKEYS:
        return ReadKeyList(OZM_KEYS_ROT);
    case OZM_REC_SCALEKEYS:
        return ReadKeyList(OZM_KEYS_SCALE);
    case OZM_REC_POSSPLINE:
        return ReadKeyList(OZM_KEYS_POS_SPLINE);
    case OZM_REC_ROTSPLINE:
        return ReadKeyList(OZM_KEYS_ROT_SPLINE);
    case OZM_REC_SCALESPLINE:
        return ReadKeyList(OZM_KEYS_SCALE_SPLINE);
    case OZM_REC_MORPHKEYS:
        return ReadMorphKeys();
    case OZM_REC_CLIPS:
        return ReadClips();
    case OZM_REC_CAMERA:
    case OZM_REC_CAMERA3:
        return ReadCamera(id);
    case OZM_REC_OBJECT_COUNT: {
        uint32_t count = 0;
        if (!Int(count))
            return false;
        // This replaces the loader's default guess at how many records to expect.
        records_.recordsExpected = static_cast<int32_t>(count);
        return true;
    }
    case OZM_REC_MORPHING:
    case OZM_REC_MORPHING_COMPRESSED:
        return ReadMorphing(id);
    case OZM_REC_LIGHT:
        return ReadLight();
    case OZM_REC_PARTICLES:
        return ReadParticleSystem();
    default:
        OZM_REPORT(OZM_E_UNKNOWN_DATA_TYPE, OZM_CRITICAL);
        return false;
    }
}

bool ozmBinaryModelReader::ReadNode(uint16_t id)
{
    auto* node = NewRecord(records_.nodes);
    if (!node)
        return false;
    ozmNodeData& d = node->data;
    // The id picks the node kind; only the two frame ids carry a position, so plain nodes skip
    // those three floats.
    d.kind = id == OZM_REC_FRAME       ? OZM_NODE_FRAME
             : id == OZM_REC_FRAME_XS1 ? OZM_NODE_FRAME_XS1
                                       : OZM_NODE_PLAIN;
    if (id != OZM_REC_NODE && !F32s(d.position, 3))
        return false;
    // Each reference is a name that is empty for none; these three are the node's material group,
    // vertex set and index list.
    if (!RefName(d.materialGroup) || !RefName(d.vertexSet) || !RefName(d.indexList))
        return false;
    std::string skipped;
    // XS1 frames hold one extra name at this point, read only to keep the data in step and then
    // dropped.
    if (id == OZM_REC_FRAME_XS1 && !Name(skipped))
        return false;
    if (!RefName(d.skinning) || !RefName(d.posKeys) || !RefName(d.rotKeys) || !RefName(d.scaleKeys) ||
        !RefName(d.morphing) || !RefName(d.parent) || !RefName(d.child) || !RefName(d.sister))
        return false;
    // The node is accepted only when ozmLinkNodeRecord returns zero; a result above 1 is also
    // reported, with the result itself as the error code.
    int missing = ozmLinkNodeRecord(records_, *node);
    if (missing > 1)
        OZM_REPORT(missing, OZM_CRITICAL);
    return missing == 0;
}

bool ozmBinaryModelReader::ReadMaterial(uint16_t id)
{
    auto* m = NewRecord(records_.materials);
    if (!m)
        return false;
    m->kind = id == OZM_REC_MATERIAL          ? OZM_MATERIAL_PLAIN
              : id == OZM_REC_MATERIAL_SHADER ? OZM_MATERIAL_SHADER
                                              : OZM_MATERIAL_SHADER_ANIM;
    // Each texture slot is read in turn as a reference name.
    for (auto& texture : m->textures)
        if (!RefName(texture))
            return false;
    if (!F32s(m->diffuse, 4) || !F32s(m->ambient, 4) || !F32s(m->specular, 4) || !F32s(m->emissive, 4) ||
        !F32(m->power) || !F32(m->factor))
        return false;
    if (m->kind == OZM_MATERIAL_SHADER_ANIM) {
        for (auto& channel : m->channels) {
            uint32_t n = 0;
            // Each channel is a u32 count of pairs, a time and a value of 4 bytes each, which is
            // why Fits checks 8 bytes an item.
            if (!Int(n) || !Fits(n, 8))
                return false;
            channel.resize(n);
            for (auto& tv : channel)
                if (!F32(tv.time) || !F32(tv.value))
                    return false;
        }
    }
    // Only the two shader kinds store an effect name; a plain material ends after the colour
    // block.
    return m->kind == OZM_MATERIAL_PLAIN || RefName(m->effect);
}

bool ozmBinaryModelReader::ReadMaterialGroup(uint16_t id)
{
    std::string name;
    uint16_t n = 0;
    // Groups read their name with Name rather than NewRecord, and also read their u16 entry count
    // before being added to the table.
    if (!Name(name) || !Int(n))
        return false;
    auto* group = ozmAddRecord(records_.materialGroups, name.c_str());
    for (uint16_t i = 0; i < n; ++i) {
        ozmMaterialGroupItem entry;
        // The 16-bit form stores each entry's count in two bytes, widened into entry.count, while
        // the 32-bit form reads entry.count at its own width.
        if (id == OZM_REC_GROUP16) {
            uint16_t count = 0;
            if (!Int(count))
                return false;
            entry.count = count;
        } else if (!Int(entry.count)) {
            return false;
        }
        if (!Name(entry.material))
            return false;
        // A group may name only materials read earlier in the file; an unknown name fails the
        // record with a report.
        auto* material = records_.materials.Find(entry.material.c_str(), false);
        if (!material) {
            OZM_REPORT(OZM_E_MATERIAL_REFERENCE_NOT_FOUND, OZM_CRITICAL);
            return false;
        }
        group->data.entries.push_back(entry);
        // Entries and resolved material payloads are pushed side by side, so index i in each
        // refers to the same entry.
        group->materials.push_back(material->payload);
    }
    return true;
}

bool ozmBinaryModelReader::ReadIndexList(uint16_t id)
{
    auto* list = NewRecord(records_.indexLists);
    if (!list)
        return false;
    const bool strip = id == OZM_REC_STRIP16 || id == OZM_REC_STRIP32;
    const bool wide = id == OZM_REC_INDEX32 || id == OZM_REC_STRIP32;
    list->data.strip = strip;
    uint32_t count = 0;
    if (!Int(count))
        return false;
    // Indices take 4 bytes in the 32-bit forms and 2 otherwise; a strip with no indices is
    // rejected, as is a count the remaining data cannot hold.
    if (!Fits(count, wide ? 4 : 2) || (strip && count == 0)) {
        OZM_REPORT(OZM_E_INDEX_OBJECT_FAILED, OZM_CRITICAL);
        return false;
    }
    list->data.indices.resize(count);
    for (uint32_t& index : list->data.indices) {
        if (wide) {
            if (!Int(index))
                return false;
        } else {
            uint16_t narrow = 0;
            if (!Int(narrow))
                return false;
            index = narrow;
        }
    }
    return true;
}

bool ozmBinaryModelReader::ReadVertexSet(uint16_t id)
{
    // Vertex-set records store a set count instead of a format; counts 0 to 4 index this table,
    // and any larger count takes 0x103.
    static const uint32_t kFormats[] = {0x3, 0x103, 0x203, 0x403, 0x803};
    auto* set = NewRecord(records_.vertexSets);
    if (!set)
        return false;
    ozmVertexSetData& d = set->data;
    if (id == OZM_REC_VERTEX_SETS) {
        uint16_t sets = 0;
        if (!Int(sets))
            return false;
        d.format = sets <= 4 ? kFormats[sets] : 0x103;
    } else if (!Int(d.format)) {
        return false;
    }
    uint32_t count = 0;
    if (!Int(count))
        return false;
    // floats is the number of floats per vertex for this format; a colour, when present, is a
    // separate u32 kept outside values.
    const int floats = ozmVertexFloatCount(d.format);
    const bool colors = (d.format & OZM_VF_COLOR) != 0;
    // A vertex needs 4 bytes for each float and 4 more for a colour, so with 8 floats and a colour
    // it takes 36 bytes.
    if (!FormatReadable(d.format) || !Fits(count, 4u * static_cast<uint32_t>(floats + (colors ? 1 : 0)))) {
        OZM_REPORT(OZM_E_VERTEX_OBJECT_FAILED, OZM_CRITICAL);
        return false;
    }
    d.vertexCount = static_cast<int32_t>(count);
    d.values.resize(static_cast<size_t>(count) * static_cast<size_t>(floats));
    if (colors)
        d.colors.resize(count);
    const bool normals = (d.format & OZM_VF_NORMAL) != 0;
    for (uint32_t v = 0; v < count; ++v) {
        float* out = d.values.data() + static_cast<size_t>(v) * static_cast<size_t>(floats);
        // Each vertex is stored as position, or position and normal, then the colour word, then
        // the remaining floats; with 8 floats and normals that is 6 floats, the colour, then 2
        // floats.
        if (!F32s(out, normals ? 6 : 3))
            return false;
        if (colors && !Int(d.colors[v]))
            return false;
        if (!F32s(out + (normals ? 6 : 3), floats - (normals ? 6 : 3)))
            return false;
    }
    return true;
}

bool ozmBinaryModelReader::ReadBoneLists()
{
    uint32_t bones = 0;
    // Bone lists belong to the vertex set read last, so the record fails when no vertex set has
    // been read yet; each list needs at least its 4-byte count.
    if (!records_.vertexSets.tail || !Int(bones) || !Fits(bones, 4))
        return false;
    auto& lists = records_.vertexSets.tail->payload->data.boneLists;
    // assign replaces any lists that an earlier bone-list record gave the same set.
    lists.assign(bones, {});
    for (auto& list : lists) {
        uint32_t n = 0;
        if (!Int(n) || !Fits(n, 4))
            return false;
        list.resize(n);
        for (int32_t& index : list)
            if (!Int(index))
                return false;
    }
    return true;
}

bool ozmBinaryModelReader::ReadSkinRecord(ozmSkinRecord& record)
{
    int16_t bones = 0;
    // Each bone name takes at least two bytes, its zero and a pad, so the count is checked at 2
    // bytes a name; a negative count fails.
    if (!Int(bones) || bones < 0 || !Fits(static_cast<uint64_t>(bones), 2))
        return false;
    for (int16_t i = 0; i < bones; ++i) {
        std::string bone;
        if (!Name(bone))
            return false;
        record.boneNames.push_back(bone);
    }
    uint32_t vertices = 0;
    // Each vertex stores at least its 2-byte influence count.
    if (!Int(vertices) || !Fits(vertices, 2))
        return false;
    record.vertexCount = static_cast<int32_t>(vertices);
    record.influenceCounts.reserve(vertices);
    for (uint32_t v = 0; v < vertices; ++v) {
        int16_t k = 0;
        // Each influence is an i16 bone index and an f32 weight, 6 bytes in all.
        if (!Int(k) || k < 0 || !Fits(static_cast<uint64_t>(k), 6))
            return false;
        record.influenceCounts.push_back(static_cast<uint16_t>(k));
        // maxInfluences keeps the largest influence count of any vertex in this record.
        record.maxInfluences = std::max<int32_t>(record.maxInfluences, k);
        for (int16_t i = 0; i < k; ++i) {
            int16_t bone = 0;
            float weight = 0.0f;
            if (!Int(bone) || !F32(weight))
                return false;
            // Bone indices and weights are flat arrays: each vertex's influences follow those of
            // the vertices before it, and influenceCounts gives the length of each run.
            record.boneIndices.push_back(bone);
            record.weights.push_back(weight);
        }
    }
    return true;
}

bool ozmBinaryModelReader::ReadSkinning(uint16_t id)
{
    auto* skinning = NewRecord(records_.skinnings);
    if (!skinning)
        return false;
    // Both "2" ids set variant 1, and both formatted ids set formatted; the layout read below is
    // the same for either variant.
    const uint8_t variant = (id == OZM_REC_SKINNING2 || id == OZM_REC_FORMATTED_SKINNING2) ? 1 : 0;
    skinning->variant = variant;
    skinning->formatted = id == OZM_REC_FORMATTED_SKINNING || id == OZM_REC_FORMATTED_SKINNING2;
    if (!skinning->formatted) {
        // An unformatted skinning holds a single skin record, added with part -1.
        return ReadSkinRecord(ozmAddSkinRecord(*skinning, -1));
    }
    uint16_t count = 0;
    if (!Int(count))
        return false;
    for (uint16_t r = 0; r < count; ++r) {
        // Formatted skinnings hold a u16 count of skin records, each preceded by its i16 part
        // number.
        int16_t part = 0;
        if (!Int(part))
            return false;
        if (!ReadSkinRecord(ozmAddSkinRecord(*skinning, part)))
            return false;
    }
    return true;
}

bool ozmBinaryModelReader::ReadKeyList(int kind)
{
    auto* list = NewRecord(records_.keyLists[kind]);
    if (!list)
        return false;
    const bool spline = kind >= OZM_KEYS_POS_SPLINE;
    // Kinds whose value modulo 3 equals OZM_KEYS_ROT read four values per key and the others read
    // three; kinds from OZM_KEYS_POS_SPLINE upward add five spline floats.
    const int base = kind % 3 == OZM_KEYS_ROT ? 4 : 3;
    ozmKeyThinner thinner(records_.keyStep);
    for (;;) {
        ozmKeyData key;
        if (!F32(key.time))
            return false;
        // A time equal to kKeyListEndTime ends the list and carries no values; data that ends
        // before it fails the record.
        if (key.time == kKeyListEndTime)
            return true;
        if (!F32s(key.value, base) || (spline && !F32s(key.spline, 5)))
            return false;
        // Each key is read in full so the data stays in step, but only the keys the thinner keeps
        // under records_.keyStep are stored.
        if (thinner.Keep(key.time))
            list->data.keys.push_back(key);
    }
}

bool ozmBinaryModelReader::ReadMorphKeys()
{
    auto* list = NewRecord(records_.keyLists[OZM_KEYS_MORPH]);
    if (!list)
        return false;
    ozmKeyThinner thinner(records_.keyStep);
    for (;;) {
        ozmKeyData key;
        if (!F32(key.time))
            return false;
        if (key.time == kKeyListEndTime)
            return true;
        // Each morph key is a time and a target name; ozmAddMorphKey resolves the name and applies
        // the thinner, and a target it cannot resolve fails with a report.
        if (!RefName(key.target))
            return false;
        if (!ozmAddMorphKey(records_, *list, key, thinner)) {
            OZM_REPORT(OZM_E_MORPH_TARGET_NOT_FOUND, OZM_CRITICAL);
            return false;
        }
    }
}

bool ozmBinaryModelReader::ReadClips()
{
    uint16_t n = 0;
    if (!Int(n))
        return false;
    for (uint16_t i = 0; i < n; ++i) {
        ozmAnimParams clip;
        // Each clip is its flags, four floats and eight more floats, which are read and kept in
        // unused.
        if (!Int(clip.flags) || !F32(clip.rangeStart) || !F32(clip.rangeEnd) || !F32(clip.fps) ||
            !F32(clip.stopTime) || !F32s(clip.unused, 8))
            return false;
        // Clips have no name, so they go straight into the shared records rather than into a named
        // table.
        ozmAddClip(records_, clip);
    }
    return true;
}

bool ozmBinaryModelReader::ReadCamera(uint16_t id)
{
    auto* camera = NewRecord(records_.cameras);
    if (!camera)
        return false;
    // The count rises as soon as the name is read, even if the rest of the record then fails.
    ++records_.cameraCount;
    camera->version = id == OZM_REC_CAMERA3 ? 3 : 1;
    int16_t type = 0;
    if (!Int(type))
        return false;
    camera->type = type;
    // Type 0 stores eye and target points, then three floats that are read and dropped; type 1
    // names two nodes instead; any other type reads nothing more here.
    if (type == 0) {
        float unused[3];
        if (!F32s(camera->eye, 3) || !F32s(camera->target, 3) || !F32s(unused, 3))
            return false;
        camera->mode = 2;
    } else if (type == 1) {
        std::string eye, target;
        if (!RefName(eye) || !RefName(target))
            return false;
        ozmSetCameraNodes(records_, *camera, eye, target);
    }
    // Only CAMERA3 records go on past the type block, with four floats and two tracks.
    if (id != OZM_REC_CAMERA3)
        return true;
    if (!F32(camera->nearPlane) || !F32(camera->farPlane) || !F32(camera->fovA) || !F32(camera->fovB))
        return false;
    for (auto* track : {&camera->trackA, &camera->trackB}) {
        uint32_t n = 0;
        // Each track is a u32 count of time-value pairs, 8 bytes each.
        if (!Int(n) || !Fits(n, 8))
            return false;
        track->resize(n);
        for (auto& tv : *track)
            if (!F32(tv.time) || !F32(tv.value))
                return false;
    }
    return true;
}

bool ozmBinaryModelReader::ReadMorphing(uint16_t id)
{
    auto* morph = NewRecord(records_.morphings);
    if (!morph)
        return false;
    ozmMorphingData& d = morph->data;
    d.compressed = id == OZM_REC_MORPHING_COMPRESSED;
    uint16_t targets = 0;
    if (!Int(targets))
        return false;
    for (uint16_t t = 0; t < targets; ++t) {
        std::string target;
        if (!Name(target))
            return false;
        d.targets.push_back(target);
        // Target names and their looked-up records are kept side by side at the same index.
        morph->targets.push_back(ozmFindMorphTargetRecord(records_, target));
    }
    uint32_t channels = 0;
    // Each channel needs at least its f32 key and u16 entry count, 6 bytes in all.
    if (!Int(channels) || !Fits(channels, 6))
        return false;
    d.channels.resize(channels);
    for (auto& channel : d.channels) {
        uint16_t n = 0;
        if (!F32(channel.key) || !Int(n))
            return false;
        for (uint16_t i = 0; i < n; ++i) {
            uint16_t index = 0;
            float weight = 0.0f;
            if (!Int(index) || !F32(weight))
                return false;
            channel.indices.push_back(index);
            channel.weights.push_back(weight);
        }
    }
    // Uncompressed morphing ends after the channels.
    if (!d.compressed)
        return true;
    uint16_t k = 0;
    if (!Int(k))
        return false;
    d.compressedCount = k;
    // Checks n against 4 bytes an element before sizing out, then fills out in order.
    auto readArray = [&](std::vector<uint32_t>& out, uint32_t n) {
        if (!Fits(n, 4))
            return false;
        out.resize(n);
        for (uint32_t& value : out)
            if (!Int(value))
                return false;
        return true;
    };
    for (uint16_t t = 0; t < targets; ++t) {
        ozmMorphArrays arrays;
        uint32_t m = 0;
        // For each target a u32 length m comes first, then an array of m values and two arrays of
        // k values, with k read once above for all targets.
        if (!Int(m) || !readArray(arrays.first, m) || !readArray(arrays.second, k) ||
            !readArray(arrays.third, k))
            return false;
        d.arrays.push_back(std::move(arrays));
    }
    // Both flags are set to 1 only for the compressed form.
    morph->flags[0] = morph->flags[1] = 1;
    return true;
}

bool ozmBinaryModelReader::ReadLight()
{
    auto* light = NewRecord(records_.lights);
    if (!light)
        return false;
    // The count rises as soon as the name is read, even if the rest of the record then fails.
    ++records_.lightCount;
    int16_t type = 0;
    if (!Int(type))
        return false;
    light->type = type;
    if (!F32s(light->position, 3) || !F32s(light->direction, 3) || !F32s(light->diffuse, 3) ||
        !F32s(light->attenuation, 3) || !F32(light->theta) || !F32(light->phi) || !F32s(light->extra, 2))
        return false;
    for (uint8_t& flag : light->flags) {
        uint16_t value = 0;
        if (!Int(value))
            return false;
        // Each flag is stored as a u16 and kept as 1 when nonzero, 0 otherwise.
        flag = value != 0;
    }
    // The record ends with a bulb texture name, empty for none.
    return RefName(light->bulbTexture);
}

bool ozmBinaryModelReader::ReadParticleSystem()
{
    auto* particles = NewRecord(records_.particles);
    if (!particles)
        return false;
    for (int i = 0; i < kOzmParticleParams; ++i) {
        // The layout gives one character per parameter: 'f' a float, 'h' a signed 16-bit value,
        // 'b' a 16-bit value kept as 0 or 1, and anything else is read into ints[i] at that
        // field's own width; floats and ints share the index, and only one of them is filled for
        // each parameter.
        switch (kOzmParticleLayout[i]) {
        case 'f':
            if (!F32(particles->floats[i]))
                return false;
            break;
        case 'h': {
            int16_t v = 0;
            if (!Int(v))
                return false;
            particles->ints[i] = v;
            break;
        }
        case 'b': {
            uint16_t v = 0;
            if (!Int(v))
                return false;
            particles->ints[i] = v != 0;
            break;
        }
        default:
            if (!Int(particles->ints[i]))
                return false;
            break;
        }
    }
    uint16_t emitters = 0;
    if (!Int(emitters))
        return false;
    for (uint16_t e = 0; e < emitters; ++e) {
        std::string emitter;
        if (!RefName(emitter))
            return false;
        // Each emitter is a reference name handed on to ozmAddEmitter.
        ozmAddEmitter(records_, *particles, emitter);
    }
    return true;
}

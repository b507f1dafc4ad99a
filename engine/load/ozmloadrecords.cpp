/*
 * Helpers around the loader's record tables. They cover reference counting and ownership of shared
 * records, vertex-format arithmetic, clearing and progress reporting, and a flat description of
 * every table. ozmLinkNodeRecord turns a node record's names into pointers into the other tables
 * and builds the node's animation set from its key lists; ozmBuildAnimSet splits each list into
 * tracks at separator keys. The remaining functions are small steps readers call while parsing:
 * morph targets and keys, skin records, clips, camera nodes and emitters. Each checks its names
 * against tables already filled, so referenced records must be read before the records that use
 * them.
 */
#include "engine/load/ozmloadrecords.h"

#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozmerror.h"

#include <cstring>

// The object is deleted only when the count reaches zero and destroy is set; with destroy false it
// stays alive at zero.
int ozmSharedRecord::Release(bool destroy)
{
    int count = ozmObject::Release(destroy);
    if (count == 0 && destroy)
        delete this;
    return count;
}

// The highest texture flag wins: TEX4 together with TEX1 still counts 4 sets.
int ozmTextureSetCount(uint32_t format)
{
    if (format & OZM_VF_TEX4)
        return 4;
    if (format & OZM_VF_TEX3)
        return 3;
    if (format & OZM_VF_TEX2)
        return 2;
    if (format & OZM_VF_TEX1)
        return 1;
    return 0;
}

int ozmVertexFloatCount(uint32_t format)
{
    return 3 + ((format & OZM_VF_NORMAL) ? 3 : 0) + 2 * ozmTextureSetCount(format);
}

// Only data is copied; the copy is a separate record with its own count.
ozmVertexSetRecord* ozmVertexSetRecord::Duplicate() const
{
    auto* copy = new ozmVertexSetRecord;
    copy->data = data;
    return copy;
}

// Each target holds its own reference, released here.
ozmKeyListRecord::~ozmKeyListRecord()
{
    for (ozmVertexSetRecord*& target : targets)
        ozmReleasePart(target, true);
}

ozmMorphRecord::~ozmMorphRecord()
{
    for (ozmVertexSetRecord*& target : targets)
        ozmReleasePart(target, true);
}

// Targets are shared, not copied: the clone and the original each hold a reference on the same
// vertex-set records.
ozmMorphData* ozmMorphRecord::Clone() const
{
    auto* copy = new ozmMorphRecord;
    copy->data = data;
    copy->flags[0] = flags[0];
    copy->flags[1] = flags[1];
    for (ozmVertexSetRecord* target : targets)
        copy->targets.push_back(ozmShare(target));
    return copy;
}

// The node owns one reference on its animation set and the morph it took over from the morphings
// table during linking.
ozmNodeRecord::~ozmNodeRecord()
{
    ozmReleasePart(animSet, true);
    delete morph;
}

// Every field is compared, including the unused bytes via memcmp; floats use exact equality.
bool operator==(const ozmAnimParams& a, const ozmAnimParams& b)
{
    return a.trackIndex == b.trackIndex && a.flags == b.flags && a.blendStart == b.blendStart &&
           a.rangeStart == b.rangeStart && a.rangeEnd == b.rangeEnd && a.fps == b.fps &&
           a.stopTime == b.stopTime && std::memcmp(a.unused, b.unused, sizeof a.unused) == 0 &&
           a.direction == b.direction;
}

void ozmLoadRecords::Clear()
{
    // Nodes first: they borrow from the other tables.
    nodes.Clear();
    particles.Clear();
    cameras.Clear();
    lights.Clear();
    morphings.Clear();
    for (auto& table : keyLists)
        table.Clear();
    skinnings.Clear();
    materialGroups.Clear();
    materials.Clear();
    indexLists.Clear();
    vertexSets.Clear();
    // clips is a plain vector, and the camera and light counters are reset along with the tables.
    clips.clear();
    cameraCount = 0;
    lightCount = 0;
}

// Example: position 50 of size 200 gives progress 0.25. With recordsExpected below 2 the divisor
// is 1, so 3 records read is clamped to 1.
void ozmLoadRecords::UpdateProgress(int32_t position, int32_t size)
{
    progress = size > 0 ? static_cast<float>(position) / static_cast<float>(size) : 1.0f;
    if (!progressHook)
        return;
    float expected = recordsExpected < 2 ? 1.0f : static_cast<float>(recordsExpected);
    float fraction = static_cast<float>(recordsRead) / expected;
    progressHook(progress, fraction > 1.0f ? 1.0f : fraction);
}

namespace {

// Unnamed entries describe as "", and take copies the payload's data into the description.
template <class T, class R, class F>
void DescribeTable(std::vector<ozmNamed<T>>& out, const ozmList<R*>& table, F take)
{
    for (auto* node = table.head; node; node = node->next)
        out.push_back({node->name.GetText() ? node->name.GetText() : "", take(*node->payload)});
}

} // namespace

ozmModelDesc ozmDescribeRecords(const ozmLoadRecords& records)
{
    ozmModelDesc desc;
    DescribeTable(desc.materials, records.materials, [](const ozmMaterialData& r) { return r; });
    DescribeTable(desc.materialGroups, records.materialGroups,
                  [](const ozmMaterialGroupRecord& r) { return r.data; });
    DescribeTable(desc.vertexSets, records.vertexSets, [](const ozmVertexSetRecord& r) { return r.data; });
    DescribeTable(desc.indexLists, records.indexLists, [](const ozmIndexListRecord& r) { return r.data; });
    DescribeTable(desc.skinnings, records.skinnings, [](const ozmSkinningData& r) { return r; });
    for (int kind = 0; kind < OZM_KEY_KINDS; ++kind)
        DescribeTable(desc.keyLists[kind], records.keyLists[kind],
                      [](const ozmKeyListRecord& r) { return r.data; });
    for (auto* node = records.morphings.head; node; node = node->next) {
        // A morphing a frame took over is found on that frame.
        const char* name = node->name.GetText() ? node->name.GetText() : "";
        const ozmMorphRecord* morph = node->payload;
        for (auto* n = records.nodes.head; n && !morph; n = n->next)
            if (n->payload->morph && n->payload->data.morphing == name)
                morph = n->payload->morph;
        // A morphing neither kept in the table nor held by any node is described with default
        // data.
        desc.morphings.push_back({name, morph ? morph->data : ozmMorphingData{}});
    }
    DescribeTable(desc.nodes, records.nodes, [](const ozmNodeRecord& r) { return r.data; });
    DescribeTable(desc.cameras, records.cameras, [](const ozmCameraData& r) { return r; });
    DescribeTable(desc.lights, records.lights, [](const ozmLightData& r) { return r; });
    DescribeTable(desc.particles, records.particles, [](const ozmParticleData& r) { return r; });
    desc.clips = records.clips;
    return desc;
}

namespace {

// Appends keys in time order; a key earlier than the last one goes in its place.
template <class Key> void PutKey(ozmKeyArray<Key>& array, const Key& key)
{
    // Only a strictly later time appends; an equal or earlier time goes through Insert. Example:
    // after keys 0 and 10, a key at 10 is inserted.
    if (array.count == 0 || array.keys[array.count - 1].time < key.time)
        array.Append(&key, 1);
    else
        array.Insert(key);
}

// Channel 0 is position, 1 is rotation (a four-component quaternion), and every other value is
// scale. Each added key marks that channel's tangents dirty.
void AddKey(ozmAnimTrack& track, int channel, bool spline, const ozmKeyData& k)
{
    ozmSplineParams params{k.spline[0], k.spline[1], k.spline[2], k.spline[3], k.spline[4]};
    ozmVector3 v{k.value[0], k.value[1], k.value[2]};
    switch (channel) {
    case 0:
        if (spline)
            PutKey(track.positionSplineKeys, ozmPosSplineKey(k.time, v, params));
        else
            PutKey(track.positionKeys, ozmPosKey(k.time, v));
        track.positionTangentsDirty = 1;
        break;
    case 1: {
        ozmQuat q(k.value[0], k.value[1], k.value[2], k.value[3]);
        if (spline)
            PutKey(track.rotationSplineKeys, ozmRotSplineKey(k.time, q, params));
        else
            PutKey(track.rotationKeys, ozmRotKey(k.time, q));
        track.rotationTangentsDirty = 1;
        break;
    }
    default:
        if (spline)
            PutKey(track.scaleSplineKeys, ozmScaleSplineKey(k.time, v, params));
        else
            PutKey(track.scaleKeys, ozmScaleKey(k.time, v));
        track.scaleTangentsDirty = 1;
        break;
    }
}

} // namespace

// All three channels share tracks by index. A separator key moves to the next track, which is
// fetched or added. Example: position keys 0, 10, separator, 0, 5 fill track 0 with 0 and 10 and
// track 1 with 0 and 5; a rotation list without separators fills only track 0. Keys are reduced
// once all channels are in.
ozmAnimSet* ozmBuildAnimSet(const ozmKeyListData* position, bool positionSpline,
                            const ozmKeyListData* rotation, bool rotationSpline, const ozmKeyListData* scale,
                            bool scaleSpline)
{
    auto* set = new ozmAnimSet;
    const ozmKeyListData* lists[3] = {position, rotation, scale};
    const bool splines[3] = {positionSpline, rotationSpline, scaleSpline};
    for (int channel = 0; channel < 3; ++channel) {
        if (!lists[channel])
            continue;
        int trackIndex = 0;
        ozmAnimTrack* track = nullptr;
        auto currentTrack = [&]() {
            if (!track)
                track = set->GetTrack(trackIndex);
            if (!track)
                track = set->AddTrack(nullptr);
            return track;
        };
        // A present but empty list still makes track 0.
        currentTrack();
        for (const ozmKeyData& key : lists[channel]->keys) {
            if (key.time == kClipSeparatorTime) {
                // A separator always moves on, so an empty segment still makes its track.
                ++trackIndex;
                track = nullptr;
                currentTrack();
                continue;
            }
            AddKey(*currentTrack(), channel, splines[channel], key);
        }
    }
    // Without any track the set is released and null is returned.
    if (set->trackCount == 0) {
        set->Release(true);
        return nullptr;
    }
    for (ozmAnimTrack* track = set->firstTrack; track; track = track->next)
        track->ReduceKeys(0.0f);
    return set;
}

namespace {

template <class T> T* FindPayload(const ozmList<T*>& table, const std::string& name)
{
    auto* node = table.Find(name.c_str(), false);
    return node ? node->payload : nullptr;
}

// The key list named name in the linear table of a channel, else in its spline table.
bool FindKeyList(ozmLoadRecords& records, const std::string& name, int linear, const ozmKeyListData*& list,
                 bool& spline)
{
    list = nullptr;
    spline = false;
    // An empty name means no list and is not an error; a name found in neither table is.
    if (name.empty())
        return true;
    if (auto* record = FindPayload(records.keyLists[linear], name)) {
        list = &record->data;
        return true;
    }
    // The spline table of a channel sits OZM_KEYS_POS_SPLINE entries after its linear table.
    if (auto* record = FindPayload(records.keyLists[linear + OZM_KEYS_POS_SPLINE], name)) {
        list = &record->data;
        spline = true;
        return true;
    }
    return false;
}

} // namespace

// Each non-empty name must resolve or its own error code is returned at once; fields after the
// failing one stay unlinked. Returns 0 on success.
int ozmLinkNodeRecord(ozmLoadRecords& records, ozmNodeRecord& node)
{
    const ozmNodeData& d = node.data;
    if (!d.materialGroup.empty() &&
        !(node.materialGroup = FindPayload(records.materialGroups, d.materialGroup)))
        return OZM_E_MATERIAL_TABLE_REFERENCE_NOT_FOUND;
    if (!d.vertexSet.empty() && !(node.vertexSet = FindPayload(records.vertexSets, d.vertexSet)))
        return OZM_E_VERTEX_REFERENCE_NOT_FOUND;
    if (!d.indexList.empty() && !(node.indexList = FindPayload(records.indexLists, d.indexList)))
        return OZM_E_INDEX_REFERENCE_NOT_FOUND;
    if (!d.skinning.empty() && !(node.skinning = FindPayload(records.skinnings, d.skinning)))
        return OZM_E_SKINNING_REFERENCE_NOT_FOUND;

    const ozmKeyListData* lists[3];
    bool splines[3];
    if (!FindKeyList(records, d.posKeys, OZM_KEYS_POS, lists[0], splines[0]) ||
        !FindKeyList(records, d.rotKeys, OZM_KEYS_ROT, lists[1], splines[1]) ||
        !FindKeyList(records, d.scaleKeys, OZM_KEYS_SCALE, lists[2], splines[2]))
        return OZM_E_DEFAULT_DEVICE_UNSUPPORTED;
    // Any earlier set is released first, so linking a node twice does not keep two sets.
    ozmReleasePart(node.animSet, true);
    if (lists[0] || lists[1] || lists[2])
        node.animSet = ozmBuildAnimSet(lists[0], splines[0], lists[1], splines[1], lists[2], splines[2]);

    // A missing morphing is not an error. The payload is taken and nulled in the table, so
    // clearing the table cannot free it a second time; the node's destructor deletes it.
    if (!d.morphing.empty()) {
        if (auto* entry = records.morphings.Find(d.morphing.c_str(), false); entry && entry->payload) {
            delete node.morph;
            node.morph = entry->payload;
            entry->payload = nullptr; // the frame owns it now
        }
    }
    return 0;
}

// The caller always gets one reference to release: either a share of the "_Vertex" set or a fresh
// empty record.
ozmVertexSetRecord* ozmFindMorphTargetRecord(ozmLoadRecords& records, const std::string& baseName)
{
    if (auto* set = FindPayload(records.vertexSets, baseName + "_Vertex"))
        return ozmShare(set);
    return new ozmVertexSetRecord;
}

// The reference is valid only until the next record is added, because emplace_back may move the
// vector. The part number is set only for formatted skinning.
ozmSkinRecord& ozmAddSkinRecord(ozmSkinningData& skinning, int32_t part)
{
    ozmSkinRecord& record = skinning.records.emplace_back();
    record.variant = skinning.variant;
    if (skinning.formatted) {
        record.partNumber = part;
        record.formatted = 1;
    }
    return record;
}

// trackIndex is the clip's position in the list. Example: rangeStart 0 with rangeEnd 30 becomes 1
// to 30.
void ozmAddClip(ozmLoadRecords& records, ozmAnimParams clip)
{
    clip.trackIndex = static_cast<int32_t>(records.clips.size());
    if (clip.rangeStart == 0.0f && clip.rangeEnd != 0.0f)
        clip.rangeStart = 1.0f;
    records.clips.push_back(clip);
}

// The target is validated even for a key the thinner drops. A kept key gets its own copy of the
// target, or null when there is none, which keeps keys and targets parallel.
bool ozmAddMorphKey(ozmLoadRecords& records, ozmKeyListRecord& list, const ozmKeyData& key,
                    ozmKeyThinner& thinner)
{
    const ozmVertexSetRecord* source = nullptr;
    if (!key.target.empty() && !(source = FindPayload(records.vertexSets, key.target)))
        return false;
    if (thinner.Keep(key.time)) {
        list.data.keys.push_back(key);
        list.targets.push_back(source ? source->Duplicate() : nullptr);
    }
    return true;
}

// Eye and target must name nodes already in the table; otherwise they are cleared. With only the
// eye found, the camera looks along the eye.
void ozmSetCameraNodes(ozmLoadRecords& records, ozmCameraData& camera, const std::string& eye,
                       const std::string& target)
{
    bool eyeFound = !eye.empty() && records.nodes.Find(eye.c_str(), false);
    bool targetFound = !target.empty() && records.nodes.Find(target.c_str(), false);
    camera.eyeNode = eyeFound ? eye : "";
    camera.targetNode = targetFound ? target : "";
    camera.lookAlongEye = eyeFound && !targetFound;
    camera.mode = 3;
}

// An emitter naming no known node is dropped silently.
void ozmAddEmitter(ozmLoadRecords& records, ozmParticleData& particles, const std::string& node)
{
    if (!node.empty() && records.nodes.Find(node.c_str(), false))
        particles.emitters.push_back(node);
}

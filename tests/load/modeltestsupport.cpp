/*
 * Builds the model descriptions that the loading tests write and read back, plus two helpers that
 * run the text or binary reader over an in-memory model into load records. Small builders in the
 * unnamed namespace fill skin records, keys, nodes and clips with distinct, recognisable values.
 * MakeCharacterDesc and MakeLocationDesc put these together into two models, and MakeFullDesc
 * appends the second model's lists to the first's. Nodes, cameras, particles and morph keys refer
 * to materials, vertex sets, index lists, skinnings, morphings, key lists and other nodes by name,
 * so each referenced name must match an entry pushed here.
 */
#include "load/modeltestsupport.h"

#include <cfloat>
#include <utility>

namespace zmtest {

namespace {

using Influences = std::vector<std::vector<std::pair<int32_t, float>>>;

// Flattens per-vertex influence lists into parallel arrays: influenceCounts holds one count per
// vertex, while boneIndices and weights run over every influence in vertex order, and
// maxInfluences ends as the largest count. For example, {{0,1}},{{0,.5},{1,.5}} gives counts 1,2,
// indices 0,0,1, weights 1,.5,.5 and a maximum of 2.
ozmSkinRecord MakeSkin(std::vector<std::string> bones, const Influences& perVertex, uint8_t variant)
{
    ozmSkinRecord r;
    r.boneNames = std::move(bones);
    r.vertexCount = static_cast<int32_t>(perVertex.size());
    r.variant = variant;
    for (auto& v : perVertex) {
        r.influenceCounts.push_back(static_cast<uint16_t>(v.size()));
        r.maxInfluences = std::max(r.maxInfluences, static_cast<int32_t>(v.size()));
        for (auto& [bone, weight] : v) {
            r.boneIndices.push_back(bone);
            r.weights.push_back(weight);
        }
    }
    return r;
}

// The fourth value defaults to 0, so position and scale keys pass three values and rotation keys
// pass w as the fourth.
ozmKeyData Key(float time, float a, float b, float c, float d = 0.0f)
{
    ozmKeyData k;
    k.time = time;
    k.value[0] = a;
    k.value[1] = b;
    k.value[2] = c;
    k.value[3] = d;
    return k;
}

// Only the tension in spline[0] changes from key to key; the other four slots get fixed,
// different, non-zero values, so every slot holds something distinct.
ozmKeyData SplineKey(float time, float a, float b, float c, float d, float tension)
{
    ozmKeyData k = Key(time, a, b, c, d);
    k.spline[0] = tension;
    k.spline[1] = -0.25f;
    k.spline[2] = 0.125f;
    k.spline[3] = 0.5f;
    k.spline[4] = 0.75f;
    return k;
}

// Any kind other than OZM_NODE_PLAIN gets a position whose x is the name's length, e.g. "Hips"
// gives (4, 0.5, -1.25); plain nodes keep the default position.
ozmNamed<ozmNodeData> Node(const std::string& name, int32_t kind, const std::string& parent)
{
    ozmNamed<ozmNodeData> n{name, {}};
    n.data.kind = kind;
    n.data.parent = parent;
    if (kind != OZM_NODE_PLAIN) {
        n.data.position[0] = static_cast<float>(name.size());
        n.data.position[1] = 0.5f;
        n.data.position[2] = -1.25f;
    }
    return n;
}

ozmAnimParams Clip(uint32_t flags, float start, float end, float fps, float stop, int32_t index)
{
    ozmAnimParams c;
    c.trackIndex = index;
    c.flags = flags;
    c.rangeStart = start;
    c.rangeEnd = end;
    c.fps = fps;
    c.stopTime = stop;
    // The unused slots are filled with 0, 0.5 … 3.5 rather than left at their defaults.
    for (int i = 0; i < 8; ++i)
        c.unused[i] = static_cast<float>(i) * 0.5f;
    return c;
}

} // namespace

// Each vertex gets ozmVertexFloatCount(format) floats, valued seed + 1.5·vertex − 0.3333333·slot;
// with seed 1, vertex 2, slot 1 this gives 3.6666667. With OZM_VF_COLOR set, each vertex also gets
// one colour word. A count of 0 leaves both lists empty.
ozmVertexSetData MakeVertices(uint32_t format, int count, float seed)
{
    ozmVertexSetData d;
    d.format = format;
    d.vertexCount = count;
    int stride = ozmVertexFloatCount(format);
    for (int v = 0; v < count; ++v) {
        for (int i = 0; i < stride; ++i)
            d.values.push_back(seed + static_cast<float>(v) * 1.5f - static_cast<float>(i) * 0.3333333f);
        if (format & OZM_VF_COLOR)
            d.colors.push_back(0xFF000000u | static_cast<uint32_t>(v) * 0x00102030u);
    }
    return d;
}

ozmModelDesc MakeCharacterDesc()
{
    ozmModelDesc d;
    ozmMaterialData skin;
    skin.textures[0] = "skin.png";
    skin.diffuse[0] = 0.8f;
    skin.power = 12.5f;
    skin.factor = 0.25f;
    d.materials.push_back({"skin", skin});
    // The material name in the group entry must match the "skin" material pushed above.
    d.materialGroups.push_back({"bodyGroup", {{{4, "skin"}}}});
    d.vertexSets.push_back({"body_Vertex", MakeVertices(0x103, 8, 1.0f)});
    // Twelve indices forming two quads of two triangles each, over vertices 0–3 and 4–7 of the
    // eight in body_Vertex.
    d.indexLists.push_back({"body_Index", {{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}, false}});

    ozmSkinningData body;
    // There are eight influence lists, one per body_Vertex vertex, and each vertex's weights sum
    // to 1. Vertex 5 has three influences, so this record's maxInfluences is 3.
    body.records.push_back(MakeSkin({"Hips", "Spine", "Head"},
                                    {{{0, 1.0f}},
                                     {{0, 0.5f}, {1, 0.5f}},
                                     {{1, 1.0f}},
                                     {{1, 0.75f}, {2, 0.25f}},
                                     {{2, 1.0f}},
                                     {{0, 0.2f}, {1, 0.3f}, {2, 0.5f}},
                                     {{2, 1.0f}},
                                     {{0, 1.0f}}},
                                    0));
    d.skinnings.push_back({"bodySkin", body});
    ozmSkinningData arms;
    arms.formatted = true;
    arms.variant = 1;
    // Two formatted records, part numbers 0 and 1, each covering two vertices with variant 1.
    for (int part = 0; part < 2; ++part) {
        ozmSkinRecord r = MakeSkin({"Spine", "Head"}, {{{0, 1.0f}}, {{1, 0.5f}, {0, 0.5f}}}, 1);
        r.partNumber = part;
        r.formatted = 1;
        arms.records.push_back(r);
    }
    d.skinnings.push_back({"armSkin", arms});

    // The key at kClipSeparatorTime divides the list into two runs of times, 0–10 and then 0–20,
    // with times starting again after it. These runs match the two clips below, whose track
    // indices are 0 and 1 and whose ranges are 1–10 and 1–20.
    d.keyLists[OZM_KEYS_POS].push_back({"hipsPos",
                                        {{Key(0, 0, 0, 0), Key(10, 0, 1, 0), Key(kClipSeparatorTime, 0, 0, 0),
                                          Key(0, 1, 0, 0), Key(20, 2, 0, 0)}}});
    // Rotations are stored with w last: from identity to (0, 0.70710677, 0, 0.70710677), a 90°
    // turn about y.
    d.keyLists[OZM_KEYS_ROT].push_back(
        {"hipsRot", {{Key(0, 0, 0, 0, 1), Key(10, 0, 0.70710677f, 0, 0.70710677f)}}});
    d.keyLists[OZM_KEYS_SCALE].push_back({"headScl", {{Key(0, 1, 1, 1), Key(5, 2, 2, 2)}}});
    // Sine and cosine of 22.5° give a 45° turn about x at time 8, then back to identity at 16,
    // with tensions 0.1, 0.2 and 0.3.
    d.keyLists[OZM_KEYS_ROT_SPLINE].push_back(
        {"spineRot",
         {{SplineKey(0, 0, 0, 0, 1, 0.1f), SplineKey(8, 0.38268343f, 0, 0, 0.92387953f, 0.2f),
           SplineKey(16, 0, 0, 0, 1, 0.3f)}}});
    d.keyLists[OZM_KEYS_POS_SPLINE].push_back(
        {"headPos", {{SplineKey(0, 0, 2, 0, 0, 0), SplineKey(12, 0, 2.5f, 0, 0, 0.5f)}}});
    d.keyLists[OZM_KEYS_SCALE_SPLINE].push_back({"spineScl", {{SplineKey(0, 1, 1, 1, 0, 0)}}});

    // Only the top frame names a child. The other frames attach through parent names: Hips and
    // Body under Character, Spine and Bone01 under Hips, Head under Spine, and Bone01 also names
    // Spine as its sister.
    auto top = Node("Character", OZM_NODE_FRAME, "");
    top.data.child = "Hips";
    d.nodes.push_back(top);
    auto hips = Node("Hips", OZM_NODE_FRAME, "Character");
    hips.data.posKeys = "hipsPos";
    hips.data.rotKeys = "hipsRot";
    d.nodes.push_back(hips);
    auto spine = Node("Spine", OZM_NODE_PLAIN, "Hips");
    spine.data.rotKeys = "spineRot";
    spine.data.scaleKeys = "spineScl";
    d.nodes.push_back(spine);
    // Head's kind is not plain, so it gets position (4, 0.5, -1.25), while the plain Spine keeps
    // the default position.
    auto head = Node("Head", OZM_NODE_FRAME_XS1, "Spine");
    head.data.posKeys = "headPos";
    head.data.scaleKeys = "headScl";
    d.nodes.push_back(head);
    auto mesh = Node("Body", OZM_NODE_FRAME, "Character");
    mesh.data.materialGroup = "bodyGroup";
    mesh.data.vertexSet = "body_Vertex";
    mesh.data.indexList = "body_Index";
    mesh.data.skinning = "bodySkin";
    d.nodes.push_back(mesh);
    auto bone = Node("Bone01", OZM_NODE_FRAME, "Hips");
    bone.data.sister = "Spine";
    d.nodes.push_back(bone);

    // Clip 0 loops at 30 fps over 1–10 with no stop (FLT_MAX); clip 1 has no flags and runs at 24
    // fps over 1–20, stopping at 100.
    d.clips.push_back(Clip(OZM_ANIM_LOOP, 1.0f, 10.0f, 30.0f, FLT_MAX, 0));
    d.clips.push_back(Clip(0, 1.0f, 20.0f, 24.0f, 100.0f, 1));
    return d;
}

ozmModelDesc MakeLocationDesc()
{
    ozmModelDesc d;
    ozmMaterialData stone;
    stone.textures[0] = "stone.png";
    stone.textures[1] = "stone_bump.png";
    stone.textures[2] = "sky_env.png";
    // Values far below and far above 1 in magnitude, whose exact floats must survive a write and a
    // read in text form.
    stone.specular[1] = 1e-7f;
    stone.emissive[2] = -3.5e12f;
    d.materials.push_back({"stone", stone});
    ozmMaterialData wood;
    wood.kind = OZM_MATERIAL_SHADER;
    wood.effect = "wood.fx";
    d.materials.push_back({"wood", wood});
    ozmMaterialData water;
    water.kind = OZM_MATERIAL_SHADER_ANIM;
    water.textures[0] = "water.png";
    // Channel 0 has two pairs, channel 12 has one, and the rest stay empty.
    water.channels[0] = {{0.0f, 1.0f}, {30.0f, 0.5f}};
    water.channels[12] = {{5.0f, 0.125f}};
    d.materials.push_back({"water", water});

    d.materialGroups.push_back({"houseGroup", {{{2, "stone"}, {1, "wood"}}}});
    d.materialGroups.push_back({"pondGroup", {{{2, "water"}}}});

    d.vertexSets.push_back({"house_Vertex", MakeVertices(0x3, 7, 2.0f)});
    ozmVertexSetData ground = MakeVertices(0x1 | 0x20 | 0x200, 5, -1.0f);
    // Three bone lists, the middle one empty.
    ground.boneLists = {{0, 1, 2}, {}, {3, 4}};
    d.vertexSets.push_back({"ground_Vertex", ground});
    d.vertexSets.push_back({"sky_Vertex", MakeVertices(0x803, 3, 0.5f)});
    d.vertexSets.push_back({"face_Vertex", MakeVertices(0x103, 4, 3.0f)});
    d.vertexSets.push_back({"smile_Vertex", MakeVertices(0x3, 4, 3.5f)});
    d.vertexSets.push_back({"frown_Vertex", MakeVertices(0x3, 4, 2.5f)});
    d.vertexSets.push_back({"pond_Vertex", MakeVertices(0x1 | 0x2 | 0x100, 4, 0.0f)});
    // A vertex set with zero vertices.
    d.vertexSets.push_back({"empty_Vertex", MakeVertices(0x1 | 0x2 | 0x20 | 0x100, 0, 0.0f)});

    d.indexLists.push_back({"house_Index", {{0, 1, 2, 0, 2, 3, 4, 5, 6}, false}});
    d.indexLists.push_back({"ground_Strip", {{0, 1, 2, 3, 4}, true}});
    d.indexLists.push_back({"pond_Index", {{0, 1, 2, 2, 3, 0}, false}});
    // Indices beyond 16 bits (70000) and at and above 0x7FFFFFFF. No node here refers to big_Index
    // or empty_Index.
    d.indexLists.push_back({"big_Index", {{0, 70000, 2, 0x7FFFFFFFu, 0x80000001u}, false}});
    d.indexLists.push_back({"empty_Index", {{}, false}});

    ozmMorphingData face;
    face.targets = {"smile", "frown"};
    // Two entries, at 0 and 10, each pairing targets 0 and 1 with values that sum to 1.
    face.channels = {{0.0f, {0, 1}, {1.0f, 0.0f}}, {10.0f, {0, 1}, {0.25f, 0.75f}}};
    d.morphings.push_back({"faceMorph", face});
    // A copy of faceMorph switched to compressed form. Its arrays include an empty list and
    // 0xFFFFFFFF, and it names a target "missing", which, unlike smile and frown, has no matching
    // vertex set.
    ozmMorphingData packed = face;
    packed.compressed = true;
    packed.compressedCount = 2;
    packed.arrays = {{{1, 2, 3}, {4, 5}, {6, 7}}, {{}, {8, 9}, {10, 0xFFFFFFFFu}}};
    packed.targets = {"smile", "missing"};
    d.morphings.push_back({"faceMorphPacked", packed});

    // The first morph key names smile_Vertex; the second names no target.
    ozmKeyData m0;
    m0.time = 0.0f;
    m0.target = "smile_Vertex";
    ozmKeyData m1;
    m1.time = 10.0f;
    d.keyLists[OZM_KEYS_MORPH].push_back({"faceKeys", {{m0, m1}}});

    // Every other node hangs from Location. FacePacked carries only a morphing, and Face reuses
    // pond_Index.
    d.nodes.push_back(Node("Location", OZM_NODE_FRAME, ""));
    auto house = Node("House", OZM_NODE_FRAME, "Location");
    house.data.materialGroup = "houseGroup";
    house.data.vertexSet = "house_Vertex";
    house.data.indexList = "house_Index";
    d.nodes.push_back(house);
    auto groundNode = Node("Ground", OZM_NODE_PLAIN, "Location");
    groundNode.data.vertexSet = "ground_Vertex";
    groundNode.data.indexList = "ground_Strip";
    d.nodes.push_back(groundNode);
    auto pond = Node("Pond", OZM_NODE_FRAME, "Location");
    pond.data.materialGroup = "pondGroup";
    pond.data.vertexSet = "pond_Vertex";
    pond.data.indexList = "pond_Index";
    d.nodes.push_back(pond);
    auto faceNode = Node("Face", OZM_NODE_FRAME, "Location");
    faceNode.data.vertexSet = "face_Vertex";
    faceNode.data.indexList = "pond_Index";
    faceNode.data.morphing = "faceMorph";
    d.nodes.push_back(faceNode);
    auto packedNode = Node("FacePacked", OZM_NODE_FRAME, "Location");
    packedNode.data.morphing = "faceMorphPacked";
    d.nodes.push_back(packedNode);
    d.nodes.push_back(Node("Emitter", OZM_NODE_FRAME, "Location"));
    d.nodes.push_back(Node("CamEye", OZM_NODE_FRAME, "Location"));
    d.nodes.push_back(Node("CamTarget", OZM_NODE_PLAIN, "Location"));

    // cam1 keeps the default version, cam2 is version 2 and follows CamEye, cam3 is version 3 with
    // both tracks and a target node, and cam4 is cam1 raised to version 3.
    ozmCameraData fixed;
    fixed.type = 0;
    fixed.mode = 2;
    fixed.eye[0] = 5.0f;
    fixed.target[1] = 1.5f;
    d.cameras.push_back({"cam1", fixed});
    ozmCameraData follow;
    follow.version = 2;
    follow.type = 1;
    follow.mode = 3;
    follow.eyeNode = "CamEye";
    follow.lookAlongEye = true;
    follow.nearPlane = 0.5f;
    follow.farPlane = 500.0f;
    follow.fovA = 0.75f;
    follow.fovB = 0.8f;
    d.cameras.push_back({"cam2", follow});
    ozmCameraData tracked;
    tracked.version = 3;
    tracked.type = 1;
    tracked.mode = 3;
    tracked.eyeNode = "CamEye";
    tracked.targetNode = "CamTarget";
    tracked.trackA = {{0.0f, 0.5f}, {10.0f, 0.7f}};
    tracked.trackB = {{0.0f, 0.6f}};
    d.cameras.push_back({"cam3", tracked});
    // The copy keeps cam1's type, mode, eye and target, then adds a near plane and a three-entry
    // trackB.
    ozmCameraData fixed3 = fixed;
    fixed3.version = 3;
    fixed3.nearPlane = 2.0f;
    fixed3.trackB = {{1.0f, 1.0f}, {2.0f, 0.5f}, {3.0f, 0.25f}};
    d.cameras.push_back({"cam4", fixed3});

    ozmLightData sun;
    sun.type = 2;
    sun.direction[1] = -1.0f;
    sun.diffuse[2] = 0.5f;
    d.lights.push_back({"sun", sun});
    ozmLightData lamp;
    lamp.type = 0;
    lamp.position[0] = 3.0f;
    lamp.attenuation[1] = 0.01f;
    lamp.extra[1] = 7.0f;
    lamp.flags[0] = 0;
    lamp.flags[2] = 1;
    lamp.bulbTexture = "bulb.png";
    d.lights.push_back({"lamp", lamp});

    ozmParticleData fire;
    // Each slot's letter in kOzmParticleLayout picks its store: 'f' slots get 0.1·i, 'b' slots get
    // i % 2, and the rest get 3·i − 20, which is negative below i = 7 (e.g. i = 4 gives −8).
    for (int i = 0; i < kOzmParticleParams; ++i) {
        char slot = kOzmParticleLayout[i];
        if (slot == 'f')
            fire.floats[static_cast<size_t>(i)] = static_cast<float>(i) * 0.1f;
        else if (slot == 'b')
            fire.ints[static_cast<size_t>(i)] = i % 2;
        else
            fire.ints[static_cast<size_t>(i)] = i * 3 - 20;
    }
    // Both emitters name nodes defined above.
    fire.emitters = {"Emitter", "CamEye"};
    // The system's name contains a space.
    d.particles.push_back({"fire 2", fire});
    return d;
}

// Appends each location list after the corresponding character list, key lists kind by kind, so
// the joined model has two top frames (Character and Location). Name references still resolve
// because the two models share no names.
ozmModelDesc MakeFullDesc()
{
    ozmModelDesc a = MakeCharacterDesc();
    ozmModelDesc b = MakeLocationDesc();
    auto join = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    join(a.materials, b.materials);
    join(a.materialGroups, b.materialGroups);
    join(a.vertexSets, b.vertexSets);
    join(a.indexLists, b.indexLists);
    join(a.skinnings, b.skinnings);
    for (int k = 0; k < OZM_KEY_KINDS; ++k)
        join(a.keyLists[k], b.keyLists[k]);
    join(a.morphings, b.morphings);
    join(a.nodes, b.nodes);
    join(a.cameras, b.cameras);
    join(a.lights, b.lights);
    join(a.particles, b.particles);
    join(a.clips, b.clips);
    return a;
}

// Wraps the text in a memory reader and runs the text model reader over it, which fills records.
// The result is Read's result; the buffer stays alive for the whole read because text outlives
// both locals.
bool ReadModelText(const std::string& text, ozmLoadRecords& records)
{
    ozmFileReader file;
    file.OpenMemory(text.data(), static_cast<int>(text.size()));
    ozmAsciiModelReader reader(file, records);
    return reader.Read();
}

// The binary counterpart of ReadModelText, reading the bytes with the binary model reader.
bool ReadModelBytes(const std::vector<uint8_t>& bytes, ozmLoadRecords& records)
{
    ozmFileReader file;
    file.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    ozmBinaryModelReader reader(file, records);
    return reader.Read();
}

} // namespace zmtest

/*
 * Builds engine model descriptions out of simple solids. MeshBuilder keeps one Piece per material,
 * picked by SetMaterial; every shape call (Box, TiledBox, Cylinder, Ring) comes down to Quad,
 * which appends four vertices tagged with the current bone, plus six indices, to that piece. AddTo
 * then joins the non-empty pieces into one vertex set, index list and material group, and adds a
 * frame pointing at them. The free helpers build the key data, frames, key lists, materials and
 * looping clips that animate those frames.
 */
#include "tools/datagen/scene3d/meshbuild.h"

#include "engine/core/ozmquat.h"
#include "engine/core/ozmvector3.h"

#include <cfloat>
#include <cmath>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Rotation keys take degrees, so the angle is turned into radians here before FromAxisAngle.
ozmQuat AxisAngle(Vec3 axis, float degrees)
{
    ozmQuat q;
    q.FromAxisAngle(ozmVector3(axis.x, axis.y, axis.z), degrees * kPi / 180.0f);
    return q;
}

// The quaternion goes into the key in x, y, z, w order, in value[0] to value[3].
ozmKeyData QuatKey(float time, const ozmQuat& q)
{
    ozmKeyData k;
    k.time = time;
    k.value[0] = q.x, k.value[1] = q.y, k.value[2] = q.z, k.value[3] = q.w;
    return k;
}

} // namespace

ozmKeyData RotationKey(float time, Vec3 axis, float degrees)
{
    return QuatKey(time, AxisAngle(axis, degrees));
}

ozmKeyData CombinedRotationKey(float time, Vec3 axisA, float degreesA, Vec3 axisB, float degreesB)
{
    // Row vectors: v M(a) M(b) applies a first; M(q) for q = a * b (Hamilton) is M(a) M(b)
    // in the engine's layout.
    ozmQuat q;
    q.Product(AxisAngle(axisA, degreesA), AxisAngle(axisB, degreesB));
    return QuatKey(time, q);
}

// Only value[0] to value[2] are set; value[3] keeps whatever ozmKeyData starts with.
ozmKeyData PositionKey(float time, Vec3 p)
{
    ozmKeyData k;
    k.time = time;
    k.value[0] = p.x, k.value[1] = p.y, k.value[2] = p.z;
    return k;
}

// Scale keys use the same three-value layout as position keys, so PositionKey builds them.
ozmKeyData ScaleKey(float time, Vec3 s)
{
    return PositionKey(time, s);
}

// Writes the eight floats of the OZM_VF_POSITION | OZM_VF_NORMAL | OZM_VF_TEX1 layout that AddTo
// declares. It pushes one bone per vertex, so bones.size() is the piece's vertex count, which Quad
// and AddTo use as index bases.
void MeshBuilder::Vertex(Piece& piece, Vec3 p, Vec3 n, float u, float v)
{
    piece.values.insert(piece.values.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
    piece.bones.push_back(bone_);
}

void MeshBuilder::Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, UvRect uv)
{
    // material_ must be below the count passed to the constructor, since it indexes pieces_
    // directly.
    Piece& piece = pieces_[material_];
    // The new indices count from this piece's own first vertex; AddTo shifts them later when
    // pieces are joined.
    const uint32_t base = static_cast<uint32_t>(piece.bones.size());
    // Example of the winding test: for p0 (0,0,0), p1 (1,0,0), p2 (1,1,0), the cross product is
    // (0,0,1). With normal (0,0,-1), as in Box's front face, the dot product is -1, so the
    // reversed order 0 2 1, 0 3 2 is used.
    Vertex(piece, p0, normal, uv.u0, uv.v1);
    Vertex(piece, p1, normal, uv.u1, uv.v1);
    Vertex(piece, p2, normal, uv.u1, uv.v0);
    Vertex(piece, p3, normal, uv.u0, uv.v0);
    // Front faces wind so that (p1 - p0) x (p2 - p0) points out of them.
    if (Dot(Cross(p1 - p0, p2 - p0), normal) >= 0.0f)
        piece.indices.insert(piece.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        piece.indices.insert(piece.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// Corner k takes hi.x when bit 0 of k is set, hi.y for bit 1 of (k+1)/2 patterns as listed, and
// hi.z for k >= 4. Each face passes its outward normal, so Quad fixes the winding whatever order
// its corners are given in.
void MeshBuilder::Box(Vec3 lo, Vec3 hi, UvRect uv)
{
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Quad(c[0], c[1], c[2], c[3], {0, 0, -1}, uv); // front (toward -z)
    Quad(c[5], c[4], c[7], c[6], {0, 0, 1}, uv);  // back
    Quad(c[4], c[0], c[3], c[7], {-1, 0, 0}, uv); // left (-x)
    Quad(c[1], c[5], c[6], c[2], {1, 0, 0}, uv);  // right
    Quad(c[3], c[2], c[6], c[7], {0, 1, 0}, uv);  // top
    Quad(c[4], c[5], c[1], c[0], {0, -1, 0}, uv); // bottom
}

void MeshBuilder::TiledBox(Vec3 lo, Vec3 hi, float tile, UvRect uv)
{
    // Repeat counts are extent over tile on each axis, and each face scales by the two extents it
    // spans: front and back use x and y, the sides z and y, top and bottom x and z. For example, a
    // box 6 wide with tile 2 gives sx 3, so default u runs 0 to 3.
    const float sx = (hi.x - lo.x) / tile, sy = (hi.y - lo.y) / tile, sz = (hi.z - lo.z) / tile;
    auto scaled = [&](float su, float sv) { return UvRect{uv.u0 * su, uv.v0 * sv, uv.u1 * su, uv.v1 * sv}; };
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Quad(c[0], c[1], c[2], c[3], {0, 0, -1}, scaled(sx, sy));
    Quad(c[5], c[4], c[7], c[6], {0, 0, 1}, scaled(sx, sy));
    Quad(c[4], c[0], c[3], c[7], {-1, 0, 0}, scaled(sz, sy));
    Quad(c[1], c[5], c[6], c[2], {1, 0, 0}, scaled(sz, sy));
    Quad(c[3], c[2], c[6], c[7], {0, 1, 0}, scaled(sx, sz));
    Quad(c[4], c[5], c[1], c[0], {0, -1, 0}, scaled(sx, sz));
}

// Each side adds a wall quad and a top-cap wedge; there is no bottom cap. sides of zero or less
// adds nothing. The wall normal is the mean of the two edge directions and is shorter than one:
// with 4 sides, (1,0,0) and (0,0,1) give (0.5,0,0.5), length about 0.707.
void MeshBuilder::Cylinder(float x, float z, float radius, float y0, float y1, int sides, UvRect uv)
{
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * kPi * i / sides, a1 = 2.0f * kPi * (i + 1) / sides;
        const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        const Vec3 n = (d0 + d1) * 0.5f;
        const Vec3 b0{x + d0.x * radius, y0, z + d0.z * radius}, b1{x + d1.x * radius, y0, z + d1.z * radius};
        Quad(b0, b1, {b1.x, y1, b1.z}, {b0.x, y1, b0.z}, n, uv);
        // The cap wedge is passed as a quad whose first and last corners are both the centre.
        // Either winding then makes one real triangle and one of zero area.
        Quad({x, y1, z}, {b0.x, y1, b0.z}, {b1.x, y1, b1.z}, {x, y1, z}, {0, 1, 0}, uv);
    }
}

// A flat annulus with no thickness. Each segment is added twice with opposite normals, so it shows
// from above and below.
void MeshBuilder::Ring(float x, float z, float inner, float outer, float height, int sides, UvRect uv)
{
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * kPi * i / sides, a1 = 2.0f * kPi * (i + 1) / sides;
        const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        const Vec3 i0{x + d0.x * inner, height, z + d0.z * inner},
            i1{x + d1.x * inner, height, z + d1.z * inner};
        const Vec3 o0{x + d0.x * outer, height, z + d0.z * outer},
            o1{x + d1.x * outer, height, z + d1.z * outer};
        Quad(i0, o0, o1, i1, {0, 1, 0}, uv);
        Quad(i0, i1, o1, o0, {0, -1, 0}, uv);
    }
}

bool MeshBuilder::Empty() const
{
    return VertexCount() == 0;
}

// Counts bones rather than values, since each vertex has exactly one bone entry but eight floats.
int MeshBuilder::VertexCount() const
{
    size_t n = 0;
    for (const Piece& p : pieces_)
        n += p.bones.size();
    return static_cast<int>(n);
}

// Pieces are joined in material order. Quad always adds vertices and indices together, so a piece
// has vertices exactly when AddTo keeps it, and this order matches the vertex set AddTo writes.
std::vector<int> MeshBuilder::VertexBones() const
{
    std::vector<int> bones;
    for (const Piece& p : pieces_)
        bones.insert(bones.end(), p.bones.begin(), p.bones.end());
    return bones;
}

void MeshBuilder::AddTo(ozmModelDesc& model, const std::string& name,
                        const std::vector<std::string>& materials, const std::string& parent, Vec3 position,
                        const std::string& vertexSet) const
{
    const std::string setName = vertexSet.empty() ? name + "_Vertex" : vertexSet;
    ozmVertexSetData vertices;
    vertices.format = OZM_VF_POSITION | OZM_VF_NORMAL | OZM_VF_TEX1;
    ozmIndexListData indices;
    ozmMaterialGroupData group;
    uint32_t base = 0;
    // Pieces are joined with running offsets. For example, if piece 0 has 4 vertices and piece 1
    // has 4, piece 1's indices 0 to 3 become 4 to 7, and vertexCount ends at 8.
    for (size_t m = 0; m < pieces_.size(); ++m) {
        const Piece& p = pieces_[m];
        if (p.indices.empty())
            continue;
        vertices.values.insert(vertices.values.end(), p.values.begin(), p.values.end());
        for (uint32_t i : p.indices)
            indices.indices.push_back(base + i);
        // The entry counts triangles (6 indices give 2) and takes its name from materials[m], so
        // materials must have an entry for every material index that was used.
        group.entries.push_back({static_cast<int32_t>(p.indices.size() / 3), materials[m]});
        base += static_cast<uint32_t>(p.bones.size());
    }
    vertices.vertexCount = static_cast<int32_t>(base);
    model.vertexSets.push_back({setName, vertices});
    model.indexLists.push_back({name + "_Index", indices});
    model.materialGroups.push_back({name + "_Group", group});
    ozmNamed<ozmNodeData> node{name, {}};
    node.data.position[0] = position.x, node.data.position[1] = position.y,
    node.data.position[2] = position.z;
    node.data.parent = parent;
    node.data.materialGroup = name + "_Group";
    node.data.vertexSet = setName;
    node.data.indexList = name + "_Index";
    model.nodes.push_back(node);
}

// The colour goes into both diffuse and ambient, but only diffuse alpha and factor carry the
// opacity; ambient alpha stays 1.
ozmMaterialData MakeMaterial(const std::string& texture, float r, float g, float b, float opacity)
{
    ozmMaterialData m;
    m.textures[0] = texture;
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b, m.diffuse[3] = opacity;
    m.ambient[0] = r, m.ambient[1] = g, m.ambient[2] = b, m.ambient[3] = 1.0f;
    m.factor = opacity;
    return m;
}

// Only names are stored, so the key lists may be added before or after with AddKeys; an empty name
// leaves that kind of key list off the frame.
void AddFrame(ozmModelDesc& model, const std::string& name, const std::string& parent, Vec3 position,
              const std::string& posKeys, const std::string& rotKeys, const std::string& scaleKeys)
{
    ozmNamed<ozmNodeData> node{name, {}};
    node.data.position[0] = position.x, node.data.position[1] = position.y,
    node.data.position[2] = position.z;
    node.data.parent = parent;
    node.data.posKeys = posKeys;
    node.data.rotKeys = rotKeys;
    node.data.scaleKeys = scaleKeys;
    model.nodes.push_back(node);
}

void AddKeys(ozmModelDesc& model, ozmKeyListKind kind, const std::string& name, std::vector<ozmKeyData> keys)
{
    model.keyLists[kind].push_back({name, ozmKeyListData{std::move(keys)}});
}

// Adds a one-key list named <frame>_Pos at time 0 and points every node with that name at it.
void HoldPosition(ozmModelDesc& model, const std::string& frame, Vec3 p)
{
    AddKeys(model, OZM_KEYS_POS, frame + "_Pos", {PositionKey(0.0f, p)});
    for (auto& node : model.nodes)
        if (node.name == frame)
            node.data.posKeys = frame + "_Pos";
}

// Frames are collected in a first pass and only then given lists, so nodes are not changed during
// the scan. Frames at the origin, or that already have a position list, are left alone.
void HoldRecordPositions(ozmModelDesc& model)
{
    std::vector<std::pair<std::string, Vec3>> held;
    for (const auto& node : model.nodes) {
        const float* p = node.data.position;
        if (node.data.posKeys.empty() && (p[0] != 0.0f || p[1] != 0.0f || p[2] != 0.0f))
            held.emplace_back(node.name, Vec3{p[0], p[1], p[2]});
    }
    for (const auto& [name, p] : held)
        HoldPosition(model, name, p);
}

// For example, LoopClip(0, kSetLoopFrames) spans 240 frames, which is 8 s at kFramesPerSecond.
ozmAnimParams LoopClip(float start, float end)
{
    ozmAnimParams clip;
    clip.flags = OZM_ANIM_LOOP;
    clip.rangeStart = start;
    clip.rangeEnd = end;
    clip.fps = kFramesPerSecond;
    clip.stopTime = FLT_MAX;
    return clip;
}

} // namespace datagen

/*
 * Builds the three-shape edge model from plain geometry, and turns built engine files into plain
 * values that tests can compare. MakePlate, MakeCylinder and MakeSphere only lay out positions,
 * faces and normal indices. ShapeFrame then gives each mesh a normal list that matches its faces,
 * one white material and an x offset, and MakeEdgeShapes puts the three frames under "Shapes".
 * BuildFromBytes reads the bytes and builds a file in the encoding the header shows. Dump walks
 * the built frame tree and uses DumpMesh on each mesh. FanCorners lists the triangle corners that
 * fanning the source faces gives, so they can be matched against the built vertices.
 */
#include "xfiletestsupport.h"

#include "engine/load/ozmxreader.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/mesh/ozmmesh.h"

#include <cmath>

namespace xtest {

namespace {

constexpr float kPi = 3.14159265f;

ozmVector3 Unit(ozmVector3 v)
{
    return v.Normalize();
}

// A frame of its own at (x, 0, 0) holding mesh, with one white material for every face.
ozmXFrame ShapeFrame(const char* name, float x, ozmXMesh mesh)
{
    mesh.hasNormals = true;
    // Normal faces copy the position faces, so each face corner takes the normal at the same place
    // in normalFaceIndices that AddFace filled.
    mesh.normalFaceSizes = mesh.faceSizes;
    mesh.hasMaterialList = true;
    // One zero per face, so this runs only after every face is in: the cylinder's 60 faces get 60
    // zeros and the sphere's 128 get 128.
    mesh.faceMaterials.assign(mesh.faceSizes.size(), 0);
    ozmXMaterial white;
    white.name = "White";
    for (int i = 0; i < 3; ++i)
        white.diffuse[i] = 0.8f;
    mesh.materials = {white};
    ozmXFrame frame;
    frame.name = name;
    frame.hasTransform = true;
    // m[12] is the first value of the last row, where the transform keeps its translation (the
    // test model puts (0.1, 2, -3.25) in m[12..14]).
    frame.transform.m[12] = x;
    frame.meshes.push_back(std::move(mesh));
    return frame;
}

// Appends a face of the given vertices whose corners take the given normals.
void AddFace(ozmXMesh& mesh, std::initializer_list<uint32_t> vertices,
             std::initializer_list<uint32_t> normals)
{
    // normalFaceSizes is left alone here; ShapeFrame copies faceSizes into it once every face has
    // been added.
    mesh.faceSizes.push_back(static_cast<uint32_t>(vertices.size()));
    mesh.faceIndices.insert(mesh.faceIndices.end(), vertices);
    mesh.normalFaceIndices.insert(mesh.normalFaceIndices.end(), normals);
}

ozmXMesh MakePlate()
{
    ozmXMesh plate;
    plate.positions = {{-0.6f, -0.6f, 0}, {-0.6f, 0.6f, 0}, {0.6f, 0.6f, 0}, {0.6f, -0.6f, 0}};
    plate.hasTexCoords = true;
    // These are u, v pairs, one per vertex, and v runs against y: vertex 1 at y 0.6 takes v 0, and
    // vertex 0 at y -0.6 takes v 1.
    plate.texCoords = {0, 1, 0, 0, 1, 0, 1, 1};
    plate.normals = {{0, 0, -1}, {0, 0, 1}};
    AddFace(plate, {0, 1, 2, 3}, {0, 0, 0, 0}); // clockwise seen from the front (-z)
    // The back face uses the same four vertices in reverse order, so it winds the other way and
    // faces +z.
    AddFace(plate, {0, 3, 2, 1}, {1, 1, 1, 1});
    return plate;
}

ozmXMesh MakeCylinder()
{
    constexpr uint32_t kSides = 20;
    ozmXMesh cylinder;
    // Vertices: the bottom ring, the top ring, the bottom and top centres. Normals: one per
    // side, then down and up.
    for (float y : {-0.5f, 0.5f})
        for (uint32_t i = 0; i < kSides; ++i) {
            // Side i sits at i times 18 degrees: i 5 gives a = pi/2, which is the point (0, y,
            // 0.6).
            const float a = 2 * kPi * static_cast<float>(i) / kSides;
            // The y -0.5 pass fills indices 0 to 19 and the y 0.5 pass fills 20 to 39, so top
            // vertex i is kSides + i.
            cylinder.positions.push_back({0.6f * std::cos(a), y, 0.6f * std::sin(a)});
        }
    for (uint32_t i = 0; i < kSides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSides;
        cylinder.normals.push_back({std::cos(a), 0, std::sin(a)});
    }
    cylinder.positions.push_back({0, -0.5f, 0});
    cylinder.positions.push_back({0, 0.5f, 0});
    cylinder.normals.push_back({0, -1, 0});
    cylinder.normals.push_back({0, 1, 0});
    // The centres follow the rings at 40 and 41, and the cap normals follow the 20 radial ones at
    // 20 and 21.
    const uint32_t bottomCentre = 2 * kSides, topCentre = bottomCentre + 1;
    const uint32_t down = kSides, up = kSides + 1;
    for (uint32_t i = 0; i < kSides; ++i) {
        // j wraps around, so side 19 joins vertex 19 to vertex 0 and closes the ring.
        const uint32_t j = (i + 1) % kSides;
        // Each vertical edge's two corners share that edge's radial normal, which gives smooth
        // sides.
        AddFace(cylinder, {i, kSides + i, kSides + j, j}, {i, i, j, j});
        // Cap corners reuse the rim positions with the up or down normal, so each rim vertex
        // carries two normals.
        AddFace(cylinder, {topCentre, kSides + j, kSides + i}, {up, up, up});
        AddFace(cylinder, {bottomCentre, i, j}, {down, down, down});
    }
    return cylinder;
}

ozmXMesh MakeSphere()
{
    // That gives 128 faces: 16 triangles at each pole and 96 quads between them.
    constexpr uint32_t kRings = 8, kSegments = 16;
    const float tilt = 3.0f * kPi / 180.0f;
    ozmXMesh sphere;
    // Ring 0 is the top pole (0, 0.6, 0) and ring 8 is the bottom one. Segment 16 lands on segment
    // 0's position but keeps its own u of 1.
    auto point = [](uint32_t ring, uint32_t segment) {
        const float p = kPi * static_cast<float>(ring) / kRings;
        const float a = 2 * kPi * static_cast<float>(segment) / kSegments;
        return ozmVector3(0.6f * std::sin(p) * std::cos(a), 0.6f * std::cos(p),
                          0.6f * std::sin(p) * std::sin(a));
    };
    // Each face's corners (ring, segment) as the face winds, clockwise seen from outside.
    for (uint32_t r = 0; r < kRings; ++r)
        for (uint32_t s = 0; s < kSegments; ++s) {
            std::vector<std::pair<uint32_t, uint32_t>> corners;
            // The first ring and the last ring meet at a pole, so their faces are triangles. All
            // other faces are quads.
            if (r == 0)
                corners = {{0, s}, {1, s + 1}, {1, s}};
            else if (r + 1 == kRings)
                corners = {{kRings, s}, {r, s}, {r, s + 1}};
            else
                corners = {{r + 1, s}, {r, s}, {r, s + 1}, {r + 1, s + 1}};
            ozmVector3 middle;
            // Each corner adds 1/3 or 1/4 of its point, so middle ends up as the average of the
            // face's corners.
            for (const auto& c : corners)
                middle += point(c.first, c.second) * (1.0f / static_cast<float>(corners.size()));
            sphere.faceSizes.push_back(static_cast<uint32_t>(corners.size()));
            for (const auto& c : corners) {
                const ozmVector3 p = point(c.first, c.second);
                const ozmVector3 n = Unit(p);
                const ozmVector3 toward = middle - p;
                // Removing toward's part along n leaves a tangent direction that points at the
                // face's middle.
                const ozmVector3 across = Unit(toward - n * Vec3Dot(toward, n));
                // Each corner takes the next new index for both its position and its normal, so no
                // vertex is shared between faces.
                const auto index = static_cast<uint32_t>(sphere.positions.size());
                sphere.positions.push_back(p);
                // n and across are orthogonal unit vectors, so this stays unit length and leans
                // exactly 3 degrees toward the middle.
                sphere.normals.push_back(n * std::cos(tilt) + across * std::sin(tilt));
                sphere.faceIndices.push_back(index);
                sphere.normalFaceIndices.push_back(index);
                sphere.texCoords.push_back(static_cast<float>(c.second) / kSegments);
                sphere.texCoords.push_back(static_cast<float>(c.first) / kRings);
            }
        }
    // hasNormals and the normal face sizes are set later, by ShapeFrame.
    sphere.hasTexCoords = true;
    return sphere;
}

} // namespace

FilePtr BuildFromBytes(const std::vector<uint8_t>& bytes)
{
    ozmXModel model;
    // The encoding is taken from the header, so the built file uses the same encoding as its
    // input.
    const bool binary = IsXBinaryHeader(bytes.data(), bytes.size());
    if (!ReadXModel(bytes.data(), bytes.size(), model))
        return nullptr;
    // Ownership passes to FilePtr, whose deleter releases the file.
    return FilePtr(BuildXFile(model, binary ? ozmXEncoding::Binary : ozmXEncoding::Text));
}

std::vector<ozmSceneMesh*> Meshes(ozmFrame* frame)
{
    std::vector<ozmSceneMesh*> meshes;
    // GetMesh is called with 0, 1, 2 and so on until it returns null.
    for (int i = 0; ozmSceneMesh* mesh = frame->GetMesh(i); ++i)
        meshes.push_back(mesh);
    return meshes;
}

MeshDump DumpMesh(ozmSceneMesh* sceneMesh)
{
    MeshDump d;
    auto* mesh = static_cast<ozmMeshBase*>(sceneMesh);
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    d.format = vb->format;
    d.vertexCount = vb->vertexCount;
    for (int v = 0; v < vb->vertexCount; ++v) {
        const float* p = vb->At(vb->position, v);
        const float* n = vb->At(vb->normal, v);
        // Each vertex gives six floats, plus two more when At finds texture coordinates, so the
        // record is 6 or 8 floats long.
        d.vertices.insert(d.vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
        if (const float* t = vb->At(vb->texture[0], v))
            d.vertices.insert(d.vertices.end(), {t[0], t[1]});
    }
    ozmIndexBuffer* ib = mesh->GetIndexBuffer();
    d.indices.assign(ib->indices, ib->indices + ib->indexCount);
    const ozmMaterial* m = mesh->GetMaterial();
    // This gives 14 floats: 4 of diffuse, 1 of power, then 3 each of specular, emissive and
    // ambient.
    d.material.insert(d.material.end(), m->diffuse, m->diffuse + 4);
    d.material.push_back(m->power);
    d.material.insert(d.material.end(), m->specular, m->specular + 3);
    d.material.insert(d.material.end(), m->emissive, m->emissive + 3);
    d.material.insert(d.material.end(), m->ambient, m->ambient + 3);
    d.textureName = m->GetStageName(OZM_STAGE_DIFFUSE);
    return d;
}

FrameDump Dump(ozmFrame* frame)
{
    FrameDump d;
    d.name = frame->GetName();
    d.local.assign(frame->localMatrix.m, frame->localMatrix.m + 16);
    for (ozmSceneMesh* mesh : Meshes(frame))
        d.meshes.push_back(DumpMesh(mesh));
    if (frame->animSet) {
        d.tracks = frame->animSet->trackCount;
        // Key counts come from the first track only, and a key list without a block counts as 0.
        if (const ozmAnimTrack* track = frame->animSet->firstTrack) {
            d.positionKeys = track->positionKeys.HasBlock() ? track->positionKeys.count : 0;
            d.rotationKeys = track->rotationKeys.HasBlock() ? track->rotationKeys.count : 0;
        }
    }
    // Children are dumped recursively in sibling order, so comparing two dumps compares whole
    // trees.
    for (ozmFrame* child = frame->firstChild; child; child = child->nextSibling)
        d.children.push_back(Dump(child));
    return d;
}

int CountFrames(ozmFrame* frame)
{
    // The frame counts itself, so a frame with no children gives 1.
    int n = 1;
    for (ozmFrame* child = frame->firstChild; child; child = child->nextSibling)
        n += CountFrames(child);
    return n;
}

size_t CountTriangles(ozmFrame* frame)
{
    size_t n = 0;
    for (ozmSceneMesh* mesh : Meshes(frame))
        n += static_cast<size_t>(static_cast<ozmMeshBase*>(mesh)->GetIndexBuffer()->indexCount) / 3;
    for (ozmFrame* child = frame->firstChild; child; child = child->nextSibling)
        n += CountTriangles(child);
    return n;
}

ozmXModel MakeEdgeShapes()
{
    ozmXFrame top;
    top.name = "Shapes";
    // The shapes are 1.2 wide and 1.6 apart, which leaves a gap of 0.4 between neighbours.
    top.children.push_back(ShapeFrame("Plate", -1.6f, MakePlate()));
    top.children.push_back(ShapeFrame("Cylinder", 0.0f, MakeCylinder()));
    top.children.push_back(ShapeFrame("Sphere", 1.6f, MakeSphere()));
    ozmXModel model;
    model.frames.push_back(std::move(top));
    return model;
}

std::vector<XCorner> FanCorners(const ozmXMesh& mesh)
{
    std::vector<XCorner> corners;
    auto corner = [&](size_t at) {
        return XCorner{mesh.positions[mesh.faceIndices[at]], mesh.normals[mesh.normalFaceIndices[at]]};
    };
    // at is the offset of face f's first index and moves forward by each face's size.
    for (size_t f = 0, at = 0; f < mesh.faceSizes.size(); at += mesh.faceSizes[f], ++f)
        for (size_t i = 2; i < mesh.faceSizes[f]; ++i)
            corners.insert(corners.end(), {corner(at), corner(at + i - 1), corner(at + i)});
    return corners;
}

} // namespace xtest

/*
 * Builds and refreshes the two frame shadows. A shadow volume's Create links each triangle of the
 * source mesh to its edge neighbours once. Each Rebuild then marks the faces that face the light,
 * collects the silhouette edges between lit faces and unlit or missing ones, and extrudes each
 * edge into a quad away from the light. It writes the quads into fresh vertex and index buffers
 * and queues the mesh. A ground shadow only moves its given mesh under the owner frame and queues
 * it, and both release their meshes through ReleaseMesh.
 */
#include "engine/render/mesh/ozmshadowvolume.h"

#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxvertexformat.h"

#include <map>

namespace {

// Takes the mesh out of the renderer's queue first, when a renderer exists, then drops this
// holder's reference and clears the pointer, so a second call on the same pointer does nothing.
void ReleaseMesh(ozmMesh*& mesh)
{
    if (!mesh)
        return;
    if (ozmRendererDX9* queue = ozmGetMeshSettings().renderer)
        queue->Remove(mesh);
    mesh->Release(true);
    mesh = nullptr;
}

// Reads the first three floats of the vertex's position through the view.
ozmVector3 PositionAt(const ozmGeometryView& view, int32_t index)
{
    const float* p = view.At(view.position, index);
    return {p[0], p[1], p[2]};
}

} // namespace

ozmShadowVolume::~ozmShadowVolume()
{
    ReleaseMesh(volumeMesh);
    ReleaseMesh(secondMesh);
    if (sourceMesh)
        sourceMesh->Release(true);
}

bool ozmShadowVolume::Create(ozmMeshBase* source)
{
    ozmIndexBuffer* ib = source ? source->GetIndexBuffer() : nullptr;
    if (!ib || !ib->indices || ib->indexCount < 3 || source->strip)
        return false;
    // The new reference is taken before the old one is dropped, so re-creating from the mesh
    // already held cannot release it in between.
    source->AddRef(1);
    if (sourceMesh)
        sourceMesh->Release(true);
    sourceMesh = source;
    faces.clear();
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> edgeOwner; // edge -> (face, side)
    // Indices left over after the last whole triangle are ignored.
    for (int32_t i = 0; i + 2 < ib->indexCount; i += 3) {
        Face face;
        for (int k = 0; k < 3; ++k)
            face.vertices[k] = static_cast<int32_t>(ib->indices[i + k]);
        // The position this face will have once pushed, so earlier faces can point at it before it
        // is in the list.
        const int32_t index = static_cast<int32_t>(faces.size());
        for (int k = 0; k < 3; ++k) {
            const int32_t a = face.vertices[k];
            const int32_t b = face.vertices[(k + 1) % 3];
            // On a consistently wound mesh a neighbour walks the shared edge the other way. With
            // faces (0,1,2) and (2,1,3), face 1's edge (2,1) finds face 0's (1,2), so face 1 side
            // 0 and face 0 side 1 point at each other. The matched edge is erased, so a later face
            // on that edge cannot pair with these two.
            auto other = edgeOwner.find({b, a});
            if (other != edgeOwner.end()) {
                face.neighbours[k] = other->second.first;
                faces[static_cast<size_t>(other->second.first)].neighbours[other->second.second] = index;
                edgeOwner.erase(other);
            } else {
                edgeOwner[{a, b}] = {index, k};
            }
        }
        faces.push_back(face);
    }
    faceCount = static_cast<int32_t>(faces.size());
    ReleaseMesh(volumeMesh);
    // The volume mesh starts empty; only Rebuild gives it buffers.
    volumeMesh = new ozmMesh;
    auto* material = new ozmWinMaterial;
    volumeMesh->SetMaterial(material, false);
    return true;
}

void ozmShadowVolume::Rebuild(const ozmLightDesc* light, const ozmMatrix* world)
{
    if (!sourceMesh || !volumeMesh)
        return;
    if (!light && ozmGetMeshSettings().lights)
        light = &ozmGetMeshSettings().lights->defaultLight;
    if (!light)
        return;
    const ozmGeometryView view = sourceMesh->GeometryView();
    if (!view.position)
        return;
    // Faces are lit from the direction towards the light, the negation of the light's travel
    // direction.
    ozmVector3 toLight = -light->direction;
    // The faces are in the mesh's own space; so is the light direction they are lit by.
    if (world)
        world->InverseTransformNormal(toLight);
    toLight.Normalize();
    for (Face& face : faces) {
        const ozmVector3 a = PositionAt(view, face.vertices[0]);
        ozmVector3 normal;
        Vec3Cross(normal, PositionAt(view, face.vertices[1]) - a, PositionAt(view, face.vertices[2]) - a);
        normal.Normalize();
        // The normal comes from the winding, (v1 - v0) x (v2 - v0); a face seen exactly edge-on
        // counts as unlit.
        face.lit = Vec3Dot(normal, toLight) > 0.0f;
    }
    edges.clear();
    for (const Face& face : faces) {
        if (!face.lit)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t n = face.neighbours[k];
            // A silhouette edge is an edge of a lit face whose neighbour is unlit or missing (an
            // open border); it keeps the lit face's a-to-b order.
            if (n < 0 || !faces[static_cast<size_t>(n)].lit)
                edges.emplace_back(face.vertices[k], face.vertices[(k + 1) % 3]);
        }
    }
    // Each source vertex used by an edge gets two volume vertices: the original at an even index
    // and the pushed copy right after it, hence ib + 1 and ia + 1. remap holds the even index, -1
    // until used.
    remap.assign(static_cast<size_t>(view.count), -1);
    const ozmVector3 push = toLight * 100.0f;
    std::vector<ozmVector3> points;
    std::vector<uint32_t> indices;
    auto volumeVertex = [&](int32_t source) {
        if (remap[static_cast<size_t>(source)] < 0) {
            remap[static_cast<size_t>(source)] = static_cast<int32_t>(points.size());
            const ozmVector3 p = PositionAt(view, source);
            points.push_back(p);
            points.push_back(p - push);
        }
        return static_cast<uint32_t>(remap[static_cast<size_t>(source)]);
    };
    for (const auto& [a, b] : edges) {
        const uint32_t ia = volumeVertex(a);
        const uint32_t ib = volumeVertex(b);
        // The quad a, b, b pushed, a pushed, facing out of the volume.
        indices.insert(indices.end(), {ia, ib + 1, ib, ia, ia + 1, ib + 1});
    }
    vertexCount = static_cast<int32_t>(points.size());
    indexCount = static_cast<int32_t>(indices.size());
    // With no silhouette edge, for example when no face faces the light, nothing is rebuilt or
    // queued this time, and the mesh keeps its earlier buffers.
    if (indexCount == 0)
        return;
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(gfx::VF_POSITION, vertexCount, nullptr, 0, 0);
    for (int32_t i = 0; i < vertexCount; ++i) {
        float* p = vb->At(vb->position, i);
        p[0] = points[static_cast<size_t>(i)].x, p[1] = points[static_cast<size_t>(i)].y,
        p[2] = points[static_cast<size_t>(i)].z;
    }
    auto* ib = new ozmIndexBuffer;
    ib->SetData(indexCount, indices.data(), indexCount);
    volumeMesh->SetVertexBuffer(vb);
    volumeMesh->SetIndexBuffer(ib);
    // A mesh that fails to prepare is not queued.
    if (!volumeMesh->Prepare())
        return;
    volumeMesh->renderBucket = kBucketShadowVolume;
    // Culling is off so both sides of every quad reach the stencil pass, which treats front and
    // back faces differently.
    volumeMesh->cullMode = OZM_CULL_NONE;
    static const ozmMatrix identity;
    volumeMesh->QueueAt(world ? world : &identity, 0, true);
}

void ozmShadowVolume::Refresh(ozmFrame* frame)
{
    // Only frames flagged as casting a shadow rebuild, always for the default light and the
    // frame's world matrix.
    if (frame && (frame->flagWord & OZM_FRAME_CASTS_SHADOW))
        Rebuild(nullptr, &frame->worldMatrix);
}

ozmGroundShadow::~ozmGroundShadow()
{
    ReleaseMesh(shadowMesh);
}

void ozmGroundShadow::Create(ozmFrame* owner, ozmMesh* mesh, const Ground& groundRecord)
{
    // Drops any earlier mesh before taking over the new reference.
    ReleaseMesh(shadowMesh);
    ownerFrame = owner;
    shadowMesh = mesh;
    ground = groundRecord;
}

void ozmGroundShadow::Refresh(ozmFrame* /*frame*/)
{
    if (!ownerFrame || !(ownerFrame->flagWord & OZM_FRAME_CASTS_SHADOW) || !shadowMesh)
        return;
    // Only the owner's x and z translation are used; the height comes from the ground record,
    // lifted 0.01 so the mesh sits just above it.
    position =
        ozmVector3(ownerFrame->worldMatrix.m[12], ground.height + 0.01f, ownerFrame->worldMatrix.m[14]);
    ozmMatrix move;
    move.MakeTranslation(position);
    // The ground matrix is combined with this translation; the frame passed to Refresh is ignored
    // in favour of the owner frame.
    worldMatrix.SetProduct(ground.matrix, move);
    shadowMesh->QueueAt(&worldMatrix, ownerFrame->flagWord, true);
}

#include "xfiletestsupport.h"

#include "engine/load/ozmxreader.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/mesh/ozmmesh.h"

namespace xtest {

FilePtr BuildFromBytes(const std::vector<uint8_t>& bytes)
{
    ozmXModel model;
    const bool binary = IsXBinaryHeader(bytes.data(), bytes.size());
    if (!ReadXModel(bytes.data(), bytes.size(), model))
        return nullptr;
    return FilePtr(BuildXFile(model, binary ? ozmXEncoding::Binary : ozmXEncoding::Text));
}

std::vector<ozmSceneMesh*> Meshes(ozmFrame* frame)
{
    std::vector<ozmSceneMesh*> meshes;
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
        d.vertices.insert(d.vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
        if (const float* t = vb->At(vb->texture[0], v))
            d.vertices.insert(d.vertices.end(), {t[0], t[1]});
    }
    ozmIndexBuffer* ib = mesh->GetIndexBuffer();
    d.indices.assign(ib->indices, ib->indices + ib->indexCount);
    const ozmMaterial* m = mesh->GetMaterial();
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
        if (const ozmAnimTrack* track = frame->animSet->firstTrack) {
            d.positionKeys = track->positionKeys.HasBlock() ? track->positionKeys.count : 0;
            d.rotationKeys = track->rotationKeys.HasBlock() ? track->rotationKeys.count : 0;
        }
    }
    for (ozmFrame* child = frame->firstChild; child; child = child->nextSibling)
        d.children.push_back(Dump(child));
    return d;
}

int CountFrames(ozmFrame* frame)
{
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

} // namespace xtest

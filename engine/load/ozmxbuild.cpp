#include "engine/load/ozmxbuild.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/load/ozmxanim.h"
#include "engine/load/ozmxmaterial.h"
#include "engine/load/ozmxmesh.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/mesh/ozmmesh.h"

#include <cfloat>
#include <vector>

namespace {

constexpr int kErrorNoTopFrame = OZM_E_NO_TOP_FRAME;

ozmMesh* MakeMesh(const ozmXMeshPart& part, ozmMaterial* material)
{
    auto* vb = new ozmVertexBufferDX9;
    const int count = static_cast<int>(part.VertexCount());
    const bool textured = part.format == kXPartFormatPositionNormalTex1;
    vb->SetData(part.format, count, nullptr, 0, 0);
    const float* source = part.vertices.data();
    for (int v = 0; v < count; ++v, source += part.FloatsPerVertex()) {
        float* p = vb->At(vb->position, v);
        float* n = vb->At(vb->normal, v);
        p[0] = source[0], p[1] = source[1], p[2] = source[2];
        n[0] = source[3], n[1] = source[4], n[2] = source[5];
        if (textured) {
            float* t = vb->At(vb->texture[0], v);
            t[0] = source[6], t[1] = source[7];
        }
    }
    auto* ib = new ozmIndexBuffer;
    const int indexCount = static_cast<int>(part.indices.size());
    ib->SetData(indexCount, part.indices.data(), indexCount);

    ozmMesh* mesh = NewMeshArray(1);
    mesh->SetVertexBuffer(vb);
    mesh->SetIndexBuffer(ib);
    material->AddRef(1); // the mesh takes this one over
    mesh->SetMaterial(material, false);
    return mesh;
}

// A frame and its subtree, hung under parent (none for the top frame).
ozmFrame* BuildFrame(const ozmXFrame& source, ozmFrame* parent, ozmXEncoding encoding)
{
    ozmFrame* frame = NewFrameArray(1);
    frame->SetName(source.name.c_str());
    if (parent)
        parent->AddChild(frame);
    frame->localMatrix = source.transform;
    for (const ozmXMesh& mesh : source.meshes)
        BuildXMesh(frame, mesh);
    for (const ozmXFrame& child : source.children)
        BuildFrame(child, frame, encoding);
    if (encoding == ozmXEncoding::Binary && !frame->GetMesh(0)) {
        if (ozmAnimTrack* pose = MakeXPoseTrack(frame->localMatrix)) {
            auto* set = new ozmAnimSet;
            set->AddTrack(pose); // the set takes over the track's reference
            frame->SetAnimSet(set);
        }
    }
    return frame;
}

// The animated frames' local matrices as the animation conversion left the model's transforms;
// the engine tree and the model tree have the same shape. A frame without animation keeps the
// matrix the file gave it (the conversion's stand-in for it, its parent's pose, would place its
// subtree by the parent twice and lose its own move).
void TakePoses(ozmFrame* frame, const ozmXFrame& source)
{
    if (frame->animSet)
        frame->localMatrix = source.transform;
    ozmFrame* child = frame->firstChild;
    for (const ozmXFrame& childSource : source.children) {
        if (!child)
            return;
        TakePoses(child, childSource);
        child = child->nextSibling;
    }
}

void AddTextAnimation(ozmFile* file, ozmXModel& model)
{
    std::vector<ozmXFrameAnimSet> sets;
    const float largestTime = ConvertXAnimations(model, sets);
    for (ozmXFrameAnimSet& entry : sets) {
        ozmFrame* frame = file->topFrame->FindByName(entry.frameName.c_str());
        if (frame && !frame->animSet)
            frame->SetAnimSet(entry.set);
        else
            entry.set->Release(true);
    }
    TakePoses(file->topFrame, model.frames.front());

    // One clip over every key time, played at once.
    ozmAnimParams clip;
    clip.trackIndex = 0;
    clip.flags = 0;
    clip.blendStart = 0.0f;
    clip.rangeStart = 0.0f;
    clip.rangeEnd = largestTime;
    clip.fps = 30.0f;
    clip.stopTime = FLT_MAX;
    clip.direction = 1;
    file->AddClips(&clip, 1);
    file->PlayClip(0, 0.0f);
}

} // namespace

void BuildXMesh(ozmFrame* frame, const ozmXMesh& mesh)
{
    if (!frame)
        return;
    std::vector<ozmXMeshPart> parts = BuildXMeshParts(mesh);
    // Every material of the list is made (and its texture loaded), used by a face or not.
    std::vector<ozmWinMaterial*> materials;
    materials.reserve(mesh.materials.size());
    for (const ozmXMaterial& source : mesh.materials)
        materials.push_back(MakeXMaterial(source));
    for (const ozmXMeshPart& part : parts) {
        ozmMesh* built = MakeMesh(part, materials[part.materialIndex]);
        if (!frame->AddMesh(built))
            built->Release(true);
    }
    for (ozmWinMaterial* material : materials)
        material->Release(true);
    frame->MergeMeshesByMaterial();
    frame->box.ComputeFromFrame(frame);
}

ozmFile* BuildXFile(ozmXModel& model, ozmXEncoding encoding)
{
    if (model.frames.empty()) {
        OZM_REPORT(kErrorNoTopFrame, OZM_WARNING);
        return nullptr;
    }
    // One tree: the first top-level frame holds the later ones as its last children.
    ozmXFrame& top = model.frames.front();
    for (size_t i = 1; i < model.frames.size(); ++i)
        top.children.push_back(std::move(model.frames[i]));
    model.frames.resize(1);

    ozmFrame* topFrame = BuildFrame(model.frames.front(), nullptr, encoding);
    ozmFile* file = NewFileArray(1);
    file->SetTopFrame(topFrame);
    if (encoding == ozmXEncoding::Text)
        AddTextAnimation(file, model);
    return file;
}

// The post-load assembly: the record tables of one read become one model.
#include "engine/core/ozmerror.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmmorph.h"
#include "engine/core/ozmparticles.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmloadmeshes.h"
#include "engine/load/ozmloadscene.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmmaterialgroup.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace {

// The work of one assembly: a frame per node record, the materials made so far, and the
// clean-up of everything when the records do not make a model.
class Assembly {
public:
    explicit Assembly(ozmLoadRecords& records) : records_(records) {}
    // Each material made by MaterialFor is released here whether or not the run succeeded. The
    // frames are freed only if Run never handed the top frame to a file.
    ~Assembly()
    {
        for (auto& [record, material] : materials_)
            material->Release(true);
        if (!done_)
            FreeFrames();
    }

    // Runs the steps in order: make frames, link them, find the single top frame, then build each
    // node, hang the particle systems, and create the file. It returns nullptr at the first
    // failure and leaves the clean-up to the destructor.
    ozmFile* Run(bool keepBoneMeshes);

private:
    bool MakeFrames();
    bool Link(const std::string& name, int missingCode, ozmFrame*& frame);
    bool LinkFrames();
    ozmFrame* FindTopFrame();
    bool BuildNode(size_t index, bool keepBoneMeshes);
    ozmMaterial* MaterialFor(const ozmMaterialData* data);
    ozmFrame* FrameOf(const std::string& name) const;
    void FreeFrames();

    ozmLoadRecords& records_;
    std::vector<ozmNodeRecord*> nodes_;
    std::vector<ozmFrame*> frames_;                  // parallel to nodes_, then the particle systems
    std::unordered_map<std::string, size_t> byName_; // first record of each name
    // Keyed by the record's material data, with nullptr standing for the grey default. Each record
    // therefore makes one material however many nodes use it.
    std::map<const ozmMaterialData*, ozmMaterial*> materials_;
    // Set only after the file holds the top frame. From then on the destructor must not free the
    // frames.
    bool done_ = false;
};

// A node record without payload fails the whole assembly. With duplicate names, emplace keeps the
// first index, so a later namesake still gets a frame but can never be found by name. A null name
// is stored as "".
bool Assembly::MakeFrames()
{
    for (auto* n = records_.nodes.head; n; n = n->next) {
        if (!n->payload)
            return false;
        const char* name = n->name.GetText() ? n->name.GetText() : "";
        ozmFrame* frame = NewFrameArray(1);
        if (!frame)
            return false;
        frame->SetName(name);
        byName_.emplace(name, nodes_.size());
        nodes_.push_back(n->payload);
        frames_.push_back(frame);
    }
    return true;
}

ozmFrame* Assembly::FrameOf(const std::string& name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : frames_[it->second];
}

// An empty name means no link: it returns true with frame left null, so callers must test frame as
// well as the result. An unknown name reports missingCode as critical and fails.
bool Assembly::Link(const std::string& name, int missingCode, ozmFrame*& frame)
{
    frame = nullptr;
    if (name.empty())
        return true;
    frame = FrameOf(name);
    if (!frame) {
        ozmReport(missingCode, OZM_CRITICAL, __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool Assembly::LinkFrames()
{
    // Parents and children first, sisters after them: a sister link needs the frame's own
    // parent, which a later record may give. A refused link (it would close a loop) fails.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const ozmNodeData& d = nodes_[i]->data;
        ozmFrame* frame = frames_[i];
        ozmFrame* other = nullptr;
        // Each record sets its own parent and child links, so one frame may be named as parent by
        // one record and as child by another.
        if (!Link(d.parent, OZM_E_PARENT_FRAME_NOT_FOUND, other) || (other && !frame->SetParent(other, true)))
            return false;
        if (!Link(d.child, OZM_E_CHILD_FRAME_NOT_FOUND, other) || (other && !frame->AddChild(other)))
            return false;
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        ozmFrame* other = nullptr;
        if (!Link(nodes_[i]->data.sister, OZM_E_SISTER_FRAME_NOT_FOUND, other) ||
            (other && !frames_[i]->AddSibling(other, true)))
            return false;
    }
    // Positions and animation sets are applied only after every link has succeeded. AddRef gives
    // the frame its own reference besides the one the record holds.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const float* p = nodes_[i]->data.position;
        frames_[i]->position = ozmVector3(p[0], p[1], p[2]);
        if (ozmAnimSet* set = nodes_[i]->animSet) {
            set->AddRef(1);
            frames_[i]->SetAnimSet(set);
        }
    }
    return true;
}

// Exactly one frame may lack a parent. For example, with A unparented, B under A and C unparented,
// it reports A and C and fails. With no unparented frame, it reports that case and fails.
ozmFrame* Assembly::FindTopFrame()
{
    ozmFrame* top = nullptr;
    for (ozmFrame* frame : frames_) {
        if (frame->GetParent())
            continue;
        if (top) {
            ozmReport(OZM_E_TWO_TOP_FRAMES, OZM_CRITICAL, __FILE__, __LINE__);
            ozmReportText(top->GetName(), OZM_WARNING);
            ozmReportText(frame->GetName(), OZM_WARNING);
            return nullptr;
        }
        top = frame;
    }
    if (!top)
        ozmReport(OZM_E_NO_TOP_FRAME, OZM_CRITICAL, __FILE__, __LINE__);
    return top;
}

ozmMaterial* Assembly::MaterialFor(const ozmMaterialData* data)
{
    // The cache lookup comes first, so a material shared by several group entries or nodes is
    // built and textured only once.
    auto it = materials_.find(data);
    if (it != materials_.end())
        return it->second;
    ozmMaterial* m = nullptr;
    if (data) {
        m = ozmMakeRecordMaterial(*data);
    } else {
        // The default is taken from a freshly built default group's first entry. It is shared
        // before the group is released, so it survives the group.
        auto* group = new ozmMaterialGroup;
        group->CreateDefault();
        m = group->entries[0]->material->Share();
        group->Release(true);
    }
    // The technique first, then the textures by their stored names (each stage at most once).
    m->ChooseTechnique();
    const std::string names[4] = {m->GetStageName(OZM_STAGE_DIFFUSE), m->GetStageName(OZM_STAGE_BUMP),
                                  m->GetStageName(OZM_STAGE_DETAIL), m->GetStageName(OZM_STAGE_ENVIRONMENT)};
    if (!names[0].empty())
        m->SetDiffuseTexture(names[0].c_str(), true, 0);
    if (!names[1].empty())
        m->SetBumpTexture(names[1].c_str(), true, 0);
    if (!names[2].empty())
        m->SetStage3Texture(names[2].c_str(), true, 0);
    if (!names[3].empty())
        m->SetEnvironmentTexture(names[3].c_str(), true, 0);
    materials_.emplace(data, m);
    return m;
}

bool Assembly::BuildNode(size_t index, bool keepBoneMeshes)
{
    ozmNodeRecord& node = *nodes_[index];
    ozmFrame* frame = frames_[index];
    if (node.vertexSet) {
        ozmLoadMaterialSet set;
        if (node.materialGroup) {
            const auto& entries = node.materialGroup->data.entries;
            for (size_t k = 0; k < entries.size(); ++k) {
                // An entry beyond the group's material list, or one with no material, fails this
                // node and so the whole assembly.
                const ozmMaterialData* data =
                    k < node.materialGroup->materials.size() ? node.materialGroup->materials[k] : nullptr;
                if (!data)
                    return false;
                // Counts and materials are pushed in pairs, so set.counts[k] always belongs to
                // set.materials[k].
                set.counts.push_back(entries[k].count);
                set.materials.push_back(MaterialFor(data));
            }
        } else {
            // No material group: one grey default material.
            set.counts.push_back(0);
            set.materials.push_back(MaterialFor(nullptr));
        }
        // A vertex set without an index list has nothing to draw and makes no mesh.
        if (node.indexList &&
            !ozmBuildNodeMeshes(frame, node.vertexSet->data, node.indexList->data, set, node.skinning))
            return false;
    }
    if (node.morph) {
        ozmMorph* morph = ozmMakeRecordMorph(*node.morph);
        if (!morph)
            return false;
        frame->SetMorph(morph);
    }
    // The box is computed after the meshes and the morph are attached, and before any bone meshes
    // are removed below.
    frame->box.ComputeFromFrame(frame);
    // Mesh 0 is removed again and again until none is left. A failed removal ends the loop rather
    // than retrying the same mesh forever.
    if (!keepBoneMeshes && frame->IsBone())
        while (ozmSceneMesh* mesh = frame->GetMesh(0))
            if (!frame->RemoveMesh(mesh, true))
                break;
    return true;
}

void Assembly::FreeFrames()
{
    // Releasing every frame left without a parent frees the partial trees with them.
    std::vector<ozmFrame*> roots;
    // The roots are gathered before any release, because releasing a root frees descendants that
    // are still listed in frames_.
    for (ozmFrame* frame : frames_)
        if (!frame->GetParent())
            roots.push_back(frame);
    for (ozmFrame* root : roots)
        root->Release(true);
    frames_.clear();
}

ozmFile* Assembly::Run(bool keepBoneMeshes)
{
    // An empty node list yields no frames and fails here as well.
    if (!MakeFrames() || frames_.empty() || !LinkFrames())
        return nullptr;
    ozmFrame* top = FindTopFrame();
    if (!top)
        return nullptr;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (!BuildNode(i, keepBoneMeshes))
            return nullptr;
    // Particle systems are nodes of the tree too; they hang under the top frame.
    for (auto* n = records_.particles.head; n; n = n->next) {
        // Particle records without payload are skipped, unlike node records, which fail the whole
        // assembly.
        if (!n->payload)
            continue;
        ozmParticleSystem* node =
            ozmMakeRecordParticles(n->name.GetText() ? n->name.GetText() : "", *n->payload);
        // The particle system is kept in frames_ but not in byName_, so cameras cannot find it by
        // name. As a child of top, it is released with the tree.
        frames_.push_back(node);
        top->AddChild(node);
    }

    // If this fails, done_ is still false, so the destructor frees the whole tree.
    ozmFile* file = NewFileArray(1);
    if (!file)
        return nullptr;
    file->SetTopFrame(top);
    done_ = true;
    if (records_.cameraCount > 0) {
        file->ClearCameraSettings();
        // Cameras resolve frame names through byName_. A duplicated name therefore resolves to the
        // first record's frame.
        auto lookup = [this](const std::string& name) { return FrameOf(name); };
        for (auto* n = records_.cameras.head; n; n = n->next)
            if (n->payload)
                file->AddCameraSettings(ozmMakeRecordCamera(*n->payload, lookup));
    }
    if (records_.lightCount > 0)
        for (auto* n = records_.lights.head; n; n = n->next)
            if (n->payload)
                file->AddLightDesc(
                    ozmMakeRecordLight(n->name.GetText() ? n->name.GetText() : "", *n->payload), true);
    if (!records_.clips.empty()) {
        file->clips = std::move(records_.clips);
        // A moved-from vector is valid but unspecified, so it is cleared to leave the records'
        // clip list empty for certain.
        records_.clips.clear();
    }
    return file;
}

} // namespace

// Without node records it returns nullptr before touching the renderer. Otherwise it frees the
// renderer's lists first, then assembles; the Assembly's destructor releases its material
// references on return.
ozmFile* ozmLoader::AssembleLoadedModel()
{
    if (!records.nodes.head)
        return nullptr;
    if (ozmRendererDX9* queue = ozmGetMeshSettings().renderer)
        queue->FreeLists();
    Assembly assembly(records);
    return assembly.Run(keepBoneMeshes);
}

/*
 * Keeps frames in a tree through parent, firstChild and nextSibling links; a frame's siblings are
 * walked by loops and its children by recursion. Reference counts spread down the tree: AddRef
 * raises a frame, its mesh groups and its whole subtree together, and Release drops them together
 * and unlinks what reaches its last reference. Update walks a sibling chain. Each frame takes
 * inherited flags and clock from its parent, builds its local and world matrices, queues the
 * meshes of its current mesh group, updates its children with its world matrix and refreshes its
 * shadow. Clones copy one frame or a tree, and CreateCameraFrames adds named camera and target
 * frames that each hold one position key.
 */
#include "engine/core/ozmframe.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmregistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

ozmFrame* NewFrameArray(int n)
{
    return ozmNewArray<ozmFrame>(n);
}

ozmFrame::ozmFrame()
{
    // The box keeps a pointer back to its frame; CloneOne points the copied box at the copy again.
    box.owner = this;
}

ozmFrame::~ozmFrame()
{
    OZM_CHECK_REFS();
    // A frame destroyed while still linked leaves its parent's chain and its model.
    if (parent)
        parent->UnlinkChild(this);
    // Without this the owning file would keep a pointer to a destroyed frame.
    if (ownerFile && ownerFile->topFrame == this)
        ownerFile->topFrame = nullptr;
    delete groundShadow;
    delete shadowVolume;
    box.Reset();
    delete motion;
    edgeRecord.Free();
    edgeList.Free();
    // Children still linked are held elsewhere (Release already dropped this frame's share):
    // they become tops of their own trees.
    for (ozmFrame* child = firstChild; child;) {
        ozmFrame* following = child->nextSibling;
        child->parent = nullptr;
        child->nextSibling = nullptr;
        child = following;
    }
    firstChild = nullptr;
    ::FreeBoneVertexTables(boneTables);
    delete deformation;
    currentGroup = nullptr;
    // Groups still here are held elsewhere; they only forget this frame.
    while (ozmMeshGroup* group = meshGroups.head) {
        meshGroups.Remove(group, false);
        group->frame = nullptr;
    }
}

// Adds n to this frame, to each of its mesh groups and to each child; a child's AddRef does the
// same below it, so a whole subtree rises together. The result is this frame's own count.
int ozmFrame::AddRef(int n)
{
    int count = ozmAnimObject::AddRef(n);
    for (ozmMeshGroup* group = meshGroups.head; group; group = group->next)
        group->AddRef(n);
    for (ozmFrame* child = firstChild; child; child = child->nextSibling)
        child->AddRef(n);
    return count;
}

// Drops one reference and carries the release down. A group held only once is removed and freed
// with the list. Other groups are released, and once this frame's count reaches zero they are also
// detached and forget the frame. Children are released the same way, and those at one reference or
// fewer are unlinked first. The frame itself is destroyed only when its count reaches zero and
// destroy is set.
int ozmFrame::Release(bool destroy)
{
    // A frame already at zero is left alone, so a second Release does nothing.
    if (refCount == 0)
        return 0;
    // count is the value DropReference returns; zero marks this frame's last reference.
    int count = DropReference(destroy);
    if (count == 0)
        currentGroup = nullptr;

    ozmMeshGroup* group = meshGroups.head;
    while (group) {
        ozmMeshGroup* following = group->next;
        if (group->refCount == 1) {
            meshGroups.Remove(group, true);
        } else {
            if (count == 0) {
                meshGroups.Remove(group, false);
                group->frame = nullptr;
            }
            group->Release(destroy);
        }
        group = following;
    }

    ozmFrame* kept = nullptr;
    ozmFrame* child = firstChild;
    while (child) {
        ozmFrame* following = child->nextSibling;
        // A child at one reference or fewer is expected to go with this release, so it leaves the
        // chain before it is released.
        if (child->refCount <= 1) {
            // The child goes: unlink it first so nothing points at it afterwards.
            if (kept)
                kept->nextSibling = following;
            else
                firstChild = following;
            child->parent = nullptr;
            child->nextSibling = nullptr;
            child->Release(true);
        } else {
            child->Release(true);
            kept = child;
        }
        child = following;
    }

    if (count == 0 && destroy)
        ozmDestroyObject(this);
    return count;
}

// ---- hierarchy ----

ozmFrame* ozmFrame::GetRoot()
{
    ozmFrame* frame = this;
    while (frame->parent)
        frame = frame->parent;
    return frame;
}

ozmFrame* ozmFrame::GetChild(int index) const
{
    // A negative index, or one past the last child, gives null.
    if (index < 0)
        return nullptr;
    ozmFrame* child = firstChild;
    for (int i = 0; child && i < index; ++i)
        child = child->nextSibling;
    return child;
}

ozmFrame* ozmFrame::GetLastSibling()
{
    // A frame without a parent counts as its own last sibling, even when it has nextSibling links.
    if (!parent)
        return this;
    ozmFrame* child = parent->firstChild;
    while (child && child->nextSibling)
        child = child->nextSibling;
    return child ? child : this;
}

bool ozmFrame::IsAncestorOf(const ozmFrame* frame) const
{
    // The search starts at frame's parent, so a frame is never its own ancestor; a null frame
    // gives false.
    for (const ozmFrame* above = frame ? frame->parent : nullptr; above; above = above->parent)
        if (above == this)
            return true;
    return false;
}

void ozmFrame::UnlinkChild(ozmFrame* child)
{
    ozmFrame* before = nullptr;
    // A frame that is not in this chain is left untouched. A found child also loses its own links.
    for (ozmFrame* c = firstChild; c; before = c, c = c->nextSibling) {
        if (c != child)
            continue;
        if (before)
            before->nextSibling = c->nextSibling;
        else
            firstChild = c->nextSibling;
        c->nextSibling = nullptr;
        c->parent = nullptr;
        return;
    }
}

bool ozmFrame::AddChild(ozmFrame* child)
{
    // Refusing an ancestor of this frame keeps the tree free of cycles.
    if (!child || child == this || child->IsAncestorOf(this))
        return false;
    // The child's subtree is given this frame's share of references: a parent at 3 adds 2 to the
    // child.
    child->AddRef(refCount - 1);
    if (child->parent) {
        // One more reference is taken before the old parent's RemoveChild releases the child.
        child->AddRef(1);
        if (!child->parent->RemoveChild(child, false))
            return false;
    } else if (child->ownerFile && child->ownerFile->topFrame == child) {
        child->AddRef(1);
        child->ownerFile->SetTopFrame(nullptr);
    }
    // New children go to the end of the chain, so GetChild indices of existing children do not
    // change.
    if (!firstChild) {
        firstChild = child;
    } else {
        ozmFrame* last = firstChild;
        while (last->nextSibling)
            last = last->nextSibling;
        last->nextSibling = child;
    }
    child->parent = this;
    return true;
}

bool ozmFrame::AddSibling(ozmFrame* frame, bool relink)
{
    if (!relink) {
        // Appended at the end of this frame's chain; a chain never closes into a loop.
        if (!frame || frame == this)
            return false;
        ozmFrame* last = this;
        for (ozmFrame* f = this; f; f = f->nextSibling) {
            if (f == frame)
                return false;
            last = f;
        }
        // The appended chain must not lead back to this frame, or the joined chain would close
        // into a loop.
        for (ozmFrame* f = frame; f; f = f->nextSibling)
            if (f == this)
                return false;
        last->nextSibling = frame;
        return true;
    }
    // Relinking places frame under this frame's parent through AddChild, so a frame without a
    // parent cannot take siblings this way.
    if (!parent || !frame || frame->IsAncestorOf(this))
        return false;
    return parent->AddChild(frame);
}

// Collects removed and every frame below it, but not removed's siblings. It then walks the whole
// tree from the root, with the root's siblings, and drops skinning from each mesh that uses any of
// those frames as a bone.
void ozmFrame::StripSkinningOf(ozmFrame* removed)
{
    std::vector<const ozmFrame*> bones;
    removed->ForEachFrame(
        [](ozmFrame* f, void* arg) -> uint32_t {
            static_cast<std::vector<const ozmFrame*>*>(arg)->push_back(f);
            return 0;
        },
        &bones, false, true);
    std::sort(bones.begin(), bones.end());

    // The lambdas have no captures, so the bone list reaches them through the void pointer
    // argument.
    struct Job {
        const std::vector<const ozmFrame*>* bones;
    } job{&bones};
    GetRoot()->ForEachFrame(
        [](ozmFrame* f, void* arg) -> uint32_t {
            const auto& list = *static_cast<Job*>(arg)->bones;
            for (ozmMeshGroup* group = f->meshGroups.head; group; group = group->next) {
                for (ozmSceneMesh* mesh = group->meshes.head; mesh; mesh = mesh->next) {
                    if (!mesh->HasSkinning())
                        continue;
                    for (const ozmFrame* bone : list) {
                        if (mesh->UsesBone(bone)) {
                            mesh->RemoveSkinning();
                            break;
                        }
                    }
                }
            }
            return 0;
        },
        &job, true, true);
}

bool ozmFrame::RemoveChild(ozmFrame* child, bool adoptGrandchildren)
{
    // Both the parent link and membership in the chain are checked before anything is changed.
    if (!child || child->parent != this)
        return false;
    bool found = false;
    for (ozmFrame* c = firstChild; c; c = c->nextSibling)
        if (c == child)
            found = true;
    if (!found)
        return false;

    if (adoptGrandchildren) {
        // Each AddChild moves a grandchild out of child; stopping at the first failure keeps the
        // loop from repeating forever on the same first grandchild.
        while (ozmFrame* grandchild = child->firstChild)
            if (!AddChild(grandchild))
                break;
    }
    // Skinning is stripped while child is still linked, so the root walk also reaches meshes
    // inside the removed subtree.
    StripSkinningOf(child);
    UnlinkChild(child);
    // The child is released up to refCount times, once for each reference this frame holds, and
    // the loop stops early when the child's count reaches zero.
    for (int i = refCount; i > 0; --i)
        if (child->Release(true) == 0)
            break;
    return true;
}

bool ozmFrame::SetParent(ozmFrame* newParent, bool relink)
{
    // Without relink only the pointer changes; no chain gains or loses the frame.
    if (!relink) {
        parent = newParent;
        return true;
    }
    // A new parent below this frame would make a cycle.
    if (newParent && (newParent == this || IsAncestorOf(newParent)))
        return false;
    if (parent) {
        // One more reference is taken before the old parent's RemoveChild releases this frame.
        AddRef(1);
        parent->RemoveChild(this, false);
    }
    parent = nullptr;
    if (newParent)
        newParent->AddChild(this);
    return true;
}

// ---- names ----

ozmFrame* ozmFrame::FindByName(const char* text)
{
    if (!text)
        return nullptr;
    // Searches depth first through this frame, each of its children, and its siblings with their
    // subtrees, and returns the first frame whose name matches.
    for (ozmFrame* frame = this; frame; frame = frame->nextSibling) {
        if (frame->name == text)
            return frame;
        if (frame->firstChild)
            if (ozmFrame* found = frame->firstChild->FindByName(text))
                return found;
    }
    return nullptr;
}

bool ozmFrame::IsBone() const
{
    return name.size() >= 4 && name.compare(0, 4, "Bone") == 0;
}

ozmFrame* ozmFrame::GetRootBone()
{
    // The walk goes on past frames of other names, so the result is the highest ancestor, or this
    // frame, whose name begins with "Bone", even when non-bone frames lie between.
    ozmFrame* highest = nullptr;
    for (ozmFrame* frame = this; frame; frame = frame->parent)
        if (frame->name.compare(0, 4, "Bone") == 0)
            highest = frame;
    return highest;
}

float* ozmFrame::TransformToWorld(float* point) const
{
    return TransformToWorld(point, point);
}

float* ozmFrame::TransformToWorld(float* out, const float* in) const
{
    // The result is taken in a temporary, so out may be the same array as in.
    ozmVector3 result;
    worldMatrix.TransformCoord(result, ozmVector3(in[0], in[1], in[2]));
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
    return out;
}

// ---- walks ----

uint32_t ozmFrame::ForEachFrame(ozmFrameCallback callback, void* arg, bool siblings, bool children)
{
    for (ozmFrame* frame = this; frame;) {
        // The next sibling is saved first so that a callback may unlink the frame. A nonzero
        // result ends the walk and is returned. 0xFFFFFFFF only skips that frame's children. Child
        // chains are always walked with their siblings and children.
        ozmFrame* following = frame->nextSibling; // the callback may unlink the frame
        uint32_t result = callback(frame, arg);
        bool skipChildren = result == 0xFFFFFFFFu;
        if (skipChildren)
            result = 0;
        if (result)
            return result;
        if (children && !skipChildren && frame->firstChild) {
            result = frame->firstChild->ForEachFrame(callback, arg, true, true);
            if (result)
                return result;
        }
        if (!siblings)
            break;
        frame = following;
    }
    return 0;
}

uint32_t ozmFrame::ForEachMesh(ozmMeshCallback callback, void* arg, bool siblings, bool children)
{
    // Only the meshes of each frame's current group are visited; the next mesh is saved before
    // each callback.
    for (ozmFrame* frame = this; frame; frame = frame->nextSibling) {
        if (frame->currentGroup) {
            ozmSceneMesh* mesh = frame->currentGroup->meshes.head;
            while (mesh) {
                ozmSceneMesh* following = mesh->next;
                if (uint32_t result = callback(mesh, arg))
                    return result;
                mesh = following;
            }
        }
        if (children && frame->firstChild)
            if (uint32_t result = frame->firstChild->ForEachMesh(callback, arg, true, true))
                return result;
        if (!siblings)
            break;
    }
    return 0;
}

// ---- mesh groups ----

bool ozmFrame::SelectMeshGroup(int index, bool create)
{
    int count = meshGroups.count;
    // index may equal count only with create, which appends one group: with 2 groups, index 2 adds
    // a third.
    if (index < 0 || index > count || (index == count && !create))
        return false;
    if (index == count) {
        auto* group = new ozmMeshGroup;
        group->frame = this;
        // The new group gets the same share of references that AddChild gives a child.
        group->AddRef(refCount - 1);
        meshGroups.Append(group);
    }
    currentGroupIndex = index;
    currentGroup = meshGroups.At(index);
    return true;
}

ozmSceneMesh* ozmFrame::GetMesh(int index) const
{
    return currentGroup ? currentGroup->GetMesh(index) : nullptr;
}

bool ozmFrame::AddMesh(ozmSceneMesh* mesh)
{
    if (!mesh)
        return false;
    // Without a current group, group 0 is selected and is created only when the frame has no
    // groups.
    if (!currentGroup && !SelectMeshGroup(0, meshGroups.count == 0))
        return false;
    if (currentGroup->Contains(mesh))
        return false;
    // A mesh moves here from its old group; a mesh already in the current group is refused.
    if (mesh->group)
        mesh->group->Detach(mesh);
    currentGroup->Append(mesh);
    mesh->frame = this;
    // meshesChanged makes the next RefreshMorph rebuild the morph's sources.
    meshesChanged = true;
    return true;
}

bool ozmFrame::RemoveMesh(ozmSceneMesh* mesh, bool release)
{
    if (!mesh || !currentGroup || !currentGroup->Detach(mesh))
        return false;
    if (release)
        mesh->Release(true);
    // An emptied current group is removed and released, and the current group moves to the
    // previous one.
    if (currentGroup->GetCount() == 0)
        RemoveMeshGroup(currentGroup, true);
    return true;
}

bool ozmFrame::RemoveMeshAt(int index, bool release)
{
    return RemoveMesh(GetMesh(index), release);
}

bool ozmFrame::RemoveMeshGroup(ozmMeshGroup* group, bool release)
{
    int index = meshGroups.IndexOf(group);
    if (index < 0)
        return false;
    // The current index follows the list: with current at 2, removing group 0 makes it 1.
    if (group == currentGroup) {
        currentGroup = group->prev;
        currentGroupIndex = std::max(index - 1, 0);
    } else if (currentGroup && index < currentGroupIndex) {
        --currentGroupIndex; // the current group moves down one place
    }
    meshGroups.Remove(group, release);
    return true;
}

bool ozmFrame::MergeMeshesByMaterial()
{
    if (!currentGroup)
        return true;
    // Each mesh absorbs every later mesh of the same material and is then welded. A failed append
    // returns false with the merges made so far kept.
    for (ozmSceneMesh* mesh = currentGroup->meshes.head; mesh; mesh = mesh->next) {
        ozmSceneMesh* other = mesh->next;
        while (other) {
            ozmSceneMesh* following = other->next;
            if (other->HasSameMaterial(mesh)) {
                if (!mesh->AppendMesh(other))
                    return false;
                currentGroup->Detach(other);
                other->Release(true);
            }
            other = following;
        }
        mesh->WeldVertices();
    }
    return true;
}

bool ozmFrame::ComputeMeshesBox(ozmBoundingBox* out)
{
    // Meshes without a box are skipped; if none has one, out keeps its old extent and only its
    // corners are refreshed. The result is always true.
    bool first = true;
    if (currentGroup) {
        for (ozmSceneMesh* mesh = currentGroup->meshes.head; mesh; mesh = mesh->next) {
            ozmBoundingBox meshBox;
            if (!mesh->ComputeBoundingBox(&meshBox))
                continue;
            if (first) {
                out->Copy(meshBox);
                first = false;
            } else {
                out->Extend(meshBox);
            }
        }
    }
    out->UpdateCorners();
    return true;
}

bool ozmFrame::IsInView() const
{
    // A frame with no current group, or an empty one, is never in view.
    if (!currentGroup || currentGroup->GetCount() == 0)
        return false;
    return box.IsInDepthRange();
}

// ---- animation control ----

void ozmFrame::SelectTrack(int track)
{
    currentTrackIndex = track;
    currentTrack = animSet ? animSet->GetTrack(track) : nullptr;
    // A track index with no track falls back to track 0; without an anim set both tracks are null.
    if (!currentTrack) {
        currentTrackIndex = 0;
        currentTrack = animSet ? animSet->GetTrack(0) : nullptr;
    }
}

void ozmFrame::PlayAnimation(const ozmAnimParams* params, float blendTime)
{
    if (!params)
        return;
    play = *params;
    // Time restarts at the range start unless the keep-time flag or a posing bit is set.
    if (!(params->flags & (OZM_ANIM_KEEP_TIME | OZM_FRAME_POSING_BITS)))
        time = play.rangeStart;
    play.blendStart = time;
    // Children take the start time first and then the selected track, which is the fallen-back
    // index when SelectTrack had to fall back.
    if (firstChild)
        firstChild->SetTime(time);
    looped = directionChanged = reverseRequest = 0;
    restarted = 1;
    SetBlendTime(blendTime);
    flagWord |= OZM_FRAME_PLAYS;
    animationChanged = true;
    SelectTrack(params->trackIndex);
    if (firstChild)
        firstChild->SetAnimation(currentTrackIndex, true, true, false);
}

void ozmFrame::PlayAnimationWithFlags(const ozmAnimParams* params, uint32_t flags, float blendTime)
{
    if (!params)
        return;
    // The flags go into a copy, so the caller's params are left unchanged.
    ozmAnimParams copy = *params;
    copy.flags = flags;
    PlayAnimation(&copy, blendTime);
}

void ozmFrame::SetAnimationOne(int track, bool recursive, bool force)
{
    animationChanged = true;
    // A frame playing its own animation keeps its track in a recursive call unless forced;
    // animationChanged is set even when the frame skips.
    bool skip = !force && recursive && (flagWord & OZM_FRAME_PLAYS);
    if (skip)
        return;
    SelectTrack(track);
    if (recursive && firstChild)
        firstChild->SetAnimation(track, recursive, true, false);
}

void ozmFrame::SetAnimation(int track, bool recursive, bool siblings, bool force)
{
    SetAnimationOne(track, recursive, force);
    // Siblings are never forced, so one that plays its own animation keeps its track.
    if (siblings)
        for (ozmFrame* frame = nextSibling; frame; frame = frame->nextSibling)
            frame->SetAnimationOne(track, recursive, false);
}

void ozmFrame::SetBlendTrackOne(int track, bool recursive, bool force)
{
    animationChanged = true;
    bool skip = !force && recursive && (flagWord & OZM_FRAME_PLAYS);
    if (skip)
        return;
    blendTrackIndex = track;
    blendTrack = animSet ? animSet->GetTrack(track) : nullptr;
    if (recursive && firstChild)
        firstChild->SetBlendTrack(track, recursive, true, false);
}

void ozmFrame::SetBlendTrack(int track, bool recursive, bool siblings, bool force)
{
    SetBlendTrackOne(track, recursive, force);
    if (siblings)
        for (ozmFrame* frame = nextSibling; frame; frame = frame->nextSibling)
            frame->SetBlendTrackOne(track, recursive, false);
}

void ozmFrame::SetBlendAnimation(const ozmAnimParams* params, float factor)
{
    if (!params)
        return;
    blendTrackIndex = params->trackIndex;
    blendTrack = animSet ? animSet->GetTrack(blendTrackIndex) : nullptr;
    if (firstChild)
        firstChild->SetBlendTrack(params->trackIndex, true, true, false);
    SetBlendFactor(factor);
}

void ozmFrame::SetBlendFactor(float factor)
{
    // The factor reaches this frame, its siblings and every frame below them.
    for (ozmFrame* frame = this; frame; frame = frame->nextSibling) {
        frame->blendFactor = factor;
        if (frame->firstChild)
            frame->firstChild->SetBlendFactor(factor);
    }
}

void ozmFrame::SetBlendTime(float duration)
{
    for (ozmFrame* frame = this; frame; frame = frame->nextSibling) {
        frame->blendDuration = duration;
        // Only a nonzero duration turns blending on; the weight restarts at 1 each time.
        frame->blending = duration != 0.0f;
        frame->blendWeight = 1.0f;
        if (frame->firstChild)
            frame->firstChild->SetBlendTime(duration);
    }
}

void ozmFrame::SetTime(float t)
{
    float handed = t;
    // A frame that plays its own animation keeps its time and hands it to the siblings after it.
    // For chain A, B (playing, time 5), C: A gets t, B stays 5 and C gets 5.
    for (ozmFrame* frame = this; frame; frame = frame->nextSibling) {
        if (!(frame->flagWord & OZM_FRAME_PLAYS)) {
            frame->time = handed;
            if (frame->firstChild)
                frame->firstChild->SetTime(handed);
        }
        handed = frame->time;
    }
}

void ozmFrame::ClearTracksOne(bool recursive, bool force)
{
    bool skip = !force && recursive && (flagWord & OZM_FRAME_PLAYS);
    if (skip)
        return;
    currentTrack = nullptr;
    if (recursive && firstChild)
        firstChild->ClearTracks(recursive, true, false);
}

void ozmFrame::ClearTracks(bool recursive, bool siblings, bool force)
{
    ClearTracksOne(recursive, force);
    if (siblings)
        for (ozmFrame* frame = nextSibling; frame; frame = frame->nextSibling)
            frame->ClearTracksOne(recursive, false);
}

void ozmFrame::ClearAnimation()
{
    flagWord &= ~0x1Fu;
    currentTrack = nullptr;
    if (firstChild)
        firstChild->ClearTracks(true, true, false);
}

void ozmFrame::SetFlags(uint32_t word)
{
    // Any reprepare bit invalidates the current group's meshes before the word is replaced.
    if ((word & OZM_FRAME_REPREPARE_BITS) && currentGroup)
        currentGroup->InvalidateAll();
    flagWord = word;
}

void ozmFrame::SetVisible(bool visible, bool recursive)
{
    // All three hide bits are cleared and HIDDEN is set again only for invisible. Recursion covers
    // every frame below this one, but not this frame's siblings.
    auto apply = [](ozmFrame* frame, void* arg) -> uint32_t {
        frame->flagWord &= ~(OZM_FRAME_HIDDEN | OZM_FRAME_HIDE_TREE | OZM_FRAME_HIDDEN_BY_PARENT);
        if (!*static_cast<bool*>(arg))
            frame->flagWord |= OZM_FRAME_HIDDEN;
        return 0;
    };
    apply(this, &visible);
    if (recursive && firstChild)
        firstChild->ForEachFrame(apply, &visible, true, true);
}

void ozmFrame::EnableAnimation(bool enable, bool withDescendants)
{
    // Disabling with withDescendants marks the whole subtree through FREEZE_TREE, which UpdateOne
    // passes down as FROZEN_BY_PARENT.
    flagWord &= ~(OZM_FRAME_FROZEN | OZM_FRAME_FREEZE_TREE | OZM_FRAME_FROZEN_BY_PARENT);
    if (!enable)
        flagWord |= withDescendants ? OZM_FRAME_FREEZE_TREE : OZM_FRAME_FROZEN;
}

int32_t ozmFrame::GetAnimationDataSize() const
{
    return 4 + (animSet ? animSet->GetSavedSize() : 0);
}

// ---- update ----

bool ozmFrame::Update(const ozmMatrix* parentWorld)
{
    // Stops at the first frame whose update fails, leaving the later siblings not updated.
    for (ozmFrame* frame = this; frame; frame = frame->nextSibling)
        if (!frame->UpdateOne(parentWorld))
            return false;
    return true;
}

void ozmFrame::RefreshMorph()
{
    auto* frameMorph = dynamic_cast<ozmFrameMorph*>(morph);
    // Sources are rebuilt from the current group only after its meshes changed; the flag is
    // cleared even without a frame morph.
    if (meshesChanged) {
        if (frameMorph) {
            frameMorph->ClearSources();
            if (currentGroup)
                for (ozmSceneMesh* mesh = currentGroup->meshes.head; mesh; mesh = mesh->next)
                    frameMorph->AddSource(mesh);
            frameMorph->Build();
        }
        meshesChanged = false;
    }
    if (frameMorph)
        frameMorph->Apply(time);
}

void ozmFrame::BuildLocalMatrix()
{
    Evaluate(-1.0f);
    // Scale first, then the rotation (row vectors), then the position.
    ozmMatrix rotationMatrix;
    rotation.ToMatrix(rotationMatrix);
    float* m = localMatrix.m;
    // Each rotation row is scaled by its own axis: row 0 by scale.x, row 1 by y, row 2 by z.
    for (int column = 0; column < 3; ++column) {
        m[column] = scale.x * rotationMatrix.m[column];
        m[4 + column] = scale.y * rotationMatrix.m[4 + column];
        m[8 + column] = scale.z * rotationMatrix.m[8 + column];
    }
    m[3] = m[7] = m[11] = 0.0f;
    ozmVector3 translation = position;
    // The offset applies only on a track other than 0 or when usePositionOffset is set. Position
    // (1,0,0), scale 2 and offset (0,1,0) give (2,1,0).
    if (currentTrackIndex != 0 || usePositionOffset) {
        if (positionScale != 1.0f)
            translation *= positionScale;
        translation += positionOffset;
    }
    m[12] = translation.x;
    m[13] = translation.y;
    m[14] = translation.z;
    m[15] = 1.0f;
}

bool ozmFrame::UpdateOne(const ozmMatrix* parentWorld)
{
    // 1. What the parent passes on.
    if (parent) {
        // Inherited bits are cleared and taken again from the parent on each update, so bits from
        // an old parent do not stay. A top frame keeps its own.
        flagWord &= ~(OZM_FRAME_HIDDEN_TREE | OZM_FRAME_HIDDEN_BY_PARENT | OZM_FRAME_HOLD_TIME_IF_TOP |
                      OZM_FRAME_FROZEN_BY_PARENT);
        uint32_t above = parent->flagWord;
        if (above & OZM_FRAME_HIDDEN_TREE)
            flagWord |= OZM_FRAME_HIDDEN_TREE;
        if (above & (OZM_FRAME_HIDE_TREE | OZM_FRAME_HIDDEN_BY_PARENT))
            flagWord |= OZM_FRAME_HIDDEN_BY_PARENT | OZM_FRAME_HIDDEN;
        flagWord |= above & OZM_FRAME_POSING_BITS;
        if (above & (OZM_FRAME_FREEZE_TREE | OZM_FRAME_FROZEN_BY_PARENT))
            flagWord |= OZM_FRAME_FROZEN_BY_PARENT;
    }
    bool posing = flagWord & OZM_FRAME_POSING_BITS;

    // 2-9. Clock, morph, tracks and matrices, unless frozen.
    if (!(flagWord & (OZM_FRAME_FROZEN | OZM_FRAME_FREEZE_TREE | OZM_FRAME_FROZEN_BY_PARENT))) {
        // A held clock does not advance, and skipMatrixPairs makes this update leave out the pre
        // and post transforms.
        if (flagWord & (OZM_FRAME_HOLD_TIME_BITS)) {
            poseChanged = 0;
            skipMatrixPairs = 1;
        } else if (flagWord & OZM_FRAME_PLAYS) {
            AdvanceTime();
        } else if (parent) {
            // A child that does not play its own animation follows its parent's clock and blend
            // state.
            time = parent->time;
            poseChanged = parent->poseChanged;
            blendWeight = parent->blendWeight;
            blendFactor = parent->blendFactor;
            looped = parent->looped;
            directionChanged = parent->directionChanged;
            reverseRequest = parent->reverseRequest;
        }

        if (morph && !posing)
            RefreshMorph();

        if (currentTrack)
            BuildLocalMatrix();

        if (flagWord & OZM_FRAME_MIRRORED) {
            // Negating the first column flips the x axis of every transformed point, including the
            // translation's x.
            localMatrix.m[0] = -localMatrix.m[0];
            localMatrix.m[4] = -localMatrix.m[4];
            localMatrix.m[8] = -localMatrix.m[8];
            localMatrix.m[12] = -localMatrix.m[12];
        }

        // A skin bone at time exactly 0 ignores its parent (kept as the engine always did).
        if (parentWorld && !(skinBone && time == 0.0f))
            worldMatrix.SetProduct(localMatrix, *parentWorld);
        else
            worldMatrix = localMatrix;

        // The skip holds for one update only.
        if (skipMatrixPairs) {
            skipMatrixPairs = 0;
        } else {
            if (preTransform)
                worldMatrix.SetProduct(preTransform->transform, worldMatrix);
            if (postTransform)
                worldMatrix.SetProduct(worldMatrix, postTransform->transform);
        }

        // Computed after the pre and post transforms, so skinning sees the final world matrix.
        skinMatrix.SetProduct(bindPoseInverse, worldMatrix);
        worldScale = scale;
        if (parent) {
            // Component-wise: each axis scales with the parent's scale on that axis.
            worldScale.x *= parent->worldScale.x;
            worldScale.y *= parent->worldScale.y;
            worldScale.z *= parent->worldScale.z;
        }
    }

    // 10. Depth cull.
    if (flagWord & OZM_FRAME_DEPTH_CULL) {
        if (IsInView())
            flagWord &= ~OZM_FRAME_HIDDEN;
        else
            flagWord |= OZM_FRAME_HIDDEN;
    }

    // 11. Queue the meshes.
    if (currentGroup && !posing) {
        // Without an engine the stamp is 0. A failed Queue ends the whole update with false.
        uint32_t stamp = gEngine ? gEngine->GetTimer().currentTime : 0;
        currentGroup->lastQueuedMs = stamp;
        ozmSceneMesh* mesh = currentGroup->meshes.head;
        while (mesh) {
            ozmSceneMesh* following = mesh->next;
            if (!mesh->Queue(flagWord))
                return false;
            mesh = following;
        }
    }

    // 12. Children (the siblings are the caller's loop).
    if (firstChild && !firstChild->Update(&worldMatrix))
        return false;

    // 13. Shadow.
    if (flagWord & OZM_FRAME_CASTS_SHADOW) {
        // A shadow volume takes precedence over a ground shadow.
        if (shadowVolume)
            shadowVolume->Refresh(this);
        else if (groundShadow)
            groundShadow->Refresh(this);
    }

    // 14.
    flagWord &= ~OZM_FRAME_POSING_BITS;
    animationChanged = false;
    poseChanged = 0;
    return true;
}

// ---- copies ----

ozmFrame* ozmFrame::CloneOne(ozmFrame* newParent, uint32_t flags) const
{
    ozmFrame* copy = NewFrameArray(1);
    if (!copy)
        return nullptr;
    copy->name = name;
    copy->flagWord = flagWord;
    copy->box = box;
    copy->box.owner = copy;
    // Relinking puts the copy into newParent's children through AddChild, which gives it
    // newParent's share of references.
    copy->SetParent(newParent, true);

    for (ozmMeshGroup* group = meshGroups.head; group; group = group->next) {
        ozmMeshGroup* groupCopy = group->Clone(flags, copy);
        // Each group copy gets the same share of references as the copy.
        groupCopy->AddRef(copy->refCount - 1);
        copy->meshGroups.Append(groupCopy);
    }
    copy->SelectMeshGroup(currentGroupIndex, false);

    // CopyTo overwrites refCount and flagWord, so both are put back afterwards.
    int32_t count = copy->refCount;
    CopyTo(copy);
    copy->refCount = count;
    copy->flagWord = flagWord;
    if (animSet) {
        // A deep copy gets its own anim set; otherwise the set is shared and gains one reference.
        if (flags & OZM_CLONE_DEEP_ANIMATION) {
            copy->SetAnimSet(animSet->Clone());
            copy->animationChanged = true;
        } else {
            animSet->AddRef(1);
            copy->SetAnimSet(animSet);
        }
        if (currentTrack)
            copy->SelectTrack(currentTrackIndex);
        copy->blendTrackIndex = blendTrackIndex;
        // The blend track is looked up in the copy's set, so it never points into the original's
        // set after a deep copy.
        copy->blendTrack = blendTrack ? copy->animSet->GetTrack(blendTrackIndex) : nullptr;
    }
    copy->edgeRecord = edgeRecord;
    copy->edgeList = edgeList;
    ::FreeBoneVertexTables(copy->boneTables);
    copy->boneTables = ::CopyBoneVertexTables(boneTables);
    copy->skinBone = skinBone;
    return copy;
}

ozmFrame* ozmFrame::CloneTree(ozmFrame* newParent, uint32_t flags, bool siblings, bool children)
{
    ozmFrame* copy = CloneOne(newParent, flags);
    if (!copy)
        return nullptr;
    if (children && firstChild)
        firstChild->CloneTree(copy, flags, true, true);
    // Each sibling is copied under newParent together with its subtree; only the first copy is
    // returned.
    if (siblings) {
        for (ozmFrame* sibling = nextSibling; sibling; sibling = sibling->nextSibling) {
            ozmFrame* siblingCopy = sibling->CloneOne(newParent, flags);
            if (siblingCopy && sibling->firstChild)
                sibling->firstChild->CloneTree(siblingCopy, flags, true, true);
        }
    }
    return copy;
}

namespace {

bool NameInScope(ozmFrame* top, const char* text)
{
    // Looks at top, every frame below it, and its siblings with their subtrees.
    return top->HasName(text) || (top->firstChild && top->firstChild->FindByName(text)) ||
           (top->nextSibling && top->nextSibling->FindByName(text));
}

ozmFrame* FindInScope(ozmFrame* top, const char* text)
{
    if (top->HasName(text))
        return top;
    if (top->firstChild)
        if (ozmFrame* found = top->firstChild->FindByName(text))
            return found;
    return top->nextSibling ? top->nextSibling->FindByName(text) : nullptr;
}

void GiveSingleKey(ozmFrame* frame, const float* point)
{
    // The new set holds one track with one position key at time 0; track 0 is selected and passed
    // down to the children.
    auto* set = new ozmAnimSet;
    ozmAnimTrack* track = set->AddTrack(nullptr);
    float xyz[3] = {point[0], point[1], point[2]};
    track->AddPositionKey(0.0f, xyz, true);
    frame->SetAnimSet(set);
    frame->animationChanged = true;
    frame->currentTrackIndex = 0;
    frame->currentTrack = frame->animSet->GetTrack(0);
    if (frame->firstChild)
        frame->firstChild->SetAnimation(0, true, true, false);
}

} // namespace

ozmFrame* ozmFrame::CreateCameraFrames(const float* eye, const float* target, int index)
{
    ozmFrame* top = GetRoot();
    char cameraName[32];
    char targetName[48];
    ozmFrame* camera = nullptr;
    ozmFrame* aim = nullptr;
    // Without an index, the first n from 1 to 1000 whose camera and target names are both unused
    // anywhere in the tree is taken; past 1000 the call fails.
    if (index < 0) {
        int n = 1;
        for (; n <= 1000; ++n) {
            std::snprintf(cameraName, sizeof cameraName, "Camera%d", n);
            std::snprintf(targetName, sizeof targetName, "Camera%d.Target", n);
            if (!NameInScope(top, cameraName) && !NameInScope(top, targetName))
                break;
        }
        if (n > 1000)
            return nullptr;
    } else {
        // An index counts from zero: index 0 names Camera1 and Camera1.Target, and existing frames
        // with those names are reused.
        std::snprintf(cameraName, sizeof cameraName, "Camera%d", index + 1);
        std::snprintf(targetName, sizeof targetName, "Camera%d.Target", index + 1);
        camera = FindInScope(top, cameraName);
        aim = FindInScope(top, targetName);
    }
    for (auto [slot, text] : {std::pair{&camera, cameraName}, std::pair{&aim, targetName}}) {
        if (*slot)
            continue;
        // A missing frame is made a child of this frame, not of the root.
        ozmFrame* frame = NewFrameArray(1);
        if (!frame)
            return nullptr;
        frame->SetName(text);
        AddChild(frame);
        *slot = frame;
    }
    if (eye)
        GiveSingleKey(camera, eye);
    if (target)
        GiveSingleKey(aim, target);
    return camera;
}

/*
 * Carries a model's reference count over to its top frame, swaps top frames while keeping both
 * counts and the owner link in step, and drives the tree through clip playback, posing at a fixed
 * time and per-frame track offsets. Marker frames are counted, then cut out of the posed tree into
 * auxiliary points, whose world matrices UpdateAuxPoints later derives from their parents.
 * ComputeBoundingBox merges per-frame boxes into the file's box by threading a first flag through
 * a recursive walk. Clone copies the tables and either shares or copies the tree, then finds each
 * aux point's parent again by name.
 */
#include "engine/core/ozmfile.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmregistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMarkerPrefix[] = "_x_";

bool IsMarker(const ozmFrame* frame)
{
    // A name shorter than three characters compares unequal, so it is never a marker.
    return frame->name.compare(0, 3, kMarkerPrefix) == 0;
}

} // namespace

ozmFile* NewFileArray(int n)
{
    return ozmNewArray<ozmFile>(n);
}

ozmFile::~ozmFile()
{
    OZM_CHECK_REFS();
    // The frame may outlive this file (a clone or another holder shares it): it must not
    // point back at a dead owner.
    if (topFrame && topFrame->ownerFile == this)
        topFrame->ownerFile = nullptr;
    // Without an engine object or its model cache, no cache entry is removed.
    box.Reset();
    if (gEngine && gEngine->modelCache)
        gEngine->modelCache->Remove(this);
}

int ozmFile::AddRef(int n)
{
    // Each reference to the file is also one to the top frame, so the frame's count rises by the
    // same n.
    int count = ozmObject::AddRef(n);
    if (topFrame)
        topFrame->AddRef(n);
    return count;
}

int ozmFile::Release(bool destroy)
{
    // The base count drops first. The frame then loses one reference whatever that count is, and
    // the file is destroyed only after that.
    int count = ozmObject::Release(destroy);
    if (topFrame) {
        ozmFrame* frame = topFrame;
        bool owned = frame->ownerFile == this;
        // At a count of 1 or less this is the frame's last reference, so topFrame and the owner
        // link are cleared before the call, and the destructor finds no pointer to the released
        // frame.
        if (frame->refCount <= 1) {
            // The frame goes with this release: forget it first.
            topFrame = nullptr;
            if (owned)
                frame->ownerFile = nullptr;
        }
        frame->Release(true);
    }
    if (count == 0 && destroy)
        ozmDestroyObject(this);
    return count;
}

void ozmFile::SetTopFrame(ozmFrame* frame)
{
    // Setting the same frame again changes no counts.
    if (frame == topFrame)
        return;
    // The caller's reference counts as one, and refCount - 1 more are added so the frame is held
    // as often as the file: a file held 3 times adds 2.
    if (frame)
        frame->AddRef(refCount - 1);
    if (ozmFrame* old = topFrame) {
        topFrame = nullptr;
        if (old->ownerFile == this)
            old->ownerFile = nullptr;
        // The old frame gives back one reference per reference to the file, stopping once its
        // count reaches 0 so it is not released again.
        for (int i = refCount; i > 0; --i)
            if (old->Release(true) == 0)
                break;
    }
    topFrame = frame;
    if (!frame)
        return;
    frame->ownerFile = this;
    // Skinned meshes rebind their bones against the new tree's root, passed as the callback
    // argument.
    ozmFrame* root = frame->GetRoot();
    frame->ForEachMesh(
        [](ozmSceneMesh* mesh, void* arg) -> uint32_t {
            if (mesh->HasSkinning())
                mesh->RebindBones(static_cast<ozmFrame*>(arg));
            return 0;
        },
        root, false, true);
}

ozmFrame* ozmFile::FindFrame(const char* text) const
{
    return topFrame ? topFrame->FindByName(text) : nullptr;
}

ozmAnimParams* ozmFile::GetClip(int index)
{
    // Null for a negative index or one at or past the end of the table.
    if (index < 0 || index >= GetClipCount())
        return nullptr;
    return &clips[static_cast<size_t>(index)];
}

void ozmFile::AddClips(const ozmAnimParams* newClips, int n)
{
    if (!newClips || n <= 0)
        return;
    clips.reserve(clips.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Each clip is copied, so the caller's array is untouched. Its track index is its place in
        // the whole table: with 2 clips already present, 3 new ones get tracks 2, 3 and 4.
        ozmAnimParams clip = newClips[i];
        clip.trackIndex = static_cast<int32_t>(clips.size()); // clip i plays track i
        clips.push_back(clip);
    }
}

bool ozmFile::PlayClip(int index, float blendTime, ozmFrame* frame)
{
    // Without a frame the top frame plays; false when there is none or the index is outside the
    // table.
    if (!frame)
        frame = topFrame;
    ozmAnimParams* clip = GetClip(index);
    if (!frame || !clip)
        return false;
    // The clip is set as both the playing and the blend animation with the same blend time, and
    // both current-clip entries record its index.
    frame->PlayAnimation(clip, blendTime);
    frame->SetBlendAnimation(clip, blendTime);
    currentClip[0] = currentClip[1] = index;
    return true;
}

bool ozmFile::PlayClipWithFlags(int index, uint32_t flags, float blendTime, ozmFrame* frame)
{
    if (!frame)
        frame = topFrame;
    ozmAnimParams* clip = GetClip(index);
    if (!frame || !clip)
        return false;
    // As in PlayClip, but the flags go only to the playing animation.
    frame->PlayAnimationWithFlags(clip, flags, blendTime);
    frame->SetBlendAnimation(clip, blendTime);
    currentClip[0] = currentClip[1] = index;
    return true;
}

void ozmFile::ClearAnimation()
{
    if (topFrame)
        topFrame->ClearAnimation();
}

void ozmFile::Pose(float time, uint32_t posingBit, bool setBindPose)
{
    // The top frame must exist: EvaluatePose and ResetPose check it before calling.
    ozmFrame* top = topFrame;
    uint32_t savedPlayFlags = top->play.flags;
    uint32_t savedWord = top->flagWord;
    // For this one Update the animation is paused and the posing bit replaces the playing bit.
    // Both words are restored at the end, while time and poseChanged keep their new values.
    top->play.flags |= OZM_ANIM_PAUSED;
    top->flagWord = (top->flagWord & ~OZM_FRAME_PLAYS) | posingBit;
    top->time = time;
    top->poseChanged = 1;
    // With setBindPose each bind-pose inverse is set to identity before the update and to the
    // inverse of the frame's new world matrix after it, so in this pose the two matrices multiply
    // to identity.
    if (setBindPose)
        top->ForEachFrame(
            [](ozmFrame* f, void*) -> uint32_t {
                f->bindPoseInverse.SetIdentity();
                return 0;
            },
            nullptr, false, true);
    ozmMatrix identity;
    top->Update(&identity);
    if (setBindPose)
        top->ForEachFrame(
            [](ozmFrame* f, void*) -> uint32_t {
                f->bindPoseInverse.SetInverse(f->worldMatrix);
                return 0;
            },
            nullptr, false, true);
    top->play.flags = savedPlayFlags;
    top->flagWord = savedWord;
}

void ozmFile::EvaluatePose(float time, bool setBindPose)
{
    // Does nothing without a top frame.
    if (topFrame)
        Pose(time, OZM_FRAME_EVALUATING_POSE, setBindPose);
}

ozmFrame* ozmFile::ResetPose()
{
    // Poses at the start of the play range and returns the top frame, which is null when there is
    // none.
    if (topFrame)
        Pose(topFrame->play.rangeStart, OZM_FRAME_RESETTING_POSE, false);
    return topFrame;
}

void ozmFile::SetupTrackOffsets()
{
    if (!topFrame)
        return;
    topFrame->ForEachFrame(
        [](ozmFrame* f, void* arg) -> uint32_t {
            const ozmFile* file = static_cast<const ozmFile*>(arg);
            if (!f->animSet)
                return 0;
            // The offset comes from the position keys at time 0 in tracks 0 and 1: keys (10,0,0)
            // and (4,0,0) with a scale of 2 give (2,0,0).
            ozmAnimTrack* first = f->animSet->GetTrack(0);
            ozmAnimTrack* second = f->animSet->GetTrack(1);
            ozmPosKey* a = first ? first->FindPositionKey(0.0f, 0) : nullptr;
            ozmPosKey* b = second ? second->FindPositionKey(0.0f, 0) : nullptr;
            // Without both keys the old offset stays, but the scale and the use flag are still
            // copied to every frame that has an animation set.
            if (a && b)
                f->positionOffset = a->value - b->value * file->positionScale;
            f->positionScale = file->positionScale;
            f->usePositionOffset = file->usePositionOffset ? 1 : 0;
            return 0;
        },
        this, true, true);
}

uint32_t ozmFile::ForEachFrame(ozmFrameCallback callback, void* arg)
{
    // 0 when there is no top frame.
    return topFrame ? topFrame->ForEachFrame(callback, arg, false, true) : 0;
}

uint32_t ozmFile::ForEachMesh(ozmMeshCallback callback, void* arg)
{
    return topFrame ? topFrame->ForEachMesh(callback, arg, false, true) : 0;
}

void ozmFile::PrepareMeshes()
{
    ForEachMesh(
        [](ozmSceneMesh* mesh, void*) -> uint32_t {
            mesh->Prepare();
            return 0;
        },
        nullptr);
}

bool ozmFile::UnloadTextures()
{
    // The comma discards each mesh's result, so every callback gives 0. The result is true
    // whenever the walk gives 0, as it does without a top frame.
    return ForEachMesh([](ozmSceneMesh* mesh, void*) -> uint32_t { return mesh->UnloadTextures(), 0; },
                       nullptr) == 0;
}

bool ozmFile::ReloadTextures()
{
    return ForEachMesh([](ozmSceneMesh* mesh, void*) -> uint32_t { return mesh->ReloadTextures(), 0; },
                       nullptr) == 0;
}

bool ozmFile::ComputeBoundingBox(bool recompute, ozmFrame* frame, bool first)
{
    // With no frame the walk starts at the top frame. It covers the given frame, its following
    // siblings and all their descendants.
    if (!frame)
        frame = topFrame;
    for (ozmFrame* f = frame; f; f = f->nextSibling) {
        // Only frames with a first mesh add a box, but every frame's children are walked.
        if (f->GetMesh(0)) {
            ozmBoundingBox part;
            if (recompute) {
                f->ComputeMeshesBox(&part);
            } else {
                // The stored box's two extreme points in the world, sorted again per axis.
                ozmVector3 a;
                ozmVector3 b;
                f->worldMatrix.TransformCoord(a, f->box.Min());
                f->worldMatrix.TransformCoord(b, f->box.Max());
                part = f->box;
                part.SetExtents({std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                                {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)});
            }
            // Invalid parts are skipped. The first valid part replaces the file's box; each later
            // one extends it and refreshes its corners.
            if (part.valid) {
                if (first) {
                    box.Copy(part);
                    first = false;
                } else {
                    box.Extend(part);
                    box.UpdateCorners();
                }
            }
        }
        // first is passed down and back up, so the box is replaced only once in the whole walk. A
        // true result means no valid part was found.
        if (f->firstChild)
            first = ComputeBoundingBox(recompute, f->firstChild, first);
    }
    return first;
}

int ozmFile::CountAuxPoints(ozmFrame* frame)
{
    int count = 0;
    for (ozmFrame* f = frame; f; f = f->nextSibling) {
        // A marker without a parent, or with children, is reported and not counted; the walk still
        // enters that marker's children.
        if (IsMarker(f)) {
            if (!f->parent)
                OZM_REPORT(OZM_E_AUX_POINT_WITHOUT_PARENT, OZM_WARNING);
            else if (f->firstChild)
                OZM_REPORT(OZM_E_AUX_POINT_WITH_CHILD, OZM_WARNING);
            else
                ++count;
        }
        if (f->firstChild)
            count += CountAuxPoints(f->firstChild);
    }
    return count;
}

bool ozmFile::TakeMarker(ozmFrame* frame, size_t capacity)
{
    // Takes only markers that CountAuxPoints would count: named "_x_...", with a parent and no
    // children.
    if (!IsMarker(frame) || !frame->parent || frame->firstChild)
        return false;
    // Only as many points as were counted: a marker that lost its marker children during the
    // walk was not counted and stays in the tree (the points below it keep it as parent).
    if (auxPoints.size() >= capacity)
        return false;
    ozmAuxPoint point;
    // "_x_door" gives the point name "door".
    point.name = frame->name.substr(3);
    point.frameName = frame->name;
    point.parent = frame->parent;
    // The radius is the length of the first vertex position of the frame's first mesh; it stays 0
    // without a mesh or vertices.
    if (ozmSceneMesh* mesh = frame->GetMesh(0)) {
        int32_t count = 0;
        int32_t stride = 0;
        if (const float* p = mesh->GetPositions(&count, &stride); p && count > 0)
            point.radius = ozmVector3(p[0], p[1], p[2]).Length();
    }
    point.localMatrix = frame->localMatrix;
    auxPoints.push_back(point);
    // The marker leaves its parent's child list, while the point keeps the parent pointer so it
    // can follow that frame.
    frame->parent->RemoveChild(frame, false);
    return true;
}

void ozmFile::ExtractMarkers(ozmFrame* frame, size_t capacity)
{
    // Each frame's subtree first, then its following siblings, then the frame itself.
    std::vector<ozmFrame*> chain;
    // The siblings are collected first, so TakeMarker unlinking a frame does not disturb the walk
    // along nextSibling.
    for (ozmFrame* f = frame; f; f = f->nextSibling)
        chain.push_back(f);
    for (ozmFrame* f : chain)
        if (f->firstChild)
            ExtractMarkers(f->firstChild, capacity);
    // Markers are then taken from the last sibling back to the first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        TakeMarker(*it, capacity);
}

void ozmFile::ExtractAuxPoints(ozmFrame* frame)
{
    if (frame) {
        // With a frame given, the vector's current capacity is the limit, so no more points are
        // added than the last full extraction reserved room for.
        ExtractMarkers(frame, auxPoints.capacity());
        return;
    }
    if (!topFrame)
        return;
    if (!clips.empty()) {
        // Clip 0 is played and the tree posed at time 0 before counting, so the markers are taken
        // in that pose.
        topFrame->PlayAnimation(&clips[0], 0.0f);
        topFrame->SetBlendAnimation(&clips[0], 0.0f);
        currentClip[0] = currentClip[1] = 0;
    }
    EvaluatePose(0.0f, false);
    int count = CountAuxPoints(topFrame);
    // With no marker counted, the old points stay as they are.
    if (count <= 0)
        return;
    // Swapping with an empty vector drops the old points and their storage. The reserve sizes the
    // table to the counted markers, and that count also caps TakeMarker.
    std::vector<ozmAuxPoint>().swap(auxPoints);
    auxPoints.reserve(static_cast<size_t>(count));
    ExtractMarkers(topFrame, static_cast<size_t>(count));
}

void ozmFile::UpdateAuxPoints()
{
    for (ozmAuxPoint& point : auxPoints) {
        // Points without a parent keep their last world matrix and scale.
        if (!point.parent)
            continue;
        // Uses the parent's current world matrix, so call this after the parents are updated.
        point.worldMatrix.SetProduct(point.localMatrix, point.parent->worldMatrix);
        point.scale = point.parent->worldScale;
    }
}

ozmCameraSettings* ozmFile::GetCameraSettings(int index)
{
    if (index < 0 || index >= static_cast<int>(cameras.size()))
        return nullptr;
    return &cameras[static_cast<size_t>(index)];
}

void ozmFile::RemoveCameraSettings(int index)
{
    // An index outside the table is ignored.
    if (index >= 0 && index < static_cast<int>(cameras.size()))
        cameras.erase(cameras.begin() + index);
}

void ozmFile::AddLightDesc(const ozmLightDesc& desc, bool loadBulb)
{
    lights.push_back(desc);
    // The bulb texture is loaded on the stored copy, not on desc.
    if (loadBulb)
        lights.back().LoadBulbTexture(false);
}

ozmLight* ozmFile::CreateLight(int index) const
{
    if (index < 0 || index >= static_cast<int>(lights.size()) || !gEngine)
        return nullptr;
    const ozmLightDesc& desc = lights[static_cast<size_t>(index)];
    // Only types from point through directional unshadowed make a light.
    if (desc.type < OZM_LIGHT_POINT || desc.type > OZM_LIGHT_DIRECTIONAL_UNSHADOWED)
        return nullptr;
    return gEngine->NewLight(desc);
}

ozmFile* ozmFile::Clone(uint32_t flags)
{
    ozmFile* copy = NewFileArray(1);
    if (!copy)
        return nullptr;
    copy->positionScale = positionScale;
    copy->usePositionOffset = usePositionOffset;
    // The source's counter rises first, so the first clone of "ship" is named "ship_2". The copy's
    // own counter starts at its default.
    ++cloneCounter;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%d", cloneCounter);
    copy->name = name + suffix;
    copy->cameras = cameras;
    copy->lights = lights;
    copy->clips = clips;

    if (topFrame) {
        // A deep clone owns a copied tree; SetTopFrame adds the references that match the copy's
        // count.
        if (flags & OZM_CLONE_DEEP) {
            copy->SetTopFrame(topFrame->CloneTree(nullptr, flags, true, true));
        } else {
            // Shared: one more reference, and the source stays the frame's owner.
            topFrame->AddRef(1);
            // SetTopFrame makes the copy the owner, so the owner link is set back to the source
            // right after.
            copy->SetTopFrame(topFrame);
            topFrame->ownerFile = this;
        }
    }
    copy->box = box;
    // The copied box is pointed at the copy's top frame.
    copy->box.owner = copy->topFrame;
    copy->auxPoints.reserve(auxPoints.size());
    for (const ozmAuxPoint& point : auxPoints) {
        ozmAuxPoint pointCopy = point;
        // Parents are looked up by name in the copy's tree: a shared tree gives the same frames, a
        // copied one its own frames, and a name that is not found leaves the point without a
        // parent.
        pointCopy.parent = point.parent ? copy->FindFrame(point.parent->GetName()) : nullptr;
        copy->auxPoints.push_back(pointCopy);
    }
    // With a shared tree this prepares the source's meshes once more.
    copy->PrepareMeshes();
    return copy;
}

/*
 * Loads, places and updates one model for an entity. A model comes from the engine's cache through
 * LoadModel or is handed over with SetModel; either way Measure records its size and readies the
 * orientation component. Update applies the one-shot pending transforms, derives the orientation,
 * updates the model's frames and remembers the last two placements. Unload undoes the setup and
 * the destructor runs it.
 */
#include "engine/core/ozmentity.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"

#include <algorithm>
#include <cmath>

ozmEntity::ozmEntity() = default;

ozmEntity::~ozmEntity()
{
    delete pendingPre;
    delete pendingPost;
    pendingPre = pendingPost = nullptr;
    // Not the virtual one: a derived part is already gone.
    ozmEntity::Unload();
}

void ozmEntity::FreeBoneLink()
{
    if (boneLink) {
        // Only the linked frame's motion is freed; the frame itself is not deleted, and the link
        // is cleared.
        delete boneLink->motion;
        boneLink->motion = nullptr;
        boneLink->motionExtraction = false;
    }
    boneLink = nullptr;
}

void ozmEntity::Measure()
{
    if (!model) {
        setUp = false;
        return;
    }
    const ozmBoundingBox& b = model->box;
    // Extent is the longest edge of the model's box; fabs keeps it positive if a minimum exceeds
    // its maximum.
    extent = std::max({std::fabs(b.maxX - b.minX), std::fabs(b.maxY - b.minY), std::fabs(b.maxZ - b.minZ)});
    component.SetOwner(this);
    FreeBoneLink();
    setUp = true;
}

bool ozmEntity::LoadModel(const char* name, uint32_t flags)
{
    // The old model goes first, so a failed load leaves the entity with no model.
    Unload();
    if (!gEngine || !gEngine->modelCache)
        return false;
    model = gEngine->modelCache->Load(name, flags);
    if (!model)
        return false;
    delete pendingPre;
    delete pendingPost;
    pendingPre = pendingPost = nullptr;
    Measure();
    return true;
}

void ozmEntity::SetModel(ozmFile* newModel)
{
    if (model)
        model->Release(true); // a model that dies leaves the cache in its destructor
    model = newModel;
    Measure();
}

void ozmEntity::Unload()
{
    // OnUnload runs first, while the model is still loaded; SetModel(nullptr) then clears setUp
    // through Measure.
    OnUnload();
    FreeBoneLink();
    SetModel(nullptr);
    RemoveShadow();
    component.Clear();
}

bool ozmEntity::CreateShadow(int textureSize, float shadowExtent, const float* centre, const float* ground)
{
    RemoveShadow();
    if (!gEngine)
        return false;
    projectedShadow = gEngine->NewProjectedShadow();
    if (!projectedShadow)
        return false;
    // If Create fails, the shadow object stays in projectedShadow until the next RemoveShadow.
    return projectedShadow->Create(this, textureSize, shadowExtent, centre, ground);
}

void ozmEntity::RemoveShadow()
{
    delete projectedShadow;
    projectedShadow = nullptr;
}

ozmFrame* ozmEntity::GetTopFrame() const
{
    return model ? model->topFrame : nullptr;
}

ozmFrame* ozmEntity::FindFrame(const char* name) const
{
    return model ? model->FindFrame(name) : nullptr;
}

bool ozmEntity::PlayClip(int clip, float blendTime, ozmFrame* frame)
{
    return model && model->PlayClip(clip, blendTime, frame);
}

bool ozmEntity::PlayClipWithFlags(int clip, uint32_t flags, float blendTime, ozmFrame* frame)
{
    return model && model->PlayClipWithFlags(clip, flags, blendTime, frame);
}

void ozmEntity::ResetPose()
{
    if (model)
        model->ResetPose();
}

void ozmEntity::RestartAnimation()
{
    if (ozmFrame* top = GetTopFrame()) {
        top->time = top->play.rangeStart;
        top->poseChanged = 1;
    }
}

void ozmEntity::PauseAnimation()
{
    if (ozmFrame* top = GetTopFrame())
        top->play.flags |= OZM_ANIM_PAUSED;
}

void ozmEntity::ResumeAnimation()
{
    if (ozmFrame* top = GetTopFrame())
        top->play.flags &= ~static_cast<uint32_t>(OZM_ANIM_PAUSED);
}

float* ozmEntity::TransformPoint(float* out, const float* in) const
{
    ozmVector3 result;
    // The input is read into a temporary before out is written, so in and out may be the same
    // array.
    placement.transform.TransformCoord(result, ozmVector3(in[0], in[1], in[2]));
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
    return out;
}

void ozmEntity::UpdateAttachment()
{
    if (!model || !setUp || !boneLink || !boneLink->motionExtraction || !boneLink->motion)
        return;
    ozmVector3 direction;
    // The accumulated motion is turned as a direction by boneBasis, then as a point by the
    // placement, which adds the current translation: the placement moves by that step while its
    // rotation stays. The reset keeps the step from being applied twice.
    boneBasis.TransformNormal(direction, boneLink->motion->positions[ozmMotionRecord::kAccumulated]);
    ozmVector3 point;
    placement.transform.TransformCoord(point, direction);
    placement.transform.m[12] = point.x;
    placement.transform.m[13] = point.y;
    placement.transform.m[14] = point.z;
    boneLink->motion->Reset();
}

void ozmEntity::UpdateOrientation()
{
    ozmMatrix& world = placement.transform;
    if (component.copyFlag) {
        component.orientation = world;
        // Copy mode keeps only the rotation part by zeroing the translation.
        component.orientation.m[12] = component.orientation.m[13] = component.orientation.m[14] = 0.0f;
        return;
    }
    ozmVector3 forward(world.m[8], world.m[9], world.m[10]);
    ozmVector3 axis;
    // (forward.z, 0, -forward.x) is horizontal and at right angles to the forward row; its cross
    // product with the direction gives the axis.
    Vec3Cross(axis, {forward.z, 0.0f, -forward.x}, component.direction);
    // A forward row along the direction (within rounding) gives no heading: keep the last
    // orientation rather than normalising noise or a zero vector.
    if (axis.Length() < 1e-6f)
        return;
    axis.Normalize();
    component.orientation.SetOrientation(axis, component.direction);
}

bool ozmEntity::Update()
{
    if (!model)
        return true;
    ozmMatrix& world = placement.transform;
    if (pendingPre) {
        world.SetProduct(pendingPre->transform, world);
        // Each pending transform is applied once and then reset to identity, pre on the left and
        // post on the right.
        pendingPre->transform.SetIdentity();
    }
    if (pendingPost) {
        world.SetProduct(world, pendingPost->transform);
        pendingPost->transform.SetIdentity();
    }
    UpdateOrientation();
    // A failing frame update returns false before the placement history is shifted.
    if (model->topFrame && !model->topFrame->Update(&world))
        return false;
    model->UpdateAuxPoints();
    if (projectedShadow)
        projectedShadow->Render();
    lastPlacements[1] = lastPlacements[0];
    lastPlacements[0] = placement;
    return true;
}

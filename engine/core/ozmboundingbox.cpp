/*
 * Builds axis-aligned extents from points, mesh positions or another box, derives corners, centre
 * and radius from them, and tests the box against the current camera's depth range.
 * ComputeFromFrame seeds the box with SetPoint, widens it with AddPoints and ends with
 * UpdateCorners; IsInDepthRange reads the corners and owner, so UpdateCorners has to follow any
 * change to the extents.
 */
#include "engine/core/ozmboundingbox.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmmeshgroup.h"

#include <algorithm>
#include <cstring>

void ozmBoundingBox::SetPoint(const float* p)
{
    valid = true;
    minX = maxX = p[0];
    minY = maxY = p[1];
    minZ = maxZ = p[2];
}

void ozmBoundingBox::SetExtents(const ozmVector3& lo, const ozmVector3& hi)
{
    minX = lo.x;
    minY = lo.y;
    minZ = lo.z;
    maxX = hi.x;
    maxY = hi.y;
    maxZ = hi.z;
}

void ozmBoundingBox::AddPoints(int count, const float* first, int strideBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    for (int i = 0; i < count; ++i) {
        float p[3];
        // memcpy reads three floats strideBytes apart, so interleaved vertex layouts work without
        // alignment assumptions; with stride 32, point i starts at byte 32*i.
        std::memcpy(p, bytes + static_cast<ptrdiff_t>(i) * strideBytes, sizeof p);
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
        minZ = std::min(minZ, p[2]);
        maxZ = std::max(maxZ, p[2]);
    }
}

void ozmBoundingBox::Extend(const ozmBoundingBox& other)
{
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
    minZ = std::min(minZ, other.minZ);
    maxZ = std::max(maxZ, other.maxZ);
}

void ozmBoundingBox::UpdateCorners()
{
    for (int k = 0; k < 8; ++k) {
        corners[k].x = (k & 1) ? maxX : minX;
        corners[k].y = (k & 2) ? maxY : minY;
        // Corner 5 (bits 0 and 2) is (maxX, minY, minZ).
        corners[k].z = (k & 4) ? minZ : maxZ;
    }
    centre = {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f};
    // The radius is the largest half-extent, not the half-diagonal: a 2 by 4 by 6 box gives 3.
    radius = std::max({(maxX - minX) * 0.5f, (maxY - minY) * 0.5f, (maxZ - minZ) * 0.5f});
}

void ozmBoundingBox::ComputeFromFrame(ozmFrame* frame)
{
    valid = false;
    ozmMeshGroup* group = frame ? frame->currentGroup : nullptr;
    // Without a mesh the box stays invalid and its corners are rebuilt from the old extents.
    if (!group || !group->GetMesh(0)) {
        UpdateCorners();
        return;
    }
    bool first = true;
    for (ozmSceneMesh* mesh = group->meshes.head; mesh; mesh = mesh->next) {
        int32_t count = 0;
        int32_t stride = 0;
        const float* positions = mesh->GetPositions(&count, &stride);
        if (!positions || count <= 0)
            continue;
        // cornerCount ends as the last contributing mesh's vertex count, capped at 8.
        cornerCount = std::min(count, 8);
        if (first) {
            SetPoint(positions);
            owner = frame;
            first = false;
        }
        AddPoints(count, positions, stride);
    }
    UpdateCorners();
}

bool ozmBoundingBox::IsInDepthRange() const
{
    const ozmCamera* camera = gEngine ? gEngine->currentCamera : nullptr;
    if (!camera)
        return false;
    float zNear = camera->settings.zNear;
    float zFar = camera->settings.zFar;
    bool beforeNear = false;
    bool beyondFar = false;
    for (const ozmVector3& corner : corners) {
        ozmVector3 world = corner;
        if (owner)
            owner->worldMatrix.TransformCoord(world, corner);
        ozmVector3 view;
        camera->viewMatrix.TransformCoord(view, world);
        // Any corner inside the range answers at once; otherwise the box still counts when its
        // corners lie on both sides, as with near 1, far 100 and corners at z 0.5 and 150.
        if (view.z >= zNear && view.z <= zFar)
            return true;
        if (view.z < zNear)
            beforeNear = true;
        else
            beyondFar = true;
    }
    return beforeNear && beyondFar;
}

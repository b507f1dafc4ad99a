// The axis-aligned box of a frame's meshes or of a whole model.
//
// Besides the minimum and maximum the box keeps its eight corners, centre and largest
// half-extent; UpdateCorners refreshes them after the extents change. Corner k takes max x
// when bit 0 of k is set, max y for bit 1, and min z for bit 2 (max z otherwise). The owner
// frame, when set, maps the box into the world (its world matrix); the box does not hold a
// reference to it.
#pragma once

#include "engine/core/ozmvector3.h"

#include <cstdint>

class ozmFrame;

class ozmBoundingBox {
public:
    ozmBoundingBox() = default;

    // Valid, with minimum = maximum = p.
    void SetPoint(const float* p);
    // Widens the extents by count positions strideBytes apart; validity is unchanged.
    void AddPoints(int count, const float* first, int strideBytes);
    void Extend(const ozmBoundingBox& other);
    void Copy(const ozmBoundingBox& other) { *this = other; }
    void UpdateCorners();
    // The box of the frame's own meshes (current group only, not the children).
    void ComputeFromFrame(ozmFrame* frame);
    void Reset()
    {
        valid = false;
        secondFlag = false;
    }
    // Whether the box reaches into the current camera's depth range (near..far).
    bool IsInDepthRange() const;

    ozmVector3 Min() const { return {minX, minY, minZ}; }
    ozmVector3 Max() const { return {maxX, maxY, maxZ}; }
    void SetExtents(const ozmVector3& lo, const ozmVector3& hi);

    ozmFrame* owner = nullptr;
    bool valid = false;
    bool secondFlag = false;
    int32_t cornerCount = 8;
    ozmVector3 corners[8];
    ozmVector3 centre;
    float radius = 0.0f;
    float minX = 0.0f, maxX = 0.0f;
    float minY = 0.0f, maxY = 0.0f;
    float minZ = 0.0f, maxZ = 0.0f;
};

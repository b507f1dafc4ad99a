// Test doubles for the scene graph: a mesh with a few positions, an optional set of bones and a
// material number, which counts what the frame asks of it; and an engine object whose
// factories make recording lights and shadows and whose reporter records reports.
#pragma once

#include "engine/core/ozmboundingbox.h"
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmentity.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmlightdesc.h"
#include "engine/core/ozmscenemesh.h"
#include "testsupport/reportwatcher.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zmtest {

// A scene mesh that keeps plain xyz positions and counts the calls made on it: prepared, queued
// with the last flags, rebinds and welded. Its deathCounter is raised when it is destroyed. It
// deletes itself when Release(true) drops its count to zero. Clone copies the positions, material
// and bones, shares the counter and takes the owner as its frame. failQueue makes Queue fail.
// Merging and material checks cast the other mesh to TestMesh, so both meshes must be of this
// type.
class TestMesh : public ozmSceneMesh {
public:
    explicit TestMesh(std::vector<float> xyz = {}, int* deaths = nullptr)
        : positions(std::move(xyz)), deathCounter(deaths)
    {
    }
    ~TestMesh() override
    {
        if (deathCounter)
            ++*deathCounter;
    }

    int Release(bool destroy) override
    {
        int count = ozmObject::Release(destroy);
        if (count == 0 && destroy)
            delete this;
        return count;
    }

    ozmSceneMesh* Clone(uint32_t /*flags*/, ozmFrame* owner) override
    {
        auto* copy = new TestMesh(positions, deathCounter);
        copy->material = material;
        copy->bones = bones;
        copy->frame = owner;
        return copy;
    }
    bool Prepare() override
    {
        ++prepared;
        return true;
    }
    bool Queue(uint32_t renderFlags) override
    {
        ++queued;
        lastFlags = renderFlags;
        return !failQueue;
    }
    // Positions are tightly packed, 12 bytes per point. An empty mesh returns null, so
    // ComputeBoundingBox fails for it.
    const float* GetPositions(int32_t* count, int32_t* strideBytes) const override
    {
        *count = static_cast<int32_t>(positions.size() / 3);
        *strideBytes = 12;
        return positions.empty() ? nullptr : positions.data();
    }
    bool ComputeBoundingBox(ozmBoundingBox* out) override
    {
        int32_t n = 0;
        int32_t stride = 0;
        const float* p = GetPositions(&n, &stride);
        if (!p)
            return false;
        // The box starts from the first point before all points are added.
        out->SetPoint(p);
        out->AddPoints(n, p, stride);
        out->UpdateCorners();
        return true;
    }
    bool HasSkinning() const override { return skinned; }
    bool UsesBone(const ozmFrame* bone) const override
    {
        return std::find(bones.begin(), bones.end(), bone) != bones.end();
    }
    void RemoveSkinning() override
    {
        skinned = false;
        bones.clear();
    }
    void RebindBones(ozmFrame* root) override
    {
        ++rebinds;
        // Each bone is replaced by the frame of the same name under root. A null root sets every
        // entry to null but keeps the count.
        for (auto& bone : bones)
            bone = root ? root->FindByName(bone->GetName()) : nullptr;
    }
    bool HasSameMaterial(const ozmSceneMesh* other) const override
    {
        return material == static_cast<const TestMesh*>(other)->material;
    }
    bool AppendMesh(ozmSceneMesh* other) override
    {
        auto* o = static_cast<TestMesh*>(other);
        // Only the positions are joined; the material and bones stay as they were.
        positions.insert(positions.end(), o->positions.begin(), o->positions.end());
        return true;
    }
    void WeldVertices() override { ++welded; }
    bool UnloadTextures() override { return true; }
    bool ReloadTextures() override { return true; }
    // 4 bytes plus 4 per float: 9 floats give 40.
    int32_t GetSystemMemorySize() const override { return 4 + static_cast<int32_t>(positions.size()) * 4; }
    int32_t GetVideoMemorySize() const override { return 100; }

    std::vector<float> positions;
    int* deathCounter = nullptr;
    int material = 0;
    bool skinned = false;
    std::vector<ozmFrame*> bones;
    int prepared = 0;
    int queued = 0;
    uint32_t lastFlags = 0;
    bool failQueue = false;
    int rebinds = 0;
    int welded = 0;
};

// A named frame made the engine's way (count 1, registered).
inline ozmFrame* MakeFrame(const char* name)
{
    // NewFrameArray(1) makes a single frame, which is then named.
    ozmFrame* frame = NewFrameArray(1);
    frame->SetName(name);
    return frame;
}

// A light that records whether it was applied.
class TestLight : public ozmLight {
public:
    using ozmLight::ozmLight;
    bool Apply() override { return enabled = true; }
    bool Disable() override
    {
        enabled = false;
        return true;
    }
};

class TestShadow : public ozmProjectedShadow {
public:
    // alive goes up on construction and down on destruction, so it counts live shadows. TestEngine
    // hands in its shadowsAlive.
    explicit TestShadow(int* alive) : alive_(alive) { ++*alive_; }
    ~TestShadow() override { --*alive_; }
    bool Create(ozmEntity*, int, float, const float*, const float*) override { return true; }
    bool Render() override
    {
        ++renders;
        return true;
    }
    int renders = 0;

private:
    int* alive_;
};

// The engine with factories; reports are recorded by the watcher's reporter.
class TestEngine : public ozmEngineCore {
public:
    ozmLight* NewLight(const ozmLightDesc& desc) override { return new TestLight(desc); }
    ozmProjectedShadow* NewProjectedShadow() override { return new TestShadow(&shadowsAlive); }
    int shadowsAlive = 0;
};

// A row-major 4 x 4 comparison with a tolerance.
inline bool MatrixNear(const ozmMatrix& a, const ozmMatrix& b, float eps = 1e-4f)
{
    // Compares all 16 entries, each within eps.
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.m[i] - b.m[i]) > eps)
            return false;
    return true;
}

} // namespace zmtest

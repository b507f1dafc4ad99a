// A loaded model: one frame tree and what the model file said about it.
//
// A file holds its top frame as many times as the file itself is held (AddRef passes on to
// it, Release releases it once), and is the top frame's owner while the frame sits there. It
// keeps the camera records and light descriptions of the model file, the clip table (clip i
// plays track i), the auxiliary points (marker frames named "_x_..." taken out of the tree and
// kept as placements that follow their parent frame) and the box of the whole model.
//
// Files are made with NewFileArray(1) by the loader, which caches them; a second load of the
// same name shares the file or clones it. A clone without flag 0x10 shares the source's frame
// tree (one more reference) but leaves the source its owner; with 0x10 it owns a copy. A dying
// file leaves the loader's cache and clears the top frame's owner link when it points to it.
#pragma once

#include "engine/core/ozmanimobject.h"
#include "engine/core/ozmboundingbox.h"
#include "engine/core/ozmcamerasettings.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmlightdesc.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmobject.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t OZM_CLONE_DEEP = 0x10; // Clone copies the frame tree

struct ozmAuxPoint {
    std::string name;      // without the "_x_" prefix
    std::string frameName; // the marker frame's full name
    ozmFrame* parent = nullptr;
    float radius = 0.0f;
    ozmMatrix localMatrix;
    ozmMatrix worldMatrix;
    ozmVector3 scale;
};

class ozmFile : public ozmObject {
public:
    ozmFile() = default;
    ~ozmFile() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;

    void SetName(const char* text) { name = text ? text : ""; }
    const char* GetName() const { return name.c_str(); }
    void SetTopFrame(ozmFrame* frame);
    ozmFrame* FindFrame(const char* text) const;

    ozmAnimParams* GetClip(int index);
    int GetClipCount() const { return static_cast<int>(clips.size()); }
    void AddClips(const ozmAnimParams* newClips, int n);
    bool PlayClip(int index, float blendTime, ozmFrame* frame = nullptr);
    bool PlayClipWithFlags(int index, uint32_t flags, float blendTime, ozmFrame* frame = nullptr);
    void ClearAnimation();

    void EvaluatePose(float time, bool setBindPose);
    ozmFrame* ResetPose();
    void SetupTrackOffsets();

    uint32_t ForEachFrame(ozmFrameCallback callback, void* arg);
    uint32_t ForEachMesh(ozmMeshCallback callback, void* arg);
    void PrepareMeshes();
    bool UnloadTextures();
    bool ReloadTextures();

    // Returns whether the box is still empty (first is passed along the walk).
    bool ComputeBoundingBox(bool recompute, ozmFrame* frame, bool first);

    int CountAuxPoints(ozmFrame* frame);
    // With null: plays clip 0, poses the model at time 0 and takes the marker frames out of the
    // tree into auxiliary points.
    void ExtractAuxPoints(ozmFrame* frame = nullptr);
    void UpdateAuxPoints();
    int GetAuxPointCount() const { return static_cast<int>(auxPoints.size()); }

    ozmCameraSettings* GetCameraSettings(int index);
    void AddCameraSettings(const ozmCameraSettings& settings) { cameras.push_back(settings); }
    void RemoveCameraSettings(int index);
    void ClearCameraSettings() { std::vector<ozmCameraSettings>().swap(cameras); }
    void AddLightDesc(const ozmLightDesc& desc, bool loadBulb);
    // A new light for description index, owned by the caller; null outside the table, for an
    // unknown type or when the engine makes no lights.
    ozmLight* CreateLight(int index) const;

    ozmFile* Clone(uint32_t flags);

    std::string name;
    ozmFrame* topFrame = nullptr;
    std::vector<ozmCameraSettings> cameras;
    std::vector<ozmLightDesc> lights;
    std::vector<ozmAnimParams> clips;
    std::vector<ozmAuxPoint> auxPoints;
    int32_t currentClip[2] = {};
    int32_t cloneCounter = 1;
    ozmBoundingBox box;
    float positionScale = 1.0f;
    bool usePositionOffset = false;

private:
    void Pose(float time, uint32_t posingBit, bool setBindPose);
    void ExtractMarkers(ozmFrame* frame, size_t capacity);
    bool TakeMarker(ozmFrame* frame, size_t capacity);
};

// A block of n files registered in the allocation registry; null for n < 1.
ozmFile* NewFileArray(int n);

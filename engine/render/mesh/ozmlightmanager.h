// The engine's one light manager: owns every light, gives each a device light index, applies
// them again after a device reset, keeps the ambient colour and the default light the shadow
// code uses when it is given none.
//
// Point and spot lights whose description names a bulb texture get a bulb: a small square
// mesh with that texture, glowing in the light's colour (its material's emissive colour).
// While bulbs are shown, Update turns each bulb to face the current camera at its light's
// position and queues it. A bulb lives as long as its light stays in the manager.
//
// Device indices are the lowest ones no current light uses, so removing a light never makes
// two lights share a device slot; the other lights keep their indices. Lights are owned from
// AddLight until RemoveLight with destroy, Clear or the manager's end. Main thread only.
#pragma once

#include "engine/core/ozmlightdesc.h"
#include "engine/core/ozmmatrix.h"

#include <cstdint>
#include <vector>

class ozmCamera;
class ozmRenderer;
class ozmFile;
class ozmMeshBase;

struct ozmBulb {
    bool shown = false;
    ozmVector3 position;
    float size[2] = {1.0f, 1.0f};
    ozmMatrix placement;
    ozmMeshBase* mesh = nullptr; // owned
    ozmLight* light = nullptr;
    float baseSize = 1.0f;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    ozmBulb* next = nullptr;

    // Turns the bulb to face camera and queues its mesh; false without a camera.
    bool FaceCamera(const ozmCamera* camera);
};

class ozmLightManager {
public:
    ozmLightManager();
    ~ozmLightManager();
    ozmLightManager(const ozmLightManager&) = delete;
    ozmLightManager& operator=(const ozmLightManager&) = delete;

    // Takes light, gives it a device index, sets and enables it on the device (enable false
    // leaves it enabled all the same); returns the new count.
    int AddLight(ozmLight* light, bool enable);
    // Adds the file's lights in order up to the first it cannot make; returns how many.
    int AddFileLights(const ozmFile* file, bool enable);
    ozmLight* GetLight(int index) const;
    int GetCount() const { return static_cast<int>(lights.size()); }
    bool RemoveLight(ozmLight* light, bool destroy);
    bool ReapplyLights();
    bool Update();
    void Clear();
    bool Reset();
    // Stores colour; with apply sets the device's ambient state and the queue's colour.
    bool SetAmbient(uint32_t colour, bool apply);

    // The render queue that puts the ambient colour back after the lists that change it; the
    // engine gives its own. Null: only the device is told.
    ozmRenderer* queue = nullptr;

    std::vector<ozmLight*> lights; // owned, in the order added
    int32_t bulbCount = 0;
    ozmBulb* bulbs = nullptr; // owned, singly linked
    bool bulbsShown = false;
    float bulbSize = 1.0f;
    uint32_t ambient = 0xe0e0e0e0;
    ozmLightDesc defaultLight;

private:
    // The lowest device light slot no light holds; -1 when the device's slots are all taken (a
    // light added then waits without one until a light is removed).
    int32_t LowestFreeIndex() const;
    // A bulb for a point or spot light with a bulb texture; nothing for other lights.
    void AddBulb(ozmLight* light);
    void RemoveBulbs(const ozmLight* light);
};

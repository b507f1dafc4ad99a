// The device resource registry: every live texture and mesh, so that their device objects can
// be made again after the device is re-created.
//
// Two lists in insertion order; the objects are not owned and no reference is taken. Each
// object's `registered` byte (ozmObject) says whether it is in its list. Textures and meshes
// derive from the two small bases below and register themselves on construction and
// unregister on destruction. RestoreAll runs after every successful device creation.
// Main thread only.
#pragma once

#include "engine/core/ozmobject.h"

#include <functional>
#include <list>

// What the registry asks of a texture.
class ozmRestorableTexture : public ozmObject {
public:
    // Makes the device texture again; keepImage: the texture holds a pixel image to keep.
    virtual bool Recreate(int id, bool keepImage) = 0;
    virtual bool HasPixelImage() const = 0;
};

// What the registry asks of a mesh.
class ozmRestorableMesh : public ozmObject {
public:
    virtual bool CreateDeviceBuffers() = 0;
};

class ozmResourceRegistry {
public:
    // False for null or an already registered texture.
    bool AddTexture(ozmRestorableTexture* texture);
    // False for null; true without change for an already registered mesh.
    bool AddMesh(ozmRestorableMesh* mesh);
    // False for null or an unregistered object; else every entry of it goes.
    bool RemoveTexture(ozmRestorableTexture* texture);
    bool RemoveMesh(ozmRestorableMesh* mesh);

    // Textures, then meshes, then the enabled lights; true.
    bool RestoreAll();

    // The light manager's re-application of every enabled light.
    void SetLightRestore(std::function<void()> restore) { restoreLights_ = std::move(restore); }

    const std::list<ozmRestorableTexture*>& Textures() const { return textures_; }
    const std::list<ozmRestorableMesh*>& Meshes() const { return meshes_; }

private:
    std::list<ozmRestorableTexture*> textures_;
    std::list<ozmRestorableMesh*> meshes_;
    std::function<void()> restoreLights_;
};

// The registry of the engine object while one exists (it sets and clears it); textures and
// meshes join it as they are made and leave it as they go. Null without an engine.
ozmResourceRegistry* ozmGetResourceRegistry();
void ozmSetResourceRegistry(ozmResourceRegistry* registry);

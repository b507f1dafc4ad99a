/*
 * Keeps the two registry lists and each object's registered byte in step: Add and Remove always
 * change both together. RestoreAll walks the textures, then the meshes, then calls the light
 * restore. A file-scope pointer holds the current registry.
 */
#include "engine/render/draw/ozmresourceregistry.h"

bool ozmResourceRegistry::AddTexture(ozmRestorableTexture* texture)
{
    // A texture that is already registered is refused with false, whereas AddMesh answers true for
    // a mesh that is already registered.
    if (!texture || texture->registered)
        return false;
    textures_.push_back(texture);
    texture->registered = 1;
    return true;
}

bool ozmResourceRegistry::AddMesh(ozmRestorableMesh* mesh)
{
    if (!mesh)
        return false;
    if (mesh->registered)
        return true;
    meshes_.push_back(mesh);
    mesh->registered = 1;
    return true;
}

bool ozmResourceRegistry::RemoveTexture(ozmRestorableTexture* texture)
{
    if (!texture || !texture->registered)
        return false;
    textures_.remove(texture);
    texture->registered = 0;
    return true;
}

bool ozmResourceRegistry::RemoveMesh(ozmRestorableMesh* mesh)
{
    if (!mesh || !mesh->registered)
        return false;
    meshes_.remove(mesh);
    mesh->registered = 0;
    return true;
}

bool ozmResourceRegistry::RestoreAll()
{
    // Recreate gets id -1 and keeps the pixel image only for textures that hold one.
    for (ozmRestorableTexture* texture : textures_)
        texture->Recreate(-1, texture->HasPixelImage());
    for (ozmRestorableMesh* mesh : meshes_)
        mesh->CreateDeviceBuffers();
    if (restoreLights_)
        restoreLights_();
    return true;
}

namespace {
ozmResourceRegistry* gRegistry = nullptr;
}

ozmResourceRegistry* ozmGetResourceRegistry()
{
    return gRegistry;
}
void ozmSetResourceRegistry(ozmResourceRegistry* registry)
{
    gRegistry = registry;
}

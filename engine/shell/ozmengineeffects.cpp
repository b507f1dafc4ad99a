/*
 * Answers an effect's requests from the engine's own managers. Textures come through the texture
 * manager and are handed out as device textures, lights are copied from the light manager, and a
 * skinned mesh's root bone is carried into world space. Each distinct engine texture handed out
 * keeps one reference in held_ until the services are destroyed.
 */
#include "engine/shell/ozmengineeffects.h"

#include "engine/core/ozmframe.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/texture/ozmtexture.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxresources.h"

#include <algorithm>

ozmEngineEffectServices::~ozmEngineEffectServices()
{
    // Gives back only the single engine reference LoadTexture kept per texture; the device
    // textures handed to effects carry their own AddRef and are left alone.
    for (ozmTextureBase* texture : held_)
        texture->Release(true);
}

gfx::BaseTexture* ozmEngineEffectServices::LoadTexture(const char* file, bool cube)
{
    // A null or empty name yields null without asking the texture manager.
    if (!file || !*file)
        return nullptr;
    ozmTextureBase* texture =
        engine_.textures.Load(file, 0, cube ? uint32_t{OZM_TEX_CUBE_MAP} : 0u, true, true);
    if (!texture)
        return nullptr;
    // Only an ozmTexture has a device texture. Any other kind, or one with no device texture yet,
    // returns the reference Load just took.
    auto* deviceTexture = dynamic_cast<ozmTexture*>(texture);
    gfx::BaseTexture* result = deviceTexture ? deviceTexture->GetDeviceTexture() : nullptr;
    if (!result) {
        texture->Release(true);
        return nullptr;
    }
    // One engine reference per texture is enough to keep it (and its restores) alive.
    if (std::find(held_.begin(), held_.end(), texture) == held_.end())
        held_.push_back(texture);
    else
        texture->Release(true);
    // The caller gets its own reference to the device texture, separate from the engine one in
    // held_.
    result->AddRef();
    return result;
}

bool ozmEngineEffectServices::GetLight(int k, Light& light)
{
    const ozmLight* source = engine_.lights.GetLight(k);
    if (!source)
        return false;
    const ozmLightDesc& d = source->desc;
    light.diffuse[0] = d.diffuse[0];
    light.diffuse[1] = d.diffuse[1];
    light.diffuse[2] = d.diffuse[2];
    light.direction = d.direction;
    light.position = d.position;
    light.type = d.type;
    return true;
}

uint32_t ozmEngineEffectServices::AmbientColour()
{
    return engine_.lights.ambient;
}

bool ozmEngineEffectServices::RootBonePosition(const ozmRenderItem* item, ozmVector3& position)
{
    // Any item that is not a mesh, has no skin frame or whose frame has no root bone gives false
    // and leaves position untouched.
    const auto* mesh = dynamic_cast<const ozmMeshBase*>(item);
    ozmFrame* frame = mesh ? mesh->GetSkinFrame() : nullptr;
    ozmFrame* bone = frame ? frame->GetRootBone() : nullptr;
    if (!bone)
        return false;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float world[3];
    bone->TransformToWorld(world, origin);
    position = ozmVector3(world[0], world[1], world[2]);
    return true;
}

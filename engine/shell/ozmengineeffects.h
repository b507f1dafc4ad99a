// What the engine object gives its effects: textures through the texture manager, the light
// manager's lights and ambient colour, and the root bone of the mesh being drawn.
//
// A texture handed to an effect stays shared with the texture manager: the services hold one
// reference to each engine texture they gave out, so its device texture is the one remade by
// a device reset (the effects then ask again, ozmEffect::Restore). The held textures are
// released with the services, that is with the engine. One thread.
#pragma once

#include "engine/render/draw/ozmeffect.h"

#include <vector>

class ozmEngine;
class ozmTextureBase;

class ozmEngineEffectServices : public ozmEffectServices {
public:
    explicit ozmEngineEffectServices(ozmEngine& engine) : engine_(engine) {}
    ~ozmEngineEffectServices() override;
    ozmEngineEffectServices(const ozmEngineEffectServices&) = delete;
    ozmEngineEffectServices& operator=(const ozmEngineEffectServices&) = delete;

    gfx::BaseTexture* LoadTexture(const char* file, bool cube) override;
    bool GetLight(int k, Light& light) override;
    uint32_t AmbientColour() override;
    bool RootBonePosition(const ozmRenderItem* item, ozmVector3& position) override;

private:
    ozmEngine& engine_;
    std::vector<ozmTextureBase*> held_; // one reference each
};

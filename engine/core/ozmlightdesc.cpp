/*
 * Implements the light description's copying and its hold on one reference to the bulb texture,
 * which copying shares, destruction releases and LoadBulbTexture fills by name through the engine.
 */
#include "engine/core/ozmlightdesc.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmobject.h"

#include <algorithm>
#include <iterator>

// Assigning into a fresh object works because bulbTexture starts null, so operator= has nothing of
// its own to release.
ozmLightDesc::ozmLightDesc(const ozmLightDesc& other)
{
    *this = other;
}

ozmLightDesc& ozmLightDesc::operator=(const ozmLightDesc& other)
{
    if (this == &other)
        return *this;
    // The other's texture is shared before this one's is released, so when both hold the same
    // texture its count never drops to zero in between.
    ozmObject* shared = ozmShare(other.bulbTexture);
    ReleaseBulbTexture();
    type = other.type;
    std::copy(std::begin(other.diffuse), std::end(other.diffuse), diffuse);
    std::copy(std::begin(other.specular), std::end(other.specular), specular);
    std::copy(std::begin(other.ambient), std::end(other.ambient), ambient);
    position = other.position;
    direction = other.direction;
    extra[0] = other.extra[0];
    extra[1] = other.extra[1];
    range = other.range;
    falloff = other.falloff;
    attenuation0 = other.attenuation0;
    attenuation1 = other.attenuation1;
    attenuation2 = other.attenuation2;
    theta = other.theta;
    phi = other.phi;
    active = other.active;
    std::copy(std::begin(other.fileFlags), std::end(other.fileFlags), fileFlags);
    name = other.name;
    bulbTextureName = other.bulbTextureName;
    bulbTexture = shared;
    return *this;
}

ozmLightDesc::~ozmLightDesc()
{
    ReleaseBulbTexture();
}

void ozmLightDesc::ReleaseBulbTexture()
{
    if (bulbTexture)
        bulbTexture->Release(true);
    bulbTexture = nullptr;
}

void ozmLightDesc::LoadBulbTexture(bool reload)
{
    // Without reload an existing texture is kept; with reload it is released even when the name is
    // empty or there is no engine, leaving none.
    if (bulbTexture) {
        if (!reload)
            return;
        ReleaseBulbTexture();
    }
    if (!bulbTextureName.empty() && gEngine)
        bulbTexture = gEngine->LoadTexture(bulbTextureName.c_str());
}

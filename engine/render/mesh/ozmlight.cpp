/*
 * Puts a light description on the graphics device at the light's slot index and turns that slot
 * off again. It also makes the device light class that matches a description type. Apply copies
 * the type, colours, position, direction, range, falloff, attenuation and cone angles into a
 * device light structure, then sets and enables the slot. Disable switches the slot off whenever
 * there is a device and a slot.
 */
#include "engine/render/mesh/ozmlight.h"

#include "engine/render/draw/ozmlowlevel.h"
#include "platform/gfx/gfxdevice.h"

using namespace gfx;

ozmDX9Light::~ozmDX9Light()
{
    // Only a light that still holds a slot is switched off on the device as it goes.
    if (index != -1)
        Disable();
}

bool ozmDX9Light::Apply()
{
    if (!desc.active)
        return false;
    Device* device = ozmGetDevice();
    if (!device || index < 0)
        return false;
    D3DLIGHT9 light;
    // Every type other than point and spot goes to the device as directional, including the
    // unshadowed directional type.
    light.Type = desc.type == OZM_LIGHT_POINT  ? D3DLIGHT_POINT
                 : desc.type == OZM_LIGHT_SPOT ? D3DLIGHT_SPOT
                                               : D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {desc.diffuse[0], desc.diffuse[1], desc.diffuse[2], desc.diffuse[3]};
    light.Specular = {desc.specular[0], desc.specular[1], desc.specular[2], desc.specular[3]};
    light.Ambient = {desc.ambient[0], desc.ambient[1], desc.ambient[2], desc.ambient[3]};
    light.Position = {desc.position.x, desc.position.y, desc.position.z};
    light.Direction = {desc.direction.x, desc.direction.y, desc.direction.z};
    light.Range = desc.range;
    light.Falloff = desc.falloff;
    light.Attenuation0 = desc.attenuation0;
    light.Attenuation1 = desc.attenuation1;
    light.Attenuation2 = desc.attenuation2;
    light.Theta = desc.theta;
    light.Phi = desc.phi;
    // A negative index (a light waiting for a slot) has already returned false above, so only 0 or
    // more reaches this cast to the device's unsigned slot number.
    const auto slot = static_cast<DWORD>(index);
    if (Failed(device->SetLight(slot, &light)) || Failed(device->LightEnable(slot, true)))
        return false;
    enabled = true;
    return true;
}

bool ozmDX9Light::Disable()
{
    if (Device* device = ozmGetDevice(); device && index != -1)
        device->LightEnable(static_cast<DWORD>(index), false);
    // Disable clears the enabled mark and reports success even with no device or no slot, so
    // callers can always treat the light as off afterwards.
    enabled = false;
    return true;
}

ozmLight* ozmNewDeviceLight(const ozmLightDesc& desc)
{
    switch (desc.type) {
    case OZM_LIGHT_POINT:
        return new ozmLightKind0(desc);
    case OZM_LIGHT_SPOT:
        return new ozmLightKind1(desc);
    case OZM_LIGHT_DIRECTIONAL:
        return new ozmLightKind2(desc);
    case OZM_LIGHT_DIRECTIONAL_UNSHADOWED:
        return new ozmLightKind3(desc);
    // An unknown type makes no light; the caller must handle null.
    default:
        return nullptr;
    }
}

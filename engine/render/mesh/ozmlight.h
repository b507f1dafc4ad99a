// Device lights: ozmDX9Light sets a light description on the graphics device at the index the
// light manager gave it; the four kinds are made by ozmNewDeviceLight, one per description
// type, and add nothing but their construction (the engine object's light factory uses it).
#pragma once

#include "engine/core/ozmlightdesc.h"

class ozmDX9Light : public ozmLight {
public:
    explicit ozmDX9Light(const ozmLightDesc& d) : ozmLight(d) {}
    ~ozmDX9Light() override;
    // False for an inactive description, without a device or when the device refuses the
    // light; otherwise the light is set, enabled and marked enabled.
    bool Apply() override;
    bool Disable() override;
};

class ozmLightKind0 : public ozmDX9Light {
public:
    using ozmDX9Light::ozmDX9Light;
};
class ozmLightKind1 : public ozmDX9Light {
public:
    using ozmDX9Light::ozmDX9Light;
};
class ozmLightKind2 : public ozmDX9Light {
public:
    using ozmDX9Light::ozmDX9Light;
};
class ozmLightKind3 : public ozmDX9Light {
public:
    using ozmDX9Light::ozmDX9Light;
};

// A new device light of the class for desc's type (0..3), owned by the caller; null for any
// other type.
ozmLight* ozmNewDeviceLight(const ozmLightDesc& desc);

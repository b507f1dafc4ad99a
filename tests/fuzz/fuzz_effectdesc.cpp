// The effect description parser over arbitrary bytes, and the effect file splitter: every
// string stays bounded and every binding is well formed.
#include "engine/render/draw/ozmeffect.h"
#include "platform/gfx/gfxeffect.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ozmEffect e;
    e.ParseDescription(reinterpret_cast<const char*>(data), size);
    if (e.EffectFileName().size() > 255 || e.worldName.size() > 255 || e.worldCount < 1)
        __builtin_trap();
    for (const ozmEffectBinding& b : e.bindings) {
        if (b.name.empty() || b.name.size() > 255 || b.second.size() > 255 || b.third.size() > 255 ||
            b.textureFile.size() > 255 || b.stage < 0 || b.stage > 2 || b.type < kBindView ||
            b.type > kBindAmbient)
            __builtin_trap();
    }
    std::string vertex, fragment, error;
    gfx::Effect::Split(std::string(reinterpret_cast<const char*>(data), size), vertex, fragment, error);
    return 0;
}

/*
 * Creates effects and keeps every one that loads; failures are reported once per path and not
 * kept. RestoreAll recompiles all kept effects after a device reset.
 */
#include "engine/render/draw/ozmeffectlist.h"

#include "engine/core/ozmerror.h"

#include <algorithm>
#include <string>

ozmEffect* ozmEffectList::LoadEffect(const char* path)
{
    auto effect = std::make_unique<ozmEffect>();
    if (!effect->Load(path)) {
        // The mesh draws without its effect; say so once, not for every mesh that asks.
        const std::string name = path ? path : "";
        // failed_ remembers reported paths; the report text truncates the path to 200 characters.
        if (std::find(failed_.begin(), failed_.end(), name) == failed_.end()) {
            failed_.push_back(name);
            const std::string text = "Effect not loaded, drawn without it: " + name.substr(0, 200);
            ozmReportText(text.c_str(), 0);
        }
        return nullptr;
    }
    effects_.push_back(std::move(effect));
    return effects_.back().get();
}

bool ozmEffectList::RestoreAll()
{
    bool all = true;
    for (auto& effect : effects_)
        all = effect->Restore() && all;
    return all;
}

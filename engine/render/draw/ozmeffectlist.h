// The engine's effects: every load makes a new effect, kept until the list goes.
#pragma once

#include "engine/render/draw/ozmeffect.h"

#include <memory>
#include <vector>

class ozmEffectList {
public:
    // A new effect loaded from a description file, or null (nothing kept) when it fails. An
    // effect that fails is reported once per description file.
    ozmEffect* LoadEffect(const char* path);
    int Count() const { return static_cast<int>(effects_.size()); }
    void Clear() { effects_.clear(); }
    // Every effect made again on the current device (after a device reset); true when all
    // of them compiled.
    bool RestoreAll();

private:
    std::vector<std::unique_ptr<ozmEffect>> effects_;
    std::vector<std::string> failed_;
};

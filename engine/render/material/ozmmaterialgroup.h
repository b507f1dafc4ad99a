// Material groups: a model's numbered list of materials.
//
// An entry pairs an id with a material and passes its reference count on to it; the group
// passes AddRef to every entry and Release(false) to each, so the whole list is held as many
// times as the group. When the group's count reaches 0 its entries go, releasing their
// materials.
#pragma once

#include "engine/core/ozmobject.h"

#include <cstdint>
#include <vector>

class ozmMaterial;

class ozmMaterialGroupEntry : public ozmObject {
public:
    ozmMaterialGroupEntry() = default;
    ~ozmMaterialGroupEntry() override;
    int AddRef(int n) override;
    int Release(bool destroy) override;
    // Copies the id and shares the material (one reference).
    void CopyTo(ozmMaterialGroupEntry& target) const;

    int32_t id = 0;
    ozmMaterial* material = nullptr;
};

class ozmMaterialGroup : public ozmObject {
public:
    ozmMaterialGroup() = default;
    ~ozmMaterialGroup() override;
    int AddRef(int n) override;
    int Release(bool destroy) override;
    // One entry, id 0, with a plain grey material; false when the group has entries.
    bool CreateDefault();
    int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }

    std::vector<ozmMaterialGroupEntry*> entries; // owned
};

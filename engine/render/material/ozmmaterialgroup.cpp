/*
 * Keeps a model's material entries held as often as the group. AddRef passes n to each entry and
 * on to its material, and Release takes one reference from each entry and deletes all entries when
 * the group reaches zero. CopyTo shares the source entry's material with the target.
 */
#include "engine/render/material/ozmmaterialgroup.h"

#include "engine/render/material/ozmmaterial.h"

ozmMaterialGroupEntry::~ozmMaterialGroupEntry()
{
    OZM_CHECK_REFS();
}

int ozmMaterialGroupEntry::AddRef(int n)
{
    refCount += n;
    if (material)
        material->AddRef(n);
    return refCount;
}

int ozmMaterialGroupEntry::Release(bool destroy)
{
    const int left = --refCount;
    ozmReleasePart(material, true);
    if (left == 0 && destroy)
        delete this;
    return left;
}

void ozmMaterialGroupEntry::CopyTo(ozmMaterialGroupEntry& target) const
{
    target.id = id;
    // With the same material nothing changes, so the target keeps its reference instead of
    // dropping one and taking another.
    if (target.material != material) {
        ozmReleasePart(target.material, true);
        target.material = material ? material->Share() : nullptr;
    }
}

ozmMaterialGroup::~ozmMaterialGroup()
{
    OZM_CHECK_REFS();
    for (ozmMaterialGroupEntry* entry : entries) {
        entry->checkOnDelete = 0; // entries die with the group whatever their count
        delete entry;
    }
}

int ozmMaterialGroup::AddRef(int n)
{
    refCount += n;
    for (ozmMaterialGroupEntry* entry : entries)
        entry->AddRef(n);
    return refCount;
}

int ozmMaterialGroup::Release(bool destroy)
{
    const int left = --refCount;
    // Release(false) so entries never delete themselves; the group deletes them itself once its
    // count reaches zero.
    for (ozmMaterialGroupEntry* entry : entries)
        entry->Release(false);
    if (left == 0) {
        for (ozmMaterialGroupEntry* entry : entries)
            delete entry;
        entries.clear();
        if (destroy)
            delete this;
    }
    return left;
}

bool ozmMaterialGroup::CreateDefault()
{
    if (!entries.empty())
        return false;
    auto* entry = new ozmMaterialGroupEntry;
    auto* material = new ozmWinMaterial;
    material->SetDiffuse(0.5f, 0.5f, 0.5f);
    material->SetAmbient(0.5f, 0.5f, 0.5f);
    material->SetSpecular(1.0f, 1.0f, 1.0f);
    material->ChooseTechnique();
    entry->material = material;
    // Raises the entry, and through it the material, by refCount - 1 so the new entry matches the
    // group's count, the same pattern materials use for textures.
    entry->AddRef(refCount - 1);
    entries.push_back(entry);
    return true;
}

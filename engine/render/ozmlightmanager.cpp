/*
 * Keeps a list of owned lights, each given the lowest index no held light uses, plus a default
 * directional light description and an ambient colour. Lights added one by one or from a file are
 * owned by the manager: Clear, Reset and the destructor disable and delete every one, while
 * RemoveLight deletes only when asked. Reset must run before use, and the constructor calls it.
 */
#include "engine/render/ozmlightmanager.h"

#include "engine/core/ozmfile.h"

#include <algorithm>
#include <cfloat>

ozmLightManager::ozmLightManager()
{
    Reset();
}

ozmLightManager::~ozmLightManager()
{
    Clear();
}

int32_t ozmLightManager::LowestFreeIndex() const
{
    // The loop always ends, since at most lights.size() indices are taken; for example, with 0, 1
    // and 3 in use it returns 2.
    for (int32_t index = 0;; ++index)
        if (std::none_of(lights.begin(), lights.end(), [index](const ozmLight* l) { return l->index == index; }))
            return index;
}

int ozmLightManager::AddLight(ozmLight* light, bool enable)
{
    if (!light)
        return GetCount();
    // An index freed by a removed light is reused by the next light added.
    light->index = LowestFreeIndex();
    lights.push_back(light);
    // Every added light gets an unbounded range, whatever range it came with.
    light->desc.range = FLT_MAX;
    light->Apply();
    if (enable)
        light->Apply();
    return GetCount();
}

int ozmLightManager::AddFileLights(const ozmFile* file, bool enable)
{
    if (!file)
        return 0;
    int added = 0;
    for (int index = 0;; ++index) {
        // Lights are taken from index 0 upward until the first null, so a gap in the file ends the
        // loading.
        ozmLight* light = file->CreateLight(index);
        if (!light)
            break;
        AddLight(light, enable);
        ++added;
    }
    return added;
}

ozmLight* ozmLightManager::GetLight(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return lights[static_cast<size_t>(index)];
}

bool ozmLightManager::RemoveLight(ozmLight* light, bool destroy)
{
    // Only the first occurrence is taken out; a light not held gives false and is not deleted,
    // even with destroy set.
    auto found = std::find(lights.begin(), lights.end(), light);
    if (found == lights.end())
        return false;
    lights.erase(found);
    if (destroy)
        delete light;
    return true;
}

bool ozmLightManager::ReapplyLights()
{
    for (ozmLight* light : lights)
        if (light->enabled)
            light->Apply();
    return true;
}

bool ozmLightManager::Update()
{
    // No bulbs are ever made, so the per-frame hook is all there is to run.
    for (ozmLight* light : lights)
        light->Reset();
    return true;
}

void ozmLightManager::Clear()
{
    for (ozmLight* light : lights) {
        light->Disable();
        delete light;
    }
    lights.clear();
}

bool ozmLightManager::Reset()
{
    Clear();
    defaultLight = ozmLightDesc();
    defaultLight.type = OZM_LIGHT_DIRECTIONAL;
    defaultLight.position = ozmVector3(0.0f, 0.0f, 0.0f);
    defaultLight.direction = ozmVector3(0.0f, -1.0f, 0.0f);
    return true;
}

bool ozmLightManager::SetAmbient(uint32_t colour, bool apply)
{
    ambient = colour;
    // The colour is stored even when there is no callback or apply is false.
    if (apply && applyAmbient)
        applyAmbient(colour);
    return true;
}

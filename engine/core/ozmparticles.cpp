#include "engine/core/ozmparticles.h"

void ozmParticleSystem::Clear()
{
    std::vector<float>().swap(arrayA);
    std::vector<float>().swap(arrayB);
    delete emitter;
    emitter = nullptr;
    delete second;
    second = nullptr;
    if (parent) {
        // One reference of our own carries the node through its removal.
        AddRef(1);
        parent->RemoveChild(this, false);
        Release(false);
    }
}

ozmParticleSystem::~ozmParticleSystem()
{
    // Only the node's own parts go; the frame part unlinks it from a parent without touching
    // the rest of the tree.
    delete emitter;
    delete second;
}

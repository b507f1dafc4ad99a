/*
 * Handles the references of morph keys: copies take a new reference with ozmShare, moves take the
 * other key's reference and Detach it, and every replaced or destroyed target is released through
 * SetTarget.
 */
#include "engine/core/ozmanimkeys.h"

#include <utility>

ozmMorphKey::ozmMorphKey(const ozmMorphKey& other) : ozmKey(other), target(ozmShare(other.target)) {}

ozmMorphKey::ozmMorphKey(ozmMorphKey&& other) noexcept : ozmKey(other), target(other.target)
{
    other.Detach();
}

ozmMorphKey& ozmMorphKey::operator=(const ozmMorphKey& other)
{
    if (this != &other) {
        ozmObject* shared = ozmShare(other.target); // before the release: both may be one object
        // The base assignment copies only the header fields; the target is handled separately.
        static_cast<ozmKey&>(*this) = other;
        SetTarget(shared);
    }
    return *this;
}

ozmMorphKey& ozmMorphKey::operator=(ozmMorphKey&& other) noexcept
{
    if (this != &other) {
        ozmObject* taken = other.target;
        // Detached first, so other keeps no target to release later.
        other.Detach();
        static_cast<ozmKey&>(*this) = other;
        SetTarget(taken);
    }
    return *this;
}

ozmMorphKey::~ozmMorphKey()
{
    SetTarget(nullptr);
}

void ozmMorphKey::SetTarget(ozmObject* object)
{
    ozmObject* old = std::exchange(target, object);
    if (old)
        old->Release(true);
}

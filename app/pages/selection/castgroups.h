// How the cast screens find the catalogue group of a cast member: by the character it shows (its
// look name, or its key before it has one). A group whose chosen character is that one is taken
// first, so two groups that offer the same characters each stay with their own cast member; then
// any group that lists it. "-" marks a place without a character.
#pragma once

#include <string>

struct ActorEntry;
class ModuleCatalog;

// The character a cast entry shows: its look name, or its key when it has none.
const std::string& CastItemName(const ActorEntry& entry);
// The index of the entry's group in the actors catalogue, -1 when there is none or the entry
// shows "-".
int FindCastGroup(const ModuleCatalog& actors, const ActorEntry& entry);

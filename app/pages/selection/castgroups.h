// How the cast screens find the catalogue group of a cast member: by the character it shows (its
// look name, or its key before it has one). A group whose chosen character is that one is taken
// first, so two groups that offer the same characters each stay with their own cast member; then
// any group that lists it. "-" marks a place without a character.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ActorEntry;
struct CatalogGroup;
class ModuleCatalog;
class VideoProject;

// The character a cast entry shows: its look name, or its key when it has none.
const std::string& CastItemName(const ActorEntry& entry);
// The index of the entry's group in the actors catalogue, -1 when there is none or the entry
// shows "-".
int FindCastGroup(const ModuleCatalog& actors, const ActorEntry& entry);
// Visits the cast entries of the project's scene in cast order, with that scene current while
// it does: group is the entry's group in the actors catalogue and index its index there (none
// and -1 without one), own the group's item of the entry's character (-1 when it lists none).
// Nothing is visited when the scene is not one of the project's.
using CastVisit = std::function<void(int index, CatalogGroup* group, int32_t own)>;
void ForEachCastGroup(VideoProject* project, int scene, const CastVisit& visit);

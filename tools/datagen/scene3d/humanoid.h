// The demo characters: skinned low-poly humanoids, one model per actor item of the cast table.
//
// Three kinds (the performer, a dancer, an extra) differ in proportions and colours; the second
// look of a group (glasses, alt) differs again (glasses and a cap, other colours). About 200
// units tall, standing on y = 0 and facing -z. The skeleton hangs under Bone_base; the body is one
// mesh "body" bound rigidly, each vertex to one bone; "_i_attach" marks the placement (identity).
// Clip 0 holds the set-up pose, clip 1 the dance (dance.h).
#pragma once

#include "tools/datagen/scene3d/meshbuild.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

enum class ActorKind { Performer, Dancer, Extra };

struct ActorLook {
    ActorKind kind = ActorKind::Performer;
    bool variant = false; // the group's second item
    // Proportions.
    float height = 200.0f;
    float legLength = 90.0f; // hip joint above the sole
    float shoulderHalf = 24.0f;
    float hipHalf = 11.0f;
    float limbThickness = 11.0f;
    float headSize = 26.0f;
    // Colours (0xRRGGBB) of texture sets 1 and 2.
    uint32_t top[2] = {};
    uint32_t bottom[2] = {};
    uint32_t skin = 0;
    uint32_t hair = 0;
    uint32_t shoes = 0;
};

// The look of a cast item, from its name (the kind and the look the cast table gives it).
ActorLook LookOfItem(std::string_view item);
ActorKind KindOfItem(std::string_view item);

struct Bone {
    std::string name;
    int parent = -1; // index, -1 for Bone_base (under the top frame)
    Vec3 offset;     // from the parent's joint, in the set-up pose
};

// The bones, parents before children: Bone_base, Bone_Hips, spine, chest, neck, head, and per
// side upper arm, forearm, hand, thigh, shin, foot ("Bone_L_..." on +x, the figure's left).
std::vector<Bone> MakeSkeleton(const ActorLook& look);
// The index of a bone by name, -1 when none.
int FindBone(const std::vector<Bone>& bones, std::string_view name);

// The whole model of one actor item.
ozmModelDesc BuildActorModel(std::string_view item);

// actors/<item>/geom_main.ozm and art/textures/actors/<item>/set1, set2 for every cast item.
bool WriteActors(const std::string& root, std::string* error);

// The texture picture of a set (0 or 1) for a look.
inline constexpr const char* kActorTexture = "body.tga";

} // namespace datagen

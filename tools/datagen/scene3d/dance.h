// The characters' moves: the set-up pose (clip 0) and an 8-second dance (clip 1) of four
// sections of four beats at 120 a minute: side steps with pumping arms, arms waving overhead,
// a full turn with the arms out, punches with knee lifts. Each kind dances the sections in its
// own order and size, so a group on stage does not move as one.
#pragma once

#include "tools/datagen/scene3d/humanoid.h"

namespace datagen {

inline constexpr float kDanceFrames = 240.0f; // 8 s at 30 frames a second, 16 beats
inline constexpr float kSetUpFrames = 30.0f;

// Adds the key lists of both clips to the bones' frames (found in model by bone name) and to
// the top frame (the model's first node), and the two clips.
void AddDance(ozmModelDesc& model, const std::vector<Bone>& bones, ActorKind kind);

} // namespace datagen

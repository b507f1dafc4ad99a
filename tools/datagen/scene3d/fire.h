// Fire: the animated flame pictures with their lists, and the flame meshes the sets place.
//
// Two lists, art/textures/small_fire/fire.ifl and art/textures/big_fire/fire.ifl, name their
// frames by paths relative to the current directory. A set's fire is a mesh whose material's
// first texture is exactly the small or big fire's picture name; that picture is shipped in the
// set's own texture folder too. Flames are modelled standing along local +z; their frame turns
// them upright (local z to world y), so a flame scaled about its base grows upward.
#pragma once

#include "tools/datagen/scene3d/meshbuild.h"
#include "tools/datagen/treefiles.h"

#include <string>

namespace datagen {

enum class FireKind { Small, Big };

inline constexpr int kFireFrames = 8;

// Frame k of the flame animation (32 bits, alpha).
Canvas FirePicture(FireKind kind, int frame);
// The list's text: the frame paths, one a line.
std::string FireListText(FireKind kind);

// Both lists and their frames.
bool WriteFire(const std::string& root, std::string* error);
// The static picture a set's fire material names (small_fire.tga / new_floor_fire2.tga), into
// art/textures/<folder>/.
bool WriteSetFirePictures(const std::string& root, const std::string& folder, std::string* error);

// Adds a flame frame `name` under parent at position (its base), width by height: crossed quads
// seen from both sides, with a material of its own named after the frame.
void AddFlame(ozmModelDesc& model, const std::string& name, const std::string& parent, Vec3 base,
              FireKind kind, float width, float height);

} // namespace datagen

// The four demo sets, locations/<key>/geom.ozm, with their textures in art/textures/<folder>/.
//
// Each set has the ground frame "_i_Ground", an attach frame "_i_attach_<castkey>" per cast
// member of the cast table, four frame-driven cameras (eye frame and "<eye>.Target"; camera 0 a
// wide shot of the cast), two to five lights, a looping clip 0 of 8 s that moves a prop, and
// textures at half brightness where the scene draws them doubled (court, graffiti wall). The
// court and the warehouse burn fires of both kinds; the warehouse has "Sphere" helper frames;
// the street has a ground shadow with a "shd" texture.
#pragma once

#include "tools/datagen/treefiles.h"

#include <string>
#include <utility>
#include <vector>

namespace datagen {

inline constexpr float kSetLoopFrames = 240.0f; // clip 0: 8 s at 30 frames a second

struct LocationBuild {
    ozmModelDesc model;
    // Pictures by bare name, written into the set's texture folder (.tga or .bmp by the name).
    std::vector<std::pair<std::string, Canvas>> textures;
};

// Scene index 0..3 in the cast table's order.
LocationBuild BuildLocation(int scene);

bool WriteLocations(const std::string& root, std::string* error);

} // namespace datagen

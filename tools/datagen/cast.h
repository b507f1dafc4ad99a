// The demo cast: the four scenes and, for each, the catalogue groups of its cast.
//
// One table that the catalogue writer, the model writer and the button painter all read, so the
// actors catalogue, the actor folders and the character buttons cannot drift apart. A group's first
// item is its cast key (the location's attach frame is "_i_attach_" + key); a group with two or more
// items is a choice on the character page and gets a button folder per item.
#pragma once

#include <array>
#include <string_view>

namespace datagen {

struct CastItem {
    std::string_view name = {};  // actor model folder, catalogue item, button folder
    std::string_view label = {}; // the catalogue's display text
};

struct CastGroup {
    CastItem first;             // the cast key
    CastItem second;            // the alternative look; empty name when the group has one item
    std::string_view hash = {}; // group hash text ("korvane" marks the performer), may be empty
    int ItemCount() const { return second.name.empty() ? 1 : 2; }
};

struct DemoScene {
    std::string_view key;           // location key: locations/<key>/geom.ozm
    std::string_view label;         // the catalogue's display text
    std::string_view textureFolder; // art/textures/<folder>
    // The program draws the textures of its first two scenes doubled (the others plain): their
    // pictures, the cast's too, are painted darker.
    bool doubledTextures;
    std::array<CastGroup, 3> cast;
};

inline constexpr std::array<DemoScene, 4> kDemoScenes{
    DemoScene{"kv_basketball1",
              "Court",
              "kv_basketball1",
              true,
              {CastGroup{{"kv_korvane_bb", "Korvane"}, {"kv_korvane_glasses_bb", "Glasses"}, "korvane"},
               CastGroup{{"kv_dancer_bb", "Dancer"}, {"kv_dancer_alt_bb", "Dancer2"}, ""},
               CastGroup{{"kv_extra_bb", "Extra"}, {}, ""}}},
    DemoScene{"kv_graffiti1",
              "Graffiti",
              "kv_graffiti1",
              true,
              {CastGroup{{"kv_korvane_gw", "Korvane"}, {"kv_korvane_glasses_gw", "Glasses"}, "korvane"},
               CastGroup{{"kv_dancer_gw", "Dancer"}, {"kv_dancer_alt_gw", "Dancer2"}, ""},
               CastGroup{{"kv_extra_gw", "Extra"}, {}, ""}}},
    DemoScene{"kv_street1",
              "Street",
              "kv_street1",
              false,
              {CastGroup{{"kv_korvane_sc", "Korvane"}, {"kv_korvane_glasses_sc", "Glasses"}, "korvane"},
               CastGroup{{"kv_dancer_sc", "Dancer"}, {"kv_dancer_alt_sc", "Dancer2"}, ""},
               CastGroup{{"kv_extra_sc", "Extra"}, {}, ""}}},
    DemoScene{"warehouse2",
              "Warehouse",
              "warehouse",
              false,
              {CastGroup{{"kv_korvane_wh", "Korvane"}, {"kv_korvane_glasses_wh", "Glasses"}, "korvane"},
               CastGroup{{"kv_dancer_wh", "Dancer"}, {"kv_dancer_alt_wh", "Dancer2"}, ""},
               CastGroup{{"kv_extra_wh", "Extra"}, {}, ""}}},
};

} // namespace datagen

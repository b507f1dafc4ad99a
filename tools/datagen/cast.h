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
    std::string_view name;     // actor model folder, catalogue item, button folder
    std::string_view label;    // the catalogue's display text
};

struct CastGroup {
    std::array<CastItem, 2> items;
    int itemCount;
    std::string_view hash;     // group hash text ("korvane" marks the performer), may be empty
};

struct DemoScene {
    std::string_view key;          // location key: locations/<key>/geom.ozm
    std::string_view label;        // the catalogue's display text
    std::string_view textureFolder;// art/textures/<folder>
    std::array<CastGroup, 3> cast;
};

inline constexpr std::array<DemoScene, 4> kDemoScenes{{
    {"kv_basketball1", "Court", "kv_basketball1",
     {{{{{"kv_korvane_bb", "Korvane"}, {"kv_korvane_glasses_bb", "Glasses"}}, 2, "korvane"},
       {{{{"kv_dancer_bb", "Dancer"}, {"kv_dancer_alt_bb", "Dancer2"}}}, 2, ""},
       {{{{"kv_extra_bb", "Extra"}, {}}}, 1, ""}}}},
    {"kv_graffiti1", "Graffiti", "kv_graffiti1",
     {{{{{"kv_korvane_gw", "Korvane"}, {"kv_korvane_glasses_gw", "Glasses"}}, 2, "korvane"},
       {{{{"kv_dancer_gw", "Dancer"}, {"kv_dancer_alt_gw", "Dancer2"}}}, 2, ""},
       {{{{"kv_extra_gw", "Extra"}, {}}}, 1, ""}}}},
    {"kv_street1", "Street", "kv_street1",
     {{{{{"kv_korvane_sc", "Korvane"}, {"kv_korvane_glasses_sc", "Glasses"}}, 2, "korvane"},
       {{{{"kv_dancer_sc", "Dancer"}, {"kv_dancer_alt_sc", "Dancer2"}}}, 2, ""},
       {{{{"kv_extra_sc", "Extra"}, {}}}, 1, ""}}}},
    {"warehouse2", "Warehouse", "warehouse",
     {{{{{"kv_korvane_wh", "Korvane"}, {"kv_korvane_glasses_wh", "Glasses"}}, 2, "korvane"},
       {{{{"kv_dancer_wh", "Dancer"}, {"kv_dancer_alt_wh", "Dancer2"}}}, 2, ""},
       {{{{"kv_extra_wh", "Extra"}, {}}}, 1, ""}}}},
}};

}  // namespace datagen

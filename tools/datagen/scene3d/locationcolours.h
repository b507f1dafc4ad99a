// The colour each demo set shows most of in its first camera's picture: the court's orange
// floor, the graffiti wall's magenta, the street's blue buildings, the warehouse's green walls.
// Tests that render a set tell the four apart by these (compare hues; the lights change the
// brightness).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace datagen {

struct LocationColour {
    std::string_view key; // location key
    uint32_t rgb;         // 0xRRGGBB as it appears lit
};

inline constexpr std::array<LocationColour, 4> kLocationColours{{
    {"kv_basketball1", 0xD07020},
    {"kv_graffiti1", 0xC030B0},
    {"kv_street1", 0x3060D0},
    {"warehouse2", 0x40A040},
}};

} // namespace datagen

// The program's window icon, drawn once into 32-bit ARGB pixels (top row first).
#pragma once

#include <cstdint>

constexpr int kAppIconSize = 32;

// kAppIconSize x kAppIconSize pixels.
const uint32_t* AppIconPixels();

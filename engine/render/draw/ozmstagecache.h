// The renderer's cached texture-stage set-up: materials skip setting stages that are already
// as they need. Writing kOzmStageCacheInvalid makes the next material set every stage again.
#pragma once

#include <cstdint>

constexpr int32_t kOzmStageCacheInvalid = 10;
extern int32_t gOzmStageCache;

/*
 * Defines the single global stage cache value, which starts out as kOzmStageCacheInvalid.
 */
#include "engine/render/ozmstagecache.h"

int32_t gOzmStageCache = kOzmStageCacheInvalid;

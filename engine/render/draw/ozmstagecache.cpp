/*
 * Holds the shared cache value, which starts invalid so the first material sets every stage.
 */
#include "engine/render/draw/ozmstagecache.h"

int32_t gOzmStageCache = kOzmStageCacheInvalid;

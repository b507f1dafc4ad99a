// Materials' textures through the texture manager (ozmGetTextureManager): single pictures and
// the animated ".ifl" lists that drive a material's stage 0.
#pragma once

#include <cstdint>

class ozmMaterial;
class ozmTextureBase;

// Frame time of one picture of an ".ifl" list, in seconds.
constexpr float kOzmListFrameTime = 0.0333333f;

// The texture of that name with one reference for the caller, or null (no manager, or the
// manager reports the failure).
ozmTextureBase* ozmLoadMaterialTexture(const char* name, int32_t createParam, uint32_t flags, bool recreate);
// Makes and registers the animated sequence of an ".ifl" list that drives material's stage 0;
// false when the list cannot be opened.
bool ozmLoadMaterialTextureList(ozmMaterial* material, const char* name);
// The texture manager's plain-modulate state (plain without a manager).
bool ozmTexturesPlainModulate();

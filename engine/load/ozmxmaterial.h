// A .X material as the engine's material.
//
// The face colour (with its alpha) becomes the diffuse colour, then power, specular and
// emissive colours are copied and the ambient level is set to 0; the material's texture name,
// when it has one, becomes the diffuse stage's name and is loaded at once through the texture
// manager. A referenced material (its definition lies elsewhere in the file) is left at the
// engine's material defaults.
#pragma once

#include "engine/load/ozmxmodel.h"
#include "engine/render/material/ozmmaterial.h"

// A new material with one reference for the caller.
ozmWinMaterial* MakeXMaterial(const ozmXMaterial& source);

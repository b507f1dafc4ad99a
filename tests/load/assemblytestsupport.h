// Loaded-model helpers for the model loading tests: models written to disk and loaded through
// the loader, and a text picture of a loaded model that two loads can be compared by.
#pragma once

#include "engine/core/ozmfile.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmloadrecords.h"
#include "testsupport/testsupport.h"

#include <string>

namespace zmtest {

// The character of MakeCharacterDesc with a two-material body (each material over its own
// four vertices), arms whose formatted skin records give one palette per material piece, and
// a still track per clip on the top frame.
ozmModelDesc MakeAssembledCharacterDesc();

// Writes desc under dir as name in text or binary form; the path.
std::string SaveModel(TempDir& dir, const std::string& name, const ozmModelDesc& desc, bool binary);

// Everything a loaded model holds, one fact a line: frames in tree order with their
// placement, animation and morph data, meshes with their buffers, materials and palettes,
// particle parameters, clips, cameras, lights and the box. Names of files are left out.
std::string DescribeModel(ozmFile* file);

// World matrices of every frame, one line each, after posing at time on clip.
std::string DescribePose(ozmFile* file, int clip, float time);

} // namespace zmtest

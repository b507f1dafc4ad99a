// Model descriptions and reading helpers shared by the model loading tests.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloada.h"
#include "engine/load/ozmloadb.h"
#include "engine/load/ozmloadrecords.h"
#include "engine/load/ozmmodelwriter.h"

#include <string>
#include <vector>

namespace zmtest {

// A skinned character with two clips: hips, spine and a head frame with key lists split into
// two clips, a skinned mesh over all of them and an XS1 frame.
ozmModelDesc MakeCharacterDesc();

// A location: lights, cameras of every version and type, a particle system, a multi-material
// mesh, a strip, a morphing (plain and compressed), vertex sets of every format and an animated
// material.
ozmModelDesc MakeLocationDesc();

// Both models in one description (names do not clash).
ozmModelDesc MakeFullDesc();

// Reads text or bytes with the matching reader; the records are left in records.
bool ReadModelText(const std::string& text, ozmLoadRecords& records);
bool ReadModelBytes(const std::vector<uint8_t>& bytes, ozmLoadRecords& records);

// A vertex set of count vertices with distinct values for format.
ozmVertexSetData MakeVertices(uint32_t format, int count, float seed);

} // namespace zmtest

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

// One frame "Top" whose position track "walk" has keys at times 1, 4, 6, 7, 8, 9 and 10, each
// valued at its time squared, so no key is on a straight line through its neighbours.
inline ozmModelDesc MakeWalkKeysDesc()
{
    ozmModelDesc d;
    d.nodes.push_back({"Top", {}});
    d.nodes[0].data.posKeys = "walk";
    ozmKeyListData keys;
    for (float t : {1.0f, 4.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}) {
        ozmKeyData k;
        k.time = t;
        k.value[0] = t * t;
        keys.keys.push_back(k);
    }
    d.keyLists[OZM_KEYS_POS].push_back({"walk", keys});
    return d;
}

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

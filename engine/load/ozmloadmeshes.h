// Meshes from model records: one frame's vertex set, index list, material group and skinning
// turned into the meshes the frame draws.
//
// A frame record with a vertex set makes one mesh per material-group entry. A single entry
// takes the whole index list (a strip list without its first index, drawn as a strip). Several
// entries cut the index list into pieces of 3 x (entry count) indices in entry order and the
// vertex set into the consecutive ranges those pieces use, so the writer stores each
// material's vertices and triangles after the previous material's. Skin records become
// skinning palettes per piece: formatted records go to the piece of their part number as they
// are, plain records are split over the pieces by vertex range.
//
// Everything read from the file is checked against what it refers to before it is used: an
// index outside the vertex set, an index below its piece's first vertex, a piece reaching past
// the index list, a strip of fewer than two indices, a bone index outside the bone names or a
// skin describing more vertices than the set holds makes the build fail, and the caller drops
// the whole model.
#pragma once

#include "engine/load/ozmloadrecords.h"

#include <vector>

class ozmFrame;
class ozmMaterial;
class ozmMesh;
class ozmVertexBufferDX9;

// The materials of one material group in entry order with each entry's triangle count; the
// caller keeps one reference on each material.
struct ozmLoadMaterialSet {
    std::vector<int32_t> counts;
    std::vector<ozmMaterial*> materials;
};

// A vertex buffer holding the record's vertices; null when the record's arrays disagree with
// its count and format.
ozmVertexBufferDX9* ozmMakeRecordVertexBuffer(const ozmVertexSetData& data);

// Builds the meshes of frame from vertices, indices and skinning and adds them to the frame's
// current mesh group in order; the frame's bone vertex tables become a copy of the set's bone
// lists. False (nothing added) when the records do not fit together.
bool ozmBuildNodeMeshes(ozmFrame* frame, const ozmVertexSetData& vertices, const ozmIndexListData& indices,
                        const ozmLoadMaterialSet& materials, const ozmSkinningData* skinning);

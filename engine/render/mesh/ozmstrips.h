// Triangle strips from indexed triangle lists and back.
//
// BuildTriangleStrips walks the triangles' shared edges (only neighbours that wind the same
// way) and writes runs of triangles as strips; runs are joined inside a strip by two repeated
// indices (degenerate triangles) and a strip is closed once it passes its maximum length.
// Every run starts at an even offset in its strip, so each triangle keeps its winding.
// StripsToTriangleList turns one such strip back into a list with the windings restored.
//
// Both work on plain 32-bit index arrays and touch no mesh or device. The caller fills a job
// record, calls the operation, and frees the arrays left in the record with delete[]. Each
// call keeps its working tables to itself, so calls may run side by side.
#pragma once

#include <cstdint>

struct ozmTriangleRecord;

struct ozmStripBuilder {
    int32_t triangleCount = 0;
    const uint32_t* indices = nullptr; // 3 x triangleCount, read only
    uint32_t* outIndices = nullptr;    // set by the builder
    uint32_t* outCornerIds = nullptr;  // set by the builder with the corner-id flag
    int32_t* stripTable = nullptr;     // pairs (start, length) in indices, set by the builder
    int32_t stripTableEntries = 0;     // number of pairs, set by the builder
    int32_t outIndexCount = 0;         // indices written, set by the builder
    int32_t maxStripLength = 0;        // in indices; below 10 becomes 10
    int32_t vertexCount = 0;           // every index must be below it
    bool compact = false;              // outputs exactly as long as written
    bool cornerIds = false;            // write each output index's corner (3 x triangle + corner)
};

struct ozmStripConversion {
    int32_t indexCount = 0;
    const uint32_t* indices = nullptr; // the strip, read only
    uint32_t* outList = nullptr;       // set by the conversion
    int32_t triangleCount = 0;         // set by the conversion
    bool compact = false;
};

// The number of strips; 0 with nothing written for a null input, a negative count or an
// index outside the vertex count.
int32_t BuildTriangleStrips(ozmStripBuilder& job);
// 1, or 0 with nothing written for a null input. A strip of fewer than three indices gives an
// empty list.
int32_t StripsToTriangleList(ozmStripConversion& job);

// The builder's rotation of a run's first triangle (exposed for its tests).
void OrientStartTriangle(ozmTriangleRecord& triangle, const ozmTriangleRecord* all);

struct ozmTriangleRecord {
    int32_t number = 0;
    int32_t remaining = 0; // neighbours still unused, 0..3
    int32_t neighbour[3] = {-1, -1, -1};
    int32_t neighbourEdge[3] = {-1, -1, -1}; // this triangle's edge shared with that neighbour
    uint32_t vertex[3] = {};
    uint32_t corner[3] = {};
    bool used = false;
};

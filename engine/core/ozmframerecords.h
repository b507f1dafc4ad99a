// Records a frame owns besides its animation state and mesh groups.
//
// Bone vertex tables: per bone, the indices of the vertices it influences; the skinning code
// keeps them in step when it reorders vertices. The motion record of a root bone whose motion
// is extracted, two edge records kept for shadow volumes and a vertex-deformation record are
// carried, copied and freed with the frame; nothing in the engine fills them yet.
//
// All records are plain values: copying one copies everything it holds.
#pragma once

#include "engine/core/ozmarray.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmquat.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>
#include <vector>

// Owned tables of vertex indices, one per bone.
using ozmBoneVertexTables = ozmArray<ozmArray<int32_t>*>;

// A deep copy of every table (count, capacity and grow step kept); null for null.
ozmBoneVertexTables* CopyBoneVertexTables(const ozmBoneVertexTables* tables);
// Frees every table and the array; tables becomes null.
void FreeBoneVertexTables(ozmBoneVertexTables*& tables);
// Every index i with first <= i < first + count (count 0: no upper bound) becomes
// map[i - first] (+ first with addFirst). Indices whose map slot lies outside mapLength are
// left as they are.
void RemapBoneVertexIndices(ozmBoneVertexTables* tables, const int32_t* map, int32_t mapLength, int32_t first,
                            int32_t count, bool addFirst);

// Motion extraction of a root bone.
struct ozmMotionRecord {
    enum { kAccumulated, kPrevious, kStart, kEnd, kSmoothed };
    ozmVector3 positions[5];
    ozmQuat rotations[4]; // accumulated, previous, start, end

    void Reset()
    {
        positions[kAccumulated] = {};
        rotations[kAccumulated] = ozmQuat();
    }
};

// Shadow-volume adjacency by faces: each face with its values, vertex pairs and links to
// neighbouring faces. Nothing fills it yet; frames keep and copy it.
struct ozmEdgeFace {
    int32_t values[6] = {};
    std::vector<uint64_t> pairs;
    ozmEdgeFace* link = nullptr; // into the same record's face array
    int32_t linkCount = 0;
    int32_t linkCapacity = 0;
    std::vector<ozmEdgeFace*> links; // into the same record's face array
};

struct ozmEdgeRecord {
    ozmEdgeRecord() = default;
    ozmEdgeRecord(const ozmEdgeRecord& other) { *this = other; }
    // Deep copy; links are re-based into this record's own face array.
    ozmEdgeRecord& operator=(const ozmEdgeRecord& other);
    void Free();

    std::vector<ozmEdgeFace> faces;
    std::vector<std::vector<int32_t>> indexLists;
    int32_t last = 0;
};

// Shadow-volume adjacency as a list of edges: vertex pairs a-b with a weight (-1 until set).
// Nothing fills it yet; frames keep and copy it.
struct ozmEdgeEntry {
    uint32_t a = 0;
    uint32_t b = 0;
    float weight = -1.0f;
    int32_t index = 0;
};

struct ozmEdgeList {
    void Free() { *this = ozmEdgeList(); }

    std::vector<ozmEdgeEntry> entries;
    int32_t values[2] = {};
    std::vector<uint32_t> words;
    int32_t last = 0;
};

// Vertex deformation: per mesh, arrays of vectors and matrices.
struct ozmDeformEntry {
    std::vector<ozmVector3> vectors;
    std::vector<ozmMatrix> matrices;
};

struct ozmDeformRecord {
    std::vector<ozmDeformEntry> entries;
};

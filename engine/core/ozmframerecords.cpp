/*
 * Copies, frees and renumbers per-bone vertex index tables, and deep-copies and empties edge
 * records. A bone table array holds owned pointers, so copying allocates a new inner array for
 * each non-null table, and freeing deletes each inner array before the outer one.
 */
#include "engine/core/ozmframerecords.h"

ozmBoneVertexTables* CopyBoneVertexTables(const ozmBoneVertexTables* tables)
{
    if (!tables)
        return nullptr;
    auto* copy = new ozmBoneVertexTables(tables->growStep);
    for (const ozmArray<int32_t>* table : *tables)
        copy->Add(table ? new ozmArray<int32_t>(*table) : nullptr);
    return copy;
}

void FreeBoneVertexTables(ozmBoneVertexTables*& tables)
{
    if (!tables)
        return;
    for (ozmArray<int32_t>* table : *tables)
        delete table;
    delete tables;
    tables = nullptr;
}

void RemapBoneVertexIndices(ozmBoneVertexTables* tables, const int32_t* map, int32_t mapLength, int32_t first,
                            int32_t count, bool addFirst)
{
    if (!tables || !map)
        return;
    for (ozmArray<int32_t>* table : *tables) {
        if (!table)
            continue;
        // Example: first 10, count 5, map {7, 8}, addFirst. Index 11 gives slot 1 and becomes 8 +
        // 10 = 18. Index 13 gives slot 3, past mapLength 2, so it is kept. Index 15 is outside the
        // range and is kept.
        for (int32_t& index : *table) {
            if (index < first || (count != 0 && index >= first + count))
                continue;
            int32_t slot = index - first;
            if (slot >= mapLength)
                continue; // the map does not cover it: keep the index
            index = map[slot] + (addFirst ? first : 0);
        }
    }
}

ozmEdgeRecord& ozmEdgeRecord::operator=(const ozmEdgeRecord& other)
{
    if (this == &other)
        return *this;
    faces = other.faces;
    indexLists = other.indexLists;
    last = other.last;
    // After the vector copy, the links still point into other's array. Each one is moved to the
    // same offset in this record's faces, and a link outside other's array becomes null.
    const ozmEdgeFace* base = other.faces.data();
    auto rebase = [&](ozmEdgeFace* p) -> ozmEdgeFace* {
        if (!p || p < base || p >= base + other.faces.size())
            return nullptr;
        return faces.data() + (p - base);
    };
    for (ozmEdgeFace& face : faces) {
        face.link = rebase(face.link);
        for (ozmEdgeFace*& link : face.links)
            link = rebase(link);
    }
    return *this;
}

void ozmEdgeRecord::Free()
{
    faces.clear();
    faces.shrink_to_fit();
    indexLists.clear();
    indexLists.shrink_to_fit();
    last = 0;
}

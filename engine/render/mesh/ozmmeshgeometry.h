// Geometry work on a mesh's system vertex copy, apart from any buffer class: welding
// duplicate vertices and computing tangents and binormals.
//
// ozmGeometryView names the components of vertex 0 and the stride between vertices (the
// vertex buffer's layout gives exactly this); a null component is one the format lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ozmGeometryView {
    uint8_t* base = nullptr; // vertex 0
    int32_t stride = 0;
    int32_t count = 0;
    float* position = nullptr;
    float* normal = nullptr;
    float* tangent = nullptr;
    float* binormal = nullptr;
    float* texture[4] = {}; // 2D sets
    int32_t textureSets = 0;

    template <class T> T* At(T* first, int32_t index) const
    {
        return first ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(first) +
                                            static_cast<std::ptrdiff_t>(index) * stride)
                     : nullptr;
    }
};

// Finds vertices equal in position and every texture set (exact bytes) whose normals also
// agree (within about 10 degrees, or both zero) and gives each group one new index, in order of
// first appearance: a vertex joins the earliest group whose first vertex it matches. Corners of
// a hard edge (same place, normals far apart) so stay apart. The first of a group that merged
// others gets the direction of the group's summed normals at unit length. newIndex gets one
// entry per vertex; returns the number of new indices.
int32_t ozmWeldMap(const ozmGeometryView& view, std::vector<int32_t>& newIndex);

// Adds up, per vertex used by the triangle list, the tangent and binormal of each triangle
// from its texture set 0, then normalises them (zero stays zero). Triangles whose texture
// coordinates are degenerate add nothing. Indices outside the vertices are skipped.
void ozmComputeTangents(const ozmGeometryView& view, const std::vector<uint32_t>& triangleList);

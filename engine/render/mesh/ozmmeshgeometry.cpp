#include "engine/render/mesh/ozmmeshgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// A vertex's weld key: the bytes of its position and of every texture set the view has.
struct WeldKey {
    uint32_t words[11];
    int size = 0;

    void Read(const ozmGeometryView& view, int32_t v)
    {
        std::memcpy(words, view.At(view.position, v), 12);
        size = 3;
        for (int32_t s = 0; s < view.textureSets && s < 4; ++s)
            if (view.texture[s]) {
                std::memcpy(words + size, view.At(view.texture[s], v), 8);
                size += 2;
            }
    }
    uint64_t Hash() const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < size; ++i) {
            h ^= words[i];
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return h;
    }
    bool operator==(const WeldKey& o) const
    {
        return std::memcmp(words, o.words, static_cast<size_t>(size) * 4) == 0;
    }
};

} // namespace

int32_t ozmWeldMap(const ozmGeometryView& view, std::vector<int32_t>& newIndex)
{
    newIndex.assign(static_cast<size_t>(std::max(view.count, 0)), -1);
    if (!view.position || view.count <= 0)
        return 0;
    // The exact bytes of the position and of every texture set; equal keys weld. An open
    // addressing table of vertex numbers (at most half full) keeps this linear; keys are read
    // from the vertices again when compared, so nothing is stored per vertex but its number.
    size_t slots = 16;
    while (slots < static_cast<size_t>(view.count) * 2)
        slots *= 2;
    std::vector<int32_t> table(slots, -1);
    std::vector<int32_t> merged(static_cast<size_t>(view.count), 0);
    WeldKey key, other;
    int32_t next = 0;
    for (int32_t v = 0; v < view.count; ++v) {
        key.Read(view, v);
        size_t slot = static_cast<size_t>(key.Hash()) & (slots - 1);
        int32_t lead = -1;
        for (; table[slot] >= 0; slot = (slot + 1) & (slots - 1)) {
            other.Read(view, table[slot]);
            if (other == key) {
                lead = table[slot];
                break;
            }
        }
        if (lead < 0) {
            table[slot] = v;
            newIndex[static_cast<size_t>(v)] = next++;
            continue;
        }
        newIndex[static_cast<size_t>(v)] = newIndex[static_cast<size_t>(lead)];
        ++merged[static_cast<size_t>(lead)];
        if (view.normal) {
            float* n = view.At(view.normal, lead);
            const float* m = view.At(view.normal, v);
            n[0] += m[0];
            n[1] += m[1];
            n[2] += m[2];
        }
    }
    if (view.normal)
        for (int32_t v = 0; v < view.count; ++v)
            if (merged[static_cast<size_t>(v)]) {
                float* n = view.At(view.normal, v);
                const float r = 1.0f / static_cast<float>(1 + merged[static_cast<size_t>(v)]);
                n[0] *= r;
                n[1] *= r;
                n[2] *= r;
            }
    return next;
}

namespace {

void Normalise(float* v)
{
    if (!v)
        return;
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f || !std::isfinite(len)) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

} // namespace

void ozmComputeTangents(const ozmGeometryView& view, const std::vector<uint32_t>& triangleList)
{
    if (!view.position || !view.texture[0] || (!view.tangent && !view.binormal))
        return;
    const size_t triangles = triangleList.size() / 3;
    auto valid = [&](size_t t) {
        for (int k = 0; k < 3; ++k)
            if (triangleList[t * 3 + static_cast<size_t>(k)] >= static_cast<uint32_t>(view.count))
                return false;
        return true;
    };
    for (size_t t = 0; t < triangles; ++t) {
        if (!valid(t))
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<int32_t>(triangleList[t * 3 + static_cast<size_t>(k)]);
            if (float* tg = view.At(view.tangent, v))
                tg[0] = tg[1] = tg[2] = 0.0f;
            if (float* bn = view.At(view.binormal, v))
                bn[0] = bn[1] = bn[2] = 0.0f;
        }
    }
    for (size_t t = 0; t < triangles; ++t) {
        if (!valid(t))
            continue;
        const auto i0 = static_cast<int32_t>(triangleList[t * 3]);
        const auto i1 = static_cast<int32_t>(triangleList[t * 3 + 1]);
        const auto i2 = static_cast<int32_t>(triangleList[t * 3 + 2]);
        const float* p0 = view.At(view.position, i0);
        const float* p1 = view.At(view.position, i1);
        const float* p2 = view.At(view.position, i2);
        const float* s0 = view.At(view.texture[0], i0);
        const float* s1 = view.At(view.texture[0], i1);
        const float* s2 = view.At(view.texture[0], i2);
        const float du1 = s1[0] - s0[0], dv1 = s1[1] - s0[1];
        const float du2 = s2[0] - s0[0], dv2 = s2[1] - s0[1];
        const float det = du1 * dv2 - du2 * dv1;
        if (det == 0.0f)
            continue; // no direction to take from a degenerate mapping
        const float r = 1.0f / det;
        float e1[3], e2[3], tan[3], bin[3];
        for (int c = 0; c < 3; ++c) {
            e1[c] = p1[c] - p0[c];
            e2[c] = p2[c] - p0[c];
        }
        for (int c = 0; c < 3; ++c) {
            tan[c] = r * (dv2 * e1[c] - dv1 * e2[c]);
            bin[c] = r * (du1 * e2[c] - du2 * e1[c]);
        }
        for (int32_t v : {i0, i1, i2}) {
            if (float* tg = view.At(view.tangent, v))
                for (int c = 0; c < 3; ++c)
                    tg[c] += tan[c];
            if (float* bn = view.At(view.binormal, v))
                for (int c = 0; c < 3; ++c)
                    bn[c] += bin[c];
        }
    }
    // Each used vertex once is enough; a second normalisation leaves a unit vector as it is.
    for (size_t t = 0; t < triangles; ++t) {
        if (!valid(t))
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<int32_t>(triangleList[t * 3 + static_cast<size_t>(k)]);
            Normalise(view.At(view.tangent, v));
            Normalise(view.At(view.binormal, v));
        }
    }
}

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

// Corners whose normals lie within about 10 degrees of each other belong to one smooth surface;
// farther apart they meet at a hard edge and keep their own normals.
constexpr double kWeldNormalCosine = 0.984807753; // cos 10 degrees

// Two normals agree when their angle is within the weld's, or when neither has a direction (a
// zero or not finite normal: the mesh gave none). Worked in double so that no length overflows.
bool NormalsAgree(const float* a, const float* b)
{
    const double aa = double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2];
    const double bb = double(b[0]) * b[0] + double(b[1]) * b[1] + double(b[2]) * b[2];
    const bool aDirected = aa > 0.0 && std::isfinite(aa), bDirected = bb > 0.0 && std::isfinite(bb);
    if (!aDirected || !bDirected)
        return aDirected == bDirected;
    const double ab = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
    return ab > 0.0 && ab * ab >= kWeldNormalCosine * kWeldNormalCosine * aa * bb;
}

} // namespace

int32_t ozmWeldMap(const ozmGeometryView& view, std::vector<int32_t>& newIndex)
{
    newIndex.assign(static_cast<size_t>(std::max(view.count, 0)), -1);
    if (!view.position || view.count <= 0)
        return 0;
    // The exact bytes of the position and of every texture set; equal keys weld when their
    // normals agree. An open addressing table (at most half full) of the first vertex of each
    // key keeps this linear; the further vertices that lead a group of that key (their normals
    // differ) follow it in a chain. Keys are read from the vertices again when compared, so
    // nothing is stored per vertex but numbers and the group's normal sum.
    size_t slots = 16;
    while (slots < static_cast<size_t>(view.count) * 2)
        slots *= 2;
    std::vector<int32_t> table(slots, -1);
    std::vector<int32_t> nextLead(static_cast<size_t>(view.count), -1);
    // A group's normals are summed apart from the vertices, so that later vertices are compared
    // with the lead's own normal; only groups that take in another vertex get a sum (sumAt).
    std::vector<int32_t> sumAt(static_cast<size_t>(view.count), -1);
    std::vector<double> sums;
    WeldKey key, other;
    int32_t next = 0;
    for (int32_t v = 0; v < view.count; ++v) {
        key.Read(view, v);
        size_t slot = static_cast<size_t>(key.Hash()) & (slots - 1);
        int32_t first = -1;
        for (; table[slot] >= 0; slot = (slot + 1) & (slots - 1)) {
            other.Read(view, table[slot]);
            if (other == key) {
                first = table[slot];
                break;
            }
        }
        const float* normal = view.At(view.normal, v);
        int32_t lead = first, last = -1;
        for (; lead >= 0; last = lead, lead = nextLead[static_cast<size_t>(lead)])
            if (!normal || NormalsAgree(view.At(view.normal, lead), normal))
                break;
        if (lead < 0) {
            if (first < 0)
                table[slot] = v;
            else
                nextLead[static_cast<size_t>(last)] = v;
            newIndex[static_cast<size_t>(v)] = next++;
            continue;
        }
        newIndex[static_cast<size_t>(v)] = newIndex[static_cast<size_t>(lead)];
        if (normal) {
            int32_t& at = sumAt[static_cast<size_t>(lead)];
            if (at < 0) {
                at = static_cast<int32_t>(sums.size());
                const float* own = view.At(view.normal, lead);
                sums.insert(sums.end(), {own[0], own[1], own[2]});
            }
            double* s = &sums[static_cast<size_t>(at)];
            s[0] += normal[0];
            s[1] += normal[1];
            s[2] += normal[2];
        }
    }
    // A merged corner takes the direction of its group's normals, at unit length.
    if (view.normal)
        for (int32_t v = 0; v < view.count; ++v)
            if (sumAt[static_cast<size_t>(v)] >= 0) {
                const double* s = &sums[static_cast<size_t>(sumAt[static_cast<size_t>(v)])];
                float* n = view.At(view.normal, v);
                const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
                const double r = length > 0.0 && std::isfinite(length) ? 1.0 / length : 0.0;
                for (int c = 0; c < 3; ++c)
                    n[c] = static_cast<float>(s[c] * r);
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

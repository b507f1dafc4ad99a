#include "engine/render/mesh/ozmmeshgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

int32_t ozmWeldMap(const ozmGeometryView& view, std::vector<int32_t>& newIndex)
{
    newIndex.assign(static_cast<size_t>(std::max(view.count, 0)), -1);
    if (!view.position || view.count <= 0)
        return 0;
    // The exact bytes of the position and of every texture set; equal keys weld. A hash map
    // keeps this linear where comparing every pair would not be.
    std::unordered_map<std::string, int32_t> first;
    first.reserve(static_cast<size_t>(view.count));
    std::vector<int32_t> merged(static_cast<size_t>(view.count), 0);
    std::string key;
    int32_t next = 0;
    for (int32_t v = 0; v < view.count; ++v) {
        key.assign(reinterpret_cast<const char*>(view.At(view.position, v)), 12);
        for (int32_t s = 0; s < view.textureSets && s < 4; ++s)
            if (view.texture[s])
                key.append(reinterpret_cast<const char*>(view.At(view.texture[s], v)), 8);
        auto [it, inserted] = first.emplace(key, v);
        if (inserted) {
            newIndex[static_cast<size_t>(v)] = next++;
            continue;
        }
        const int32_t lead = it->second;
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

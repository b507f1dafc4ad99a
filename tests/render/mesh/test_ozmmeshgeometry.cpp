#include "engine/render/mesh/ozmmeshgeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Interleaved vertices: position, normal, tangent, binormal, one texture set (14 floats).
struct Vertices {
    explicit Vertices(int n) : data(static_cast<size_t>(n) * 14, 0.0f)
    {
        view.base = reinterpret_cast<uint8_t*>(data.data());
        view.stride = 14 * sizeof(float);
        view.count = n;
        view.position = data.data();
        view.normal = data.data() + 3;
        view.tangent = data.data() + 6;
        view.binormal = data.data() + 9;
        view.texture[0] = data.data() + 12;
        view.textureSets = 1;
    }
    void Set(int v, std::vector<float> p, std::vector<float> n, std::vector<float> uv)
    {
        float* f = &data[static_cast<size_t>(v) * 14];
        std::copy(p.begin(), p.end(), f);
        std::copy(n.begin(), n.end(), f + 3);
        std::copy(uv.begin(), uv.end(), f + 12);
    }
    const float* At(int v) const { return &data[static_cast<size_t>(v) * 14]; }
    std::vector<float> data;
    ozmGeometryView view;
};

TEST(MeshGeometry, WeldSharedCornersOfTwoTriangles)
{
    // P, Q, R, R, Q, S: the repeated corners equal in position and texture coordinates.
    Vertices v(6);
    v.Set(0, {0, 0, 0}, {0, 0, 1}, {0, 0});
    v.Set(1, {1, 0, 0}, {0, 0, 1}, {1, 0});
    v.Set(2, {0, 1, 0}, {1, 0, 0}, {0, 1});
    v.Set(3, {0, 1, 0}, {0, 1, 0}, {0, 1});
    v.Set(4, {1, 0, 0}, {0, 0, -1}, {1, 0});
    v.Set(5, {1, 1, 0}, {0, 0, 1}, {1, 1});
    std::vector<int32_t> map;
    EXPECT_EQ(ozmWeldMap(v.view, map), 4);
    EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
    // Averaged, not renormalised.
    EXPECT_EQ(std::vector<float>(v.At(2) + 3, v.At(2) + 6), (std::vector<float>{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(std::vector<float>(v.At(1) + 3, v.At(1) + 6), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(std::vector<float>(v.At(0) + 3, v.At(0) + 6), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST(MeshGeometry, SamePositionOtherTextureCoordinatesStayApart)
{
    Vertices v(3);
    v.Set(0, {1, 2, 3}, {0, 0, 1}, {0, 0});
    v.Set(1, {1, 2, 3}, {0, 0, 1}, {0.5f, 0});
    v.Set(2, {1, 2, 3}, {0, 0, 1}, {0, 0});
    std::vector<int32_t> map;
    EXPECT_EQ(ozmWeldMap(v.view, map), 2);
    EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 0}));
    // Without texture sets positions alone decide.
    v.view.textureSets = 0;
    EXPECT_EQ(ozmWeldMap(v.view, map), 1);
}

TEST(MeshGeometry, TangentsFollowTheTextureDirections)
{
    Vertices v(6);
    // A square in the x-y plane with u along x and v along y.
    v.Set(0, {0, 0, 0}, {0, 0, 1}, {0, 0});
    v.Set(1, {2, 0, 0}, {0, 0, 1}, {1, 0});
    v.Set(2, {0, 2, 0}, {0, 0, 1}, {0, 1});
    v.Set(3, {2, 2, 0}, {0, 0, 1}, {1, 1});
    // A triangle whose texture coordinates all coincide: skipped.
    v.Set(4, {5, 0, 0}, {0, 0, 1}, {0.3f, 0.3f});
    v.Set(5, {5, 5, 0}, {0, 0, 1}, {0.3f, 0.3f});
    v.data[6 * 3] = 9.0f; // stale tangent on vertex 0 is cleared first
    ozmComputeTangents(v.view, {0, 1, 2, 2, 1, 3, 4, 5, 2, 9, 0, 1});
    for (int i : {0, 1, 2, 3}) {
        EXPECT_NEAR(v.At(i)[6], 1.0f, 1e-6f) << i;
        EXPECT_NEAR(v.At(i)[7], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(v.At(i)[9], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(v.At(i)[10], 1.0f, 1e-6f) << i;
    }
    for (int i : {4, 5})
        for (int c = 6; c < 12; ++c)
            EXPECT_EQ(v.At(i)[c], 0.0f) << "vertex " << i << " component " << c;
}

} // namespace

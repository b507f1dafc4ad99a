#include "engine/render/mesh/ozmmeshgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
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
    std::vector<float> Normal(int v) const { return std::vector<float>(At(v) + 3, At(v) + 6); }
    std::vector<float> data;
    ozmGeometryView view;
};

// A unit normal turned from +z toward +x by degrees.
std::vector<float> Tilted(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return {std::sin(a), 0.0f, std::cos(a)};
}

TEST(MeshGeometry, WeldSharedCornersOfTwoTriangles)
{
    // P, Q, R, R, Q, S: the repeated corners equal in position and texture coordinates, their
    // normals alike (R's two 6 degrees apart, as on a smooth surface).
    Vertices v(6);
    v.Set(0, {0, 0, 0}, {0, 0, 1}, {0, 0});
    v.Set(1, {1, 0, 0}, {0, 0, 1}, {1, 0});
    v.Set(2, {0, 1, 0}, Tilted(-3), {0, 1});
    v.Set(3, {0, 1, 0}, Tilted(3), {0, 1});
    v.Set(4, {1, 0, 0}, {0, 0, 1}, {1, 0});
    v.Set(5, {1, 1, 0}, Tilted(20), {1, 1});
    std::vector<int32_t> map;
    EXPECT_EQ(ozmWeldMap(v.view, map), 4);
    EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
    // Averaged to unit length: R's normal lies between its corners' normals.
    for (int i : {0, 1, 2}) {
        EXPECT_NEAR(v.At(i)[3], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(v.At(i)[4], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(v.At(i)[5], 1.0f, 1e-6f) << i;
    }
    // A vertex merged with nothing keeps its normal as it was.
    EXPECT_EQ(v.Normal(5), Tilted(20));
}

TEST(MeshGeometry, CornersWeldOnlyWhenTheirNormalsAgree)
{
    struct Case {
        const char* name;
        std::vector<float> a, b;
        bool welded;
        std::vector<float> merged; // the welded corner's normal
    };
    const Case cases[] = {
        {"equal", {0, 1, 0}, {0, 1, 0}, true, {0, 1, 0}},
        {"5 degrees apart", Tilted(-2.5f), Tilted(2.5f), true, {0, 0, 1}},
        {"9 degrees apart", Tilted(-4.5f), Tilted(4.5f), true, {0, 0, 1}},
        {"one direction, other lengths", {0, 0, 2}, {0, 0, 0.5f}, true, {0, 0, 1}},
        {"12 degrees apart", Tilted(-6), Tilted(6), false, {}},
        {"a box's edge", {1, 0, 0}, {0, 1, 0}, false, {}},
        {"the two sides of a plate", {-1, 0, 0}, {1, 0, 0}, false, {}},
        {"both without a normal", {0, 0, 0}, {0, 0, 0}, true, {0, 0, 0}},
        {"one without a normal", {0, 0, 0}, {0, 0, 1}, false, {}},
        {"one not finite", {INFINITY, 0, 0}, {1, 0, 0}, false, {}},
        {"huge, one direction", {0, 3e38f, 0}, {0, 3e38f, 0}, true, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vertices v(2);
        v.Set(0, {1, 2, 3}, c.a, {0.5f, 0.5f});
        v.Set(1, {1, 2, 3}, c.b, {0.5f, 0.5f});
        std::vector<int32_t> map;
        EXPECT_EQ(ozmWeldMap(v.view, map), c.welded ? 1 : 2);
        EXPECT_EQ(map, (std::vector<int32_t>{0, c.welded ? 0 : 1}));
        const std::vector<float> first = v.Normal(0);
        if (!c.welded) {
            EXPECT_EQ(first, c.a) << "a corner of a hard edge keeps its own normal";
            EXPECT_EQ(v.Normal(1), c.b);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(first[static_cast<size_t>(k)], c.merged[static_cast<size_t>(k)], 1e-6f) << k;
    }
}

TEST(MeshGeometry, ACornerJoinsTheEarliestGroupItsNormalAgreesWith)
{
    // Five corners at one place: the sides of a box's corner, and a second corner of two of
    // them, given in an order that interleaves the groups.
    Vertices v(5);
    v.Set(0, {1, 1, 1}, {1, 0, 0}, {0, 0});
    v.Set(1, {1, 1, 1}, {0, 1, 0}, {0, 0});
    v.Set(2, {1, 1, 1}, {0, 0, 1}, {0, 0});
    v.Set(3, {1, 1, 1}, {0, 1, 0}, {0, 0});
    v.Set(4, {1, 1, 1}, {1, 0, 0}, {0, 0});
    std::vector<int32_t> map;
    EXPECT_EQ(ozmWeldMap(v.view, map), 3);
    EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 2, 1, 0}));
    EXPECT_EQ(v.Normal(0), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(v.Normal(1), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(v.Normal(2), (std::vector<float>{0, 0, 1}));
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

/*
 * Tests converting a mesh's triangle-list index buffer into a strip and back, and appending meshes
 * whose index buffers are lists or strips. The Triangles helper turns an index list into a sorted
 * set of triangles, so two buffers compare equal when they hold the same triangles in any order,
 * even if each triangle starts at a different corner. A reversed winding still compares as
 * different. Strips join their runs with degenerate triangles (a repeated corner), so each test
 * drops those before comparing with the original list.
 */
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/mesh/ozmmeshstrips.h"
#include "platform/gfx/gfxvertexformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Triangles as sorted-corner triples, so windings and order do not matter... except winding,
// which is checked by keeping each triangle's rotation with its smallest corner first.
std::vector<std::array<uint32_t, 3>> Triangles(const uint32_t* list, int n)
{
    std::vector<std::array<uint32_t, 3>> out;
    // The i + 2 < n bound drops a trailing partial triangle, so a count that is not a multiple of
    // three never reads past the list.
    for (int i = 0; i + 2 < n; i += 3) {
        std::array<uint32_t, 3> t{list[i], list[i + 1], list[i + 2]};
        // Rotating rather than sorting keeps the winding: {5, 2, 7} becomes {2, 7, 5}, while the
        // reversed {5, 7, 2} becomes {2, 5, 7} and stays distinct.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MeshStrips, ListToOneStripAndBackKeepsEveryTriangle)
{
    // A 3 x 2 grid of quads.
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(gfx::VF_POSITION, 12, nullptr, 0, 0);
    std::vector<uint32_t> list;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            // The grid has four vertices per row (12 in all). For x = 1, y = 0: a = 1, b = 2, c =
            // 5, d = 6, giving triangles {1, 5, 2} and {2, 5, 6}.
            const uint32_t a = y * 4 + x, b = a + 1, c = a + 4, d = c + 1;
            list.insert(list.end(), {a, c, b, b, c, d});
        }
    auto* ib = new ozmIndexBuffer;
    ib->SetData(static_cast<int>(list.size()), list.data(), static_cast<int>(list.size()));
    auto* mesh = new ozmMesh;
    mesh->SetVertexBuffer(vb);
    mesh->SetIndexBuffer(ib);
    ASSERT_TRUE(mesh->ConvertToStrips());
    EXPECT_TRUE(mesh->strip);
    // 12 is 6 quads times 2 triangles.
    EXPECT_EQ(mesh->stripSourceTriangles, 12);
    // 36 is the list's length, 12 triangles times 3 indices.
    EXPECT_LT(mesh->GetIndexBuffer()->indexCount, 36) << "a strip is shorter than the list";
    ASSERT_TRUE(mesh->ConvertToLists());
    EXPECT_FALSE(mesh->strip);
    const ozmIndexBuffer* back = mesh->GetIndexBuffer();
    // Degenerate joins fall away; every original triangle comes back with its winding.
    auto got = Triangles(back->indices, back->indexCount);
    // Converting the strip back keeps its degenerate joining triangles, which have no area and are
    // removed before the comparison.
    got.erase(std::remove_if(got.begin(), got.end(),
                             [](const auto& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }),
              got.end());
    EXPECT_EQ(got, Triangles(list.data(), static_cast<int>(list.size())));
    mesh->Release(true);
}

TEST(MeshStrips, AppendingJoinsStripsAsTriangleLists)
{
    // Two quads of two triangles each, one as a list, one as a strip of its own.
    auto quad = [](bool asStrip) {
        auto* vb = new ozmVertexBufferDX9;
        vb->SetData(gfx::VF_POSITION, 4, nullptr, 0, 0);
        const uint32_t list[6] = {0, 2, 1, 1, 2, 3};
        auto* ib = new ozmIndexBuffer;
        ib->SetData(6, list, 6);
        auto* mesh = new ozmMesh;
        mesh->SetVertexBuffer(vb);
        mesh->SetIndexBuffer(ib);
        if (asStrip) {
            EXPECT_TRUE(mesh->ConvertToStrips());
        }
        return mesh;
    };
    // The second quad's indices are the first's shifted by 4, the first mesh's vertex count, as
    // appending places b's vertices after a's.
    const uint32_t both[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    auto solid = [](const ozmIndexBuffer* ib) {
        auto t = Triangles(ib->indices, ib->indexCount);
        t.erase(std::remove_if(t.begin(), t.end(),
                               [](const auto& x) { return x[0] == x[1] || x[1] == x[2] || x[0] == x[2]; }),
                t.end());
        return t;
    };
    // Three pairs cover a strip on either side of the append and on both sides.
    for (auto [thisStrip, otherStrip] :
         {std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
        SCOPED_TRACE(std::to_string(thisStrip) + std::to_string(otherStrip));
        ozmMesh* a = quad(thisStrip);
        ozmMesh* b = quad(otherStrip);
        // The pointer and count are taken before the append, to prove afterwards that b keeps the
        // same index buffer object with the same length.
        const ozmIndexBuffer* otherIndices = b->GetIndexBuffer();
        const int otherCount = otherIndices->indexCount;
        ASSERT_TRUE(a->AppendMesh(b));
        EXPECT_FALSE(a->strip);
        // 8 is the two meshes' 4 vertices each.
        EXPECT_EQ(a->GetVertexBuffer()->vertexCount, 8);
        EXPECT_EQ(solid(a->GetIndexBuffer()), Triangles(both, 12)) << "every triangle of both, none across";
        EXPECT_EQ(b->strip, otherStrip) << "the other mesh is left as it was";
        EXPECT_EQ(b->GetIndexBuffer(), otherIndices);
        EXPECT_EQ(otherIndices->indexCount, otherCount);
        a->Release(true);
        b->Release(true);
    }
}

} // namespace

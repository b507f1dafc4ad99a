#include "engine/load/ozmmeshstrips.h"
#include "engine/render/ozmindexbuffer.h"
#include "engine/render/ozmmesh.h"
#include "engine/render/ozmvertexbufferdx9.h"
#include "platform/gfx/gfxvertexformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Triangles as sorted-corner triples, so windings and order do not matter... except winding,
// which is checked by keeping each triangle's rotation with its smallest corner first.
std::vector<std::array<uint32_t, 3>> Triangles(const uint32_t* list, int n)
{
    std::vector<std::array<uint32_t, 3>> out;
    for (int i = 0; i + 2 < n; i += 3) {
        std::array<uint32_t, 3> t{list[i], list[i + 1], list[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MeshStrips, ListToOneStripAndBackKeepsEveryTriangle)
{
    ozmInstallMeshStrips();
    // A 3 x 2 grid of quads.
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(gfx::VF_POSITION, 12, nullptr, 0, 0);
    std::vector<uint32_t> list;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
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
    EXPECT_EQ(mesh->stripSourceTriangles, 12);
    EXPECT_LT(mesh->GetIndexBuffer()->indexCount, 36) << "a strip is shorter than the list";
    ASSERT_TRUE(mesh->ConvertToLists());
    EXPECT_FALSE(mesh->strip);
    const ozmIndexBuffer* back = mesh->GetIndexBuffer();
    // Degenerate joins fall away; every original triangle comes back with its winding.
    auto got = Triangles(back->indices, back->indexCount);
    got.erase(std::remove_if(got.begin(), got.end(),
                             [](const auto& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }),
              got.end());
    EXPECT_EQ(got, Triangles(list.data(), static_cast<int>(list.size())));
    mesh->Release(true);
}

} // namespace

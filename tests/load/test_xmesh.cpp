// .X mesh building: faces split by material into triangle lists over their own vertices.
#include "engine/load/ozmxmesh.h"
#include "engine/load/ozmxreader.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

namespace {

// Five vertices; faces given as lists, each with its material.
ozmXMesh MakeMesh(const std::vector<std::vector<uint32_t>>& faces, const std::vector<uint32_t>& materials,
                  int materialCount)
{
    ozmXMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}};
    for (const auto& face : faces) {
        mesh.faceSizes.push_back(static_cast<uint32_t>(face.size()));
        mesh.faceIndices.insert(mesh.faceIndices.end(), face.begin(), face.end());
    }
    mesh.hasMaterialList = true;
    mesh.faceMaterials = materials;
    mesh.materials.resize(static_cast<size_t>(materialCount));
    return mesh;
}

TEST(XMeshBuild, QuadBecomesTwoFanTriangles)
{
    ozmXMesh mesh = MakeMesh({{3, 0, 1, 2}}, {0}, 1);
    auto parts = BuildXMeshParts(mesh);
    ASSERT_EQ(parts.size(), 1u);
    // Vertices 0..3 are used, in vertex order; vertex 4 is left out.
    EXPECT_EQ(parts[0].VertexCount(), 4u);
    EXPECT_EQ(parts[0].indices, (std::vector<uint32_t>{3, 0, 1, 3, 1, 2}));
}

TEST(XMeshBuild, PentagonFan)
{
    ozmXMesh mesh = MakeMesh({{4, 3, 2, 1, 0}}, {0}, 1);
    auto parts = BuildXMeshParts(mesh);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].indices, (std::vector<uint32_t>{4, 3, 2, 4, 2, 1, 4, 1, 0}));
}

TEST(XMeshBuild, UnusedMaterialIsPassedOver)
{
    // Materials 0 and 2 of three: two parts, each with only its own vertices, remapped.
    ozmXMesh mesh = MakeMesh({{0, 1, 2}, {2, 3, 4}, {0, 2, 3}}, {0, 2, 0}, 3);
    auto parts = BuildXMeshParts(mesh);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].materialIndex, 0u);
    EXPECT_EQ(parts[0].VertexCount(), 4u);
    EXPECT_EQ(parts[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(parts[1].materialIndex, 2u);
    EXPECT_EQ(parts[1].VertexCount(), 3u);
    EXPECT_EQ(parts[1].indices, (std::vector<uint32_t>{0, 1, 2}));
    // Part 2's first vertex is the mesh's vertex 2.
    EXPECT_EQ(parts[1].vertices[0], 1.0f);
    EXPECT_EQ(parts[1].vertices[1], 1.0f);
}

TEST(XMeshBuild, NothingWithoutAMaterialListOrMaterials)
{
    ozmXMesh withoutList = MakeMesh({{0, 1, 2}}, {}, 0);
    withoutList.hasMaterialList = false;
    EXPECT_TRUE(BuildXMeshParts(withoutList).empty());
    EXPECT_TRUE(BuildXMeshParts(MakeMesh({{0, 1, 2}}, {}, 0)).empty());
}

TEST(XMeshBuild, FormatFollowsTheTextureCoordinates)
{
    ozmXMesh mesh = MakeMesh({{0, 1, 2}}, {0}, 1);
    auto parts = BuildXMeshParts(mesh);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].format, 0x3u);
    EXPECT_EQ(parts[0].vertices.size(), 3u * 6);

    mesh.hasTexCoords = true;
    mesh.texCoords = {0.1f, 0.2f, 0.3f, 0.4f}; // fewer than the vertices: the rest are zero
    parts = BuildXMeshParts(mesh);
    EXPECT_EQ(parts[0].format, 0x103u);
    ASSERT_EQ(parts[0].vertices.size(), 3u * 8);
    EXPECT_EQ(parts[0].vertices[8 + 6], 0.3f);
    EXPECT_EQ(parts[0].vertices[8 + 7], 0.4f);
    EXPECT_EQ(parts[0].vertices[16 + 6], 0.0f);
}

// The parts stay in the frame's space: the frame's matrix places them when drawn.
TEST(XMeshBuild, PositionsAndNormalsStayAsTheFileHasThem)
{
    ozmXMesh mesh = MakeMesh({{0, 1, 2}}, {0}, 1);
    mesh.hasNormals = true;
    mesh.normals = {{1, 0, 0}, {0, 0, 1}};
    auto parts = BuildXMeshParts(mesh);
    ASSERT_EQ(parts.size(), 1u);
    const float* v1 = parts[0].vertices.data() + 6; // the mesh's vertex 1 at (1, 0, 0)
    EXPECT_EQ(v1[0], 1.0f);
    EXPECT_EQ(v1[1], 0.0f);
    EXPECT_EQ(v1[5], 1.0f);
    // The third vertex has no normal in the file.
    const float* v2 = parts[0].vertices.data() + 12;
    EXPECT_EQ(v2[3], 0.0f);
    EXPECT_EQ(v2[4], 0.0f);
    EXPECT_EQ(v2[5], 0.0f);
}

// Each triangle corner of the parts: its position and normal, in face order.
struct Corner {
    ozmVector3 position;
    ozmVector3 normal;
};
std::vector<Corner> Corners(const ozmXMeshPart& part)
{
    std::vector<Corner> corners;
    const size_t width = static_cast<size_t>(part.FloatsPerVertex());
    for (uint32_t index : part.indices) {
        const float* v = part.vertices.data() + index * width;
        corners.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    }
    return corners;
}

// MeshNormals carries its own face list: each corner takes the normal that list names for
// it. A vertex whose corners take different normals is split; where the list names the
// vertices' own indices nothing changes.
TEST(XMeshBuild, CornersTakeTheNormalsTheirNormalFacesName)
{
    // A quad folded along its diagonal (0, 2): two triangles, one facing +z and one facing +y.
    const std::string positions = "4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;1;;\n 2; 3;0,1,2;, 3;0,2,3;;\n";
    const std::string list = " MeshMaterialList { 1; 2; 0, 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n";
    const ozmVector3 up(0, 0, 1), side(0, 1, 0);
    struct Case {
        const char* what;
        std::string normals;
        size_t vertexCount;
        std::vector<ozmVector3> cornerNormals; // per triangle corner, in face order
    };
    const Case cases[] = {
        {"one normal per face, named through the list",
         " MeshNormals { 2; 0;0;1;, 0;1;0;; 2; 3;0,0,0;, 3;1,1,1;; }\n",
         6,
         {up, up, up, side, side, side}},
        {"normals in their own order, one per vertex",
         " MeshNormals { 4; 0;1;0;, 0;0;1;, 1;0;0;, 0;0;-1;; 2; 3;3,2,1;, 3;3,1,0;; }\n",
         4,
         {{0, 0, -1}, {1, 0, 0}, up, {0, 0, -1}, up, side}},
        {"the list names the vertices' own indices",
         " MeshNormals { 4; 0;0;-1;, 1;0;0;, 0;0;1;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;; }\n",
         4,
         {{0, 0, -1}, {1, 0, 0}, up, {0, 0, -1}, up, side}},
        {"two normal indices of the same value",
         " MeshNormals { 2; 0;0;1;, 0;0;1;; 2; 3;0,0,0;, 3;1,1,1;; }\n",
         4,
         {up, up, up, up, up, up}},
    };
    const ozmVector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            "xof 0303txt 0032\nFrame F { Mesh M { " + positions + c.normals + list + " } }\n";
        ozmXModel model;
        ASSERT_TRUE(ReadXText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model));
        const ozmXMesh& mesh = model.frames[0].meshes[0];
        auto parts = BuildXMeshParts(mesh);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].VertexCount(), c.vertexCount);
        const std::vector<Corner> got = Corners(parts[0]);
        ASSERT_EQ(got.size(), 6u);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i].position.Equals(corners[i], 0.0f)) << "corner " << i;
            EXPECT_TRUE(got[i].normal.Equals(c.cornerNormals[i], 0.0f)) << "corner " << i;
        }
        if (c.vertexCount == 4) {
            // Nothing split: the same vertices, in vertex order, as normals taken by vertex.
            ozmXMesh byVertex = mesh;
            byVertex.normals.resize(4);
            for (size_t f = 0, at = 0; f < mesh.faceSizes.size(); at += mesh.faceSizes[f], ++f)
                for (size_t i = 0; i < mesh.faceSizes[f]; ++i)
                    byVertex.normals[mesh.faceIndices[at + i]] = mesh.normals[mesh.normalFaceIndices[at + i]];
            byVertex.normalFaceSizes = byVertex.faceSizes;
            byVertex.normalFaceIndices = byVertex.faceIndices;
            auto same = BuildXMeshParts(byVertex);
            EXPECT_EQ(parts[0].vertices, same[0].vertices);
            EXPECT_EQ(parts[0].indices, same[0].indices);
        }
    }
}

// Materials share vertices; within a part a vertex splits once per normal value its corners
// take (value by value, whatever index names it), the split vertices in the order of their
// values' first indices, whichever corner came first.
TEST(XMeshBuild, SplitVerticesAcrossMaterialsKeepTheirOrder)
{
    ozmXMesh mesh = MakeMesh({{0, 1, 2}, {1, 3, 2}, {0, 2, 3}, {2, 1, 0}}, {1, 0, 1, 1}, 2);
    const ozmVector3 n0(0, 0, 1), n1(0, 1, 0), n2(1, 0, 0);
    mesh.hasNormals = true;
    mesh.normals = {n0, n1, n2, n0}; // the last has the first's value
    mesh.normalFaceSizes = mesh.faceSizes;
    mesh.normalFaceIndices = {2, 1, 0, 1, 1, 1, 1, 3, 2, 3, 3, 0};
    auto parts = BuildXMeshParts(mesh);
    ASSERT_EQ(parts.size(), 2u);

    struct Vertex {
        uint32_t vertex;
        ozmVector3 normal;
    };
    struct Expected {
        uint32_t material;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
    };
    const Expected expected[] = {
        {0, {{1, n1}, {2, n1}, {3, n1}}, {0, 2, 1}},
        // Vertex 0 takes n2, n1 and n0 in that order and is split in value order; vertex 2's
        // corners take n0 and its copy, and it stays one.
        {1, {{0, n0}, {0, n1}, {0, n2}, {1, n0}, {1, n1}, {2, n0}, {3, n2}}, {2, 4, 5, 1, 5, 6, 5, 3, 0}},
    };
    for (size_t p = 0; p < parts.size(); ++p) {
        SCOPED_TRACE(p);
        const ozmXMeshPart& part = parts[p];
        EXPECT_EQ(part.materialIndex, expected[p].material);
        EXPECT_EQ(part.indices, expected[p].indices);
        ASSERT_EQ(part.VertexCount(), expected[p].vertices.size());
        for (size_t v = 0; v < part.VertexCount(); ++v) {
            const float* got = part.vertices.data() + v * 6;
            const Vertex& want = expected[p].vertices[v];
            EXPECT_TRUE(ozmVector3(got[0], got[1], got[2]).Equals(mesh.positions[want.vertex], 0.0f)) << v;
            EXPECT_TRUE(ozmVector3(got[3], got[4], got[5]).Equals(want.normal, 0.0f)) << v;
        }
    }
}

TEST(XMeshBuild, ExporterCubeGivesOnePartPerMaterial)
{
    XTEST_NEED_MODEL_FILES();
    std::vector<uint8_t> data = xtest::ReadModelFile("kwxport_test_cubewithvcolors.x");
    ozmXModel model;
    ASSERT_TRUE(ReadXModel(data.data(), data.size(), model));
    const ozmXFrame& box = model.frames[0];
    auto parts = BuildXMeshParts(box.meshes[0]);
    // Faces 0-1 bottom, 2-3 top, 4-11 the four sides; every face a triangle of its own corners.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].indices.size(), 6u);
    EXPECT_EQ(parts[1].indices.size(), 6u);
    EXPECT_EQ(parts[2].indices.size(), 24u);
    EXPECT_EQ(parts[0].VertexCount() + parts[1].VertexCount() + parts[2].VertexCount(), 24u);
    EXPECT_EQ(parts[0].format, 0x103u);
    // The box stands on y = 0 in its frame's space (the frame lowers it when drawn).
    EXPECT_FLOAT_EQ(parts[0].vertices[1], 0.0f);
}

} // namespace

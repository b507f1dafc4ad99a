/*
 * Checks how a VF_ mask of vertex components becomes a packed layout stride, a fixed-function FVF
 * code with its own stride, and a Direct3D 9 vertex declaration. It also covers the helpers that
 * count texture sets and weights, rebuild a mask with another weight count, and look component
 * names up. Each case lists both strides side by side, so the cases show where the layout and the
 * FVF differ. Tangent, float colour, a single weight and the uvw texture set add to the layout and
 * the declaration but leave the FVF stride smaller.
 */
#include <gtest/gtest.h>

#include "platform/gfx/gfxvertexformat.h"

using namespace gfx;

namespace {

struct Element {
    uint16_t offset;
    uint8_t type, usage, usageIndex;
};

struct FormatCase {
    const char* name;
    uint32_t mask;
    uint32_t layoutStride;
    DWORD fvf;
    uint32_t fvfStride;
    std::vector<Element> declaration;
};

TEST(VertexFormat, MasksGiveLayoutFvfAndDeclaration)
{
    // Layout strides are the sum of element sizes. For example, position 12 + normal 12 + one
    // float2 set 8 = 32, and two texture sets sit at offsets 12 and 20 with usage indices 0 and 1,
    // giving 28.
    const FormatCase cases[] = {
        {"position normal texture1",
         VF_POSITION | VF_NORMAL | VF_TEXTURE1,
         32,
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
         32,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
          {24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0}}},
        {"position weight3 weightindex normal",
         VF_POSITION | VF_WEIGHT3 | VF_WEIGHTINDEX | VF_NORMAL,
         40,
         D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL,
         36,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0},
          {24, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0},
          {28, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0}}},
        {"screenpos color",
         VF_SCREENPOS | VF_COLOR,
         20,
         D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
         20,
         {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0},
          {16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0}}},
        {"position texture2",
         VF_POSITION | VF_TEXTURE2,
         28,
         D3DFVF_XYZ | D3DFVF_TEX2,
         28,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
          {20, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1}}},
        {"tangent only", VF_TANGENT, 12, 0, 0, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0}}},
        {"position tangent",
         VF_POSITION | VF_TANGENT,
         24,
         D3DFVF_XYZ,
         12,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0}}},
        {"specular and colorf agree",
         VF_POSITION | VF_SPECULAR | VF_COLORF,
         32,
         D3DFVF_XYZ | D3DFVF_SPECULAR,
         16,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
          {16, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_COLOR, 1}}},
        {"weight1 is plain xyz",
         VF_POSITION | VF_WEIGHT1,
         16,
         D3DFVF_XYZ,
         12,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT, 0}}},
        {"texture_3d and texture1",
         VF_POSITION | VF_TEXTURE1 | VF_TEXTURE_3D,
         32,
         D3DFVF_XYZ | D3DFVF_TEX1,
         20,
         {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
          {20, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1}}},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(VertexLayoutStride(c.mask), c.layoutStride) << c.name;
        EXPECT_EQ(VertexMaskToFVF(c.mask), c.fvf) << c.name;
        EXPECT_EQ(FVFStride(VertexMaskToFVF(c.mask)), c.fvfStride) << c.name;
        std::vector<D3DVERTEXELEMENT9> decl = VertexMaskDeclaration(c.mask);
        // The declaration ends with one extra element: the end marker with stream 0xFF and type
        // D3DDECLTYPE_UNUSED.
        ASSERT_EQ(decl.size(), c.declaration.size() + 1) << c.name;
        for (size_t i = 0; i < c.declaration.size(); ++i) {
            EXPECT_EQ(decl[i].Stream, 0) << c.name << " element " << i;
            EXPECT_EQ(decl[i].Offset, c.declaration[i].offset) << c.name << " element " << i;
            EXPECT_EQ(decl[i].Type, c.declaration[i].type) << c.name << " element " << i;
            EXPECT_EQ(decl[i].Method, D3DDECLMETHOD_DEFAULT) << c.name;
            EXPECT_EQ(decl[i].Usage, c.declaration[i].usage) << c.name << " element " << i;
            EXPECT_EQ(decl[i].UsageIndex, c.declaration[i].usageIndex) << c.name << " element " << i;
        }
        EXPECT_EQ(decl.back().Stream, 0xFF) << c.name;
        // Position is always first, at offset 0, when present; without it, as in "tangent only",
        // the offset is -1.
        EXPECT_EQ(VertexLayoutOffset(c.mask, VF_POSITION), (c.mask & VF_POSITION) ? 0 : -1) << c.name;
        EXPECT_EQ(decl.back().Type, D3DDECLTYPE_UNUSED) << c.name;
    }
}

TEST(VertexFormat, CountsNamesAndWeights)
{
    // A single texture bit gives its own count, so VF_TEXTURE3 alone counts three sets.
    EXPECT_EQ(VertexTextureSetCount(VF_TEXTURE3), 3u);
    EXPECT_EQ(VertexTextureSetCount(VF_TEXTURE1 | VF_TEXTURE4), 1u) << "the first bit set counts";
    EXPECT_EQ(VertexTextureSetCount(VF_TEXTURE_3D), 0u) << "the uvw set is not counted";
    EXPECT_EQ(VertexWeightCount(VF_WEIGHT4), 4u);
    EXPECT_EQ(VertexWeightCount(VF_POSITION), 0u);
    // The weight bit is replaced by the one for the new count. A count of 0, or 5, which is above
    // the four weight bits, drops the weights entirely.
    EXPECT_EQ(VertexFormatWithWeights(VF_POSITION | VF_WEIGHT2, 3), VF_POSITION | VF_WEIGHT3);
    EXPECT_EQ(VertexFormatWithWeights(VF_POSITION | VF_WEIGHT2, 0), VF_POSITION);
    EXPECT_EQ(VertexFormatWithWeights(VF_POSITION | VF_WEIGHT2, 5), VF_POSITION);
    EXPECT_EQ(VertexComponentBit("colorf"), VF_COLORF);
    EXPECT_EQ(VertexComponentBit("texture_3d"), VF_TEXTURE_3D);
    EXPECT_EQ(VertexComponentBit("weightindex"), VF_WEIGHTINDEX);
    EXPECT_EQ(VertexComponentBit("Position"), 0u) << "names are exact";
    // A null name finds no component rather than failing.
    EXPECT_EQ(VertexComponentBit(nullptr), 0u);
    ASSERT_EQ(VertexComponents().size(), 18u);
    EXPECT_STREQ(VertexComponents()[6].name, "colorf") << "colorf comes before specular in the names table";
    EXPECT_STREQ(VertexComponents()[7].name, "specular");
}

// XYZ is 12 bytes, and each XYZBn adds 4 bytes per blend value, from 16 for B1 to 32 for B5. Four
// float2 sets add 32 to make 44. RHW 16 + diffuse 4 + specular 4 + one set 8 gives 32.
// D3DFVF_TEXCOORDSIZE3(0) widens set 0 to three floats, so 12 + 12 = 24.
TEST(VertexFormat, FvfStridesOfEveryPositionKind)
{
    const struct {
        DWORD fvf;
        uint32_t stride;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZRHW, 16},
        {D3DFVF_XYZB1, 16},
        {D3DFVF_XYZB2, 20},
        {D3DFVF_XYZB3, 24},
        {D3DFVF_XYZB4, 28},
        {D3DFVF_XYZB5, 32},
        {D3DFVF_XYZ | D3DFVF_TEX4, 44},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FVFStride(c.fvf), c.stride) << std::hex << c.fvf;
}

} // namespace

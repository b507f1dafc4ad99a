/*
 * Derives everything about a vertex from a component bitmask. A table gives each component's name,
 * bit and byte size. The interleaved system-memory layout sums those sizes in kLayoutOrder. The
 * declaration rows follow that same order with the same sizes, so element offsets match layout
 * offsets. The mask also converts to a flexible vertex format code, whose stride is computed from
 * the code's own bits.
 */
#include "platform/gfx/gfxvertexformat.h"

#include <cstring>

namespace gfx {

const std::vector<VertexComponent>& VertexComponents()
{
    // Sizes are bytes; texture sets count 8 bytes each, so texture3 is 24.
    static const std::vector<VertexComponent> table = {
        {"position", VF_POSITION, 12},     {"normal", VF_NORMAL, 12},
        {"tangent", VF_TANGENT, 12},       {"binormal", VF_BINORMAL, 12},
        {"screenpos", VF_SCREENPOS, 16},   {"color", VF_COLOR, 4},
        {"colorf", VF_COLORF, 16},         {"specular", VF_SPECULAR, 4},
        {"texture1", VF_TEXTURE1, 8},      {"texture2", VF_TEXTURE2, 16},
        {"texture3", VF_TEXTURE3, 24},     {"texture4", VF_TEXTURE4, 32},
        {"texture_3d", VF_TEXTURE_3D, 12}, {"weight1", VF_WEIGHT1, 4},
        {"weight2", VF_WEIGHT2, 8},        {"weight3", VF_WEIGHT3, 12},
        {"weight4", VF_WEIGHT4, 16},       {"weightindex", VF_WEIGHTINDEX, 4},
    };
    return table;
}

uint32_t VertexComponentBit(const char* name)
{
    if (name == nullptr)
        return 0;
    for (const VertexComponent& c : VertexComponents()) {
        // The match is exact and case-sensitive; an unknown or null name gives 0.
        if (std::strcmp(c.name, name) == 0)
            return c.bit;
    }
    return 0;
}

namespace {

// A bit not in the table, or a mask with several bits set, gives 0 bytes.
uint32_t ComponentBytes(uint32_t bit)
{
    for (const VertexComponent& c : VertexComponents()) {
        if (c.bit == bit)
            return c.bytes;
    }
    return 0;
}

// Components in the order they lie in the system-memory layout.
constexpr uint32_t kLayoutOrder[] = {
    VF_POSITION,    VF_SCREENPOS, VF_WEIGHT1,  VF_WEIGHT2,  VF_WEIGHT3,  VF_WEIGHT4,
    VF_WEIGHTINDEX, VF_NORMAL,    VF_TANGENT,  VF_BINORMAL, VF_COLOR,    VF_SPECULAR,
    VF_COLORF,      VF_TEXTURE1,  VF_TEXTURE2, VF_TEXTURE3, VF_TEXTURE4, VF_TEXTURE_3D,
};

} // namespace

uint32_t VertexLayoutStride(uint32_t mask)
{
    uint32_t stride = 0;
    // For POSITION|NORMAL|TEXTURE1 the stride is 12+12+8 = 32.
    for (uint32_t bit : kLayoutOrder) {
        if (mask & bit)
            stride += ComponentBytes(bit);
    }
    return stride;
}

int VertexLayoutOffset(uint32_t mask, uint32_t bit)
{
    if ((mask & bit) == 0)
        return -1;
    int offset = 0;
    // Sizes of the mask's components that come before bit are summed: TEXTURE1 in
    // POSITION|NORMAL|TEXTURE1 lies at offset 24.
    for (uint32_t b : kLayoutOrder) {
        if (b == bit)
            return offset;
        if (mask & b)
            offset += static_cast<int>(ComponentBytes(b));
    }
    // Reached only for a bit in the mask that kLayoutOrder does not list.
    return -1;
}

uint32_t VertexTextureSetCount(uint32_t mask)
{
    // If several texture bits are set, the lowest one decides; the result is a set count, not a
    // bit count.
    if (mask & VF_TEXTURE1)
        return 1;
    if (mask & VF_TEXTURE2)
        return 2;
    if (mask & VF_TEXTURE3)
        return 3;
    if (mask & VF_TEXTURE4)
        return 4;
    return 0;
}

uint32_t VertexWeightCount(uint32_t mask)
{
    if (mask & VF_WEIGHT1)
        return 1;
    if (mask & VF_WEIGHT2)
        return 2;
    if (mask & VF_WEIGHT3)
        return 3;
    if (mask & VF_WEIGHT4)
        return 4;
    return 0;
}

uint32_t VertexFormatWithWeights(uint32_t mask, int weights)
{
    // All weight bits are cleared first, so the result carries at most one. A weights value
    // outside 1 to 4 leaves none.
    mask &= ~VF_WEIGHTS;
    switch (weights) {
    case 1:
        return mask | VF_WEIGHT1;
    case 2:
        return mask | VF_WEIGHT2;
    case 3:
        return mask | VF_WEIGHT3;
    case 4:
        return mask | VF_WEIGHT4;
    default:
        return mask;
    }
}

DWORD VertexMaskToFVF(uint32_t mask)
{
    DWORD fvf = 0;
    // Weight bits are tested before position bits, and n weights map to a position code with n-1
    // betas: one weight gives plain XYZ, four give XYZB3. Weight bits are tested first, so a
    // weighted mask gets a blend position even without VF_POSITION.
    if (mask & VF_WEIGHT1)
        fvf = D3DFVF_XYZ;
    else if (mask & VF_WEIGHT2)
        fvf = D3DFVF_XYZB1;
    else if (mask & VF_WEIGHT3)
        fvf = D3DFVF_XYZB2;
    else if (mask & VF_WEIGHT4)
        fvf = D3DFVF_XYZB3;
    else if (mask & VF_SCREENPOS)
        fvf = D3DFVF_XYZRHW;
    else if (mask & VF_POSITION)
        fvf = D3DFVF_XYZ;
    if (mask & VF_WEIGHTINDEX)
        fvf |= D3DFVF_LASTBETA_UBYTE4;
    // Tangent, binormal, colorf and texture_3d have no bit in the code and are dropped.
    if (mask & VF_NORMAL)
        fvf |= D3DFVF_NORMAL;
    if (mask & VF_COLOR)
        fvf |= D3DFVF_DIFFUSE;
    if (mask & VF_SPECULAR)
        fvf |= D3DFVF_SPECULAR;
    // As in VertexTextureSetCount, the lowest texture bit wins.
    if (mask & VF_TEXTURE1)
        fvf |= D3DFVF_TEX1;
    else if (mask & VF_TEXTURE2)
        fvf |= D3DFVF_TEX2;
    else if (mask & VF_TEXTURE3)
        fvf |= D3DFVF_TEX3;
    else if (mask & VF_TEXTURE4)
        fvf |= D3DFVF_TEX4;
    return fvf;
}

uint32_t FVFStride(DWORD fvf)
{
    uint32_t stride = 0;
    if (fvf & D3DFVF_NORMAL)
        stride += 12;
    if (fvf & D3DFVF_DIFFUSE)
        stride += 4;
    if (fvf & D3DFVF_SPECULAR)
        stride += 4;
    // Each texture set has two format bits starting at bit 16: 0 means two floats, 1 three, 2 four
    // and 3 one. At most 8 sets are counted.
    const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < texCount && i < 8; ++i) {
        switch ((fvf >> (i * 2 + 16)) & 3u) {
        case 0:
            stride += 8;
            break; // two floats
        case 1:
            stride += 12;
            break; // three
        case 2:
            stride += 16;
            break; // four
        default:
            stride += 4;
            break; // one
        }
    }
    // XYZ|NORMAL|TEX1 comes to 12+12+8 = 32, the same as the layout stride of
    // POSITION|NORMAL|TEXTURE1.
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        stride += 12;
        break;
    case D3DFVF_XYZRHW:
        stride += 16;
        break;
    case D3DFVF_XYZB1:
        stride += 16;
        break;
    case D3DFVF_XYZB2:
        stride += 20;
        break;
    case D3DFVF_XYZB3:
        stride += 24;
        break;
    case D3DFVF_XYZB4:
        stride += 28;
        break;
    case D3DFVF_XYZB5:
        stride += 32;
        break;
    case D3DFVF_XYZW:
        stride += 16;
        break;
    default:
        break;
    }
    // The UBYTE4 flag adds 4 bytes on top of the position size chosen above.
    if (fvf & D3DFVF_LASTBETA_UBYTE4)
        stride += 4;
    return stride;
}

std::vector<D3DVERTEXELEMENT9> VertexMaskDeclaration(uint32_t mask)
{
    struct Row {
        uint32_t bit;
        int count;
        D3DDECLTYPE type;
        uint16_t size;
        D3DDECLUSAGE usage;
    };
    static const Row rows[] = {
        {VF_POSITION, 1, D3DDECLTYPE_FLOAT3, 12, D3DDECLUSAGE_POSITION},
        {VF_SCREENPOS, 1, D3DDECLTYPE_FLOAT4, 16, D3DDECLUSAGE_POSITIONT},
        {VF_WEIGHT1, 1, D3DDECLTYPE_FLOAT1, 4, D3DDECLUSAGE_BLENDWEIGHT},
        {VF_WEIGHT2, 1, D3DDECLTYPE_FLOAT2, 8, D3DDECLUSAGE_BLENDWEIGHT},
        {VF_WEIGHT3, 1, D3DDECLTYPE_FLOAT3, 12, D3DDECLUSAGE_BLENDWEIGHT},
        {VF_WEIGHT4, 1, D3DDECLTYPE_FLOAT4, 16, D3DDECLUSAGE_BLENDWEIGHT},
        {VF_WEIGHTINDEX, 1, D3DDECLTYPE_UBYTE4, 4, D3DDECLUSAGE_BLENDINDICES},
        {VF_NORMAL, 1, D3DDECLTYPE_FLOAT3, 12, D3DDECLUSAGE_NORMAL},
        {VF_TANGENT, 1, D3DDECLTYPE_FLOAT3, 12, D3DDECLUSAGE_TANGENT},
        {VF_BINORMAL, 1, D3DDECLTYPE_FLOAT3, 12, D3DDECLUSAGE_BINORMAL},
        {VF_COLOR, 1, D3DDECLTYPE_D3DCOLOR, 4, D3DDECLUSAGE_COLOR},
        // Specular before colorf, as in the system-memory layout, so both agree for every mask.
        {VF_SPECULAR, 1, D3DDECLTYPE_D3DCOLOR, 4, D3DDECLUSAGE_COLOR},
        {VF_COLORF, 1, D3DDECLTYPE_FLOAT4, 16, D3DDECLUSAGE_COLOR},
        {VF_TEXTURE1, 1, D3DDECLTYPE_FLOAT2, 8, D3DDECLUSAGE_TEXCOORD},
        {VF_TEXTURE2, 2, D3DDECLTYPE_FLOAT2, 8, D3DDECLUSAGE_TEXCOORD},
        {VF_TEXTURE3, 3, D3DDECLTYPE_FLOAT2, 8, D3DDECLUSAGE_TEXCOORD},
        {VF_TEXTURE4, 4, D3DDECLTYPE_FLOAT2, 8, D3DDECLUSAGE_TEXCOORD},
        {VF_TEXTURE_3D, 1, D3DDECLTYPE_FLOAT3, 12, D3DDECLUSAGE_TEXCOORD},
    };
    // Rows sharing a usage continue its index, so no two elements ask for the same usage and index.
    uint8_t nextIndex[16] = {};
    std::vector<D3DVERTEXELEMENT9> out;
    uint16_t offset = 0;
    // Rows are walked in kLayoutOrder with the same sizes, so each element's offset equals
    // VertexLayoutOffset for its bit.
    for (const Row& r : rows) {
        if ((mask & r.bit) == 0)
            continue;
        for (int i = 0; i < r.count; ++i) {
            // All elements use stream 0. Usage indexes count up across rows: COLOR|SPECULAR gives
            // COLOR 0 and COLOR 1, and TEXTURE2|TEXTURE_3D gives TEXCOORD 0, 1 and 2.
            out.push_back(D3DVERTEXELEMENT9{0, offset, static_cast<uint8_t>(r.type), D3DDECLMETHOD_DEFAULT,
                                            static_cast<uint8_t>(r.usage), nextIndex[r.usage]++});
            offset = static_cast<uint16_t>(offset + r.size);
        }
    }
    // The terminator is always appended, so an empty mask yields a declaration with only
    // D3DDECL_END.
    out.push_back(D3DDECL_END());
    return out;
}

} // namespace gfx

// Vertex format masks: the engine describes every vertex buffer by one 32-bit mask with a bit per
// vertex component. From the mask follow the interleaved layout of the system-memory copy, the
// flexible vertex format code and stride used for fixed-function drawing, and the vertex
// declaration used for effects. The component names are also the words of effect files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gfxtypes.h"

namespace gfx {

enum VertexFormatBits : uint32_t {
    VF_POSITION = 0x1,
    VF_NORMAL = 0x2,
    VF_TANGENT = 0x4,
    VF_BINORMAL = 0x8,
    VF_SCREENPOS = 0x10,
    VF_COLOR = 0x20,
    VF_SPECULAR = 0x40,
    VF_COLORF = 0x80,
    VF_TEXTURE1 = 0x100,
    VF_TEXTURE2 = 0x200,
    VF_TEXTURE3 = 0x400,
    VF_TEXTURE4 = 0x800,
    VF_TEXTURE_3D = 0x1000,
    VF_WEIGHT1 = 0x2000,
    VF_WEIGHT2 = 0x4000,
    VF_WEIGHT3 = 0x8000,
    VF_WEIGHT4 = 0x10000,
    VF_WEIGHTINDEX = 0x20000,
};
constexpr uint32_t VF_WEIGHTS = VF_WEIGHT1 | VF_WEIGHT2 | VF_WEIGHT3 | VF_WEIGHT4;

// One component: its name in effect files, its bit and its size in the system-memory layout.
struct VertexComponent {
    const char* name;
    uint32_t bit;
    uint32_t bytes;
};
// In the order of the names table ("colorf" before "specular").
const std::vector<VertexComponent>& VertexComponents();

// The bit of a component name, or 0.
uint32_t VertexComponentBit(const char* name);

// Layout of the system-memory copy.
uint32_t VertexLayoutStride(uint32_t mask);
// Byte offset of a component in the layout, or -1 when the bit is not in the mask.
int VertexLayoutOffset(uint32_t mask, uint32_t bit);

uint32_t VertexTextureSetCount(uint32_t mask);
uint32_t VertexWeightCount(uint32_t mask);
uint32_t VertexFormatWithWeights(uint32_t mask, int weights);

// The flexible vertex format code of a mask and its stride.
DWORD VertexMaskToFVF(uint32_t mask);
uint32_t FVFStride(DWORD fvf);

// The declaration of a mask, ending with D3DDECL_END.
std::vector<D3DVERTEXELEMENT9> VertexMaskDeclaration(uint32_t mask);

} // namespace gfx

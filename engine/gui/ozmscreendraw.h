// Immediate drawing of screen-space geometry in back-buffer pixels on the textures' graphics
// device: textured or plain pre-transformed vertices with alpha blending. The font's batches
// and the widget sprites draw through here; without a device nothing happens.
#pragma once

#include <cstdint>

class ozmTextureBase;

// Screen position, colour and one texture coordinate pair (28 bytes).
struct ozmScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ozmScreenVertex) == 28);

enum class ozmScreenPrimitive { TriangleList, TriangleStrip };

// Always: drawn over everything (text). ListTest: the depth test the device has now (a render
// list's), without depth writes (widget sprites).
enum class ozmScreenDepth { Always, ListTest };

// Draws count vertices; the texture (or plain vertex colour without one) is modulated by the
// vertex colour, blended by alpha, with culling off. States are put back after.
void ozmDrawScreenVertices(ozmTextureBase* texture, const ozmScreenVertex* vertices, int count,
                           ozmScreenPrimitive primitive, ozmScreenDepth depth = ozmScreenDepth::Always);

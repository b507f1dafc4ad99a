// Low-level device state and draw calls.
//
// The free functions through which the engine sets device states and draws: transforms (with
// kept copies of view, inverse view, projection and view x projection that effects and
// cameras read), vertex blending, fill modes, the ambient colour, the draw of a vertex buffer
// with or without an index buffer, the draw of one index range, and immediate 2D and 3D lines.
//
// Process-wide state (main thread only): the current device, which the engine sets when it
// creates the device; the vertex and index buffer bound last, so consecutive draws of one
// mesh do not bind again (forgotten by EnableSoftwareVertexProcessing, by the end of every
// queue flush and by each mesh draw); the current effect binding, set per mesh by the render
// queue; and the counter the draws add their primitives to.
#pragma once

#include "engine/core/ozmmatrix.h"

#include <array>
#include <cstdint>

namespace gfx {
class Device;
struct D3DMATRIX;
} // namespace gfx

class ozmVertexBufferDX9;
class ozmIndexBuffer;
class ozmEffect;

// The engine's matrices have the device's layout; this hands one over as it is.
const gfx::D3DMATRIX* AsDevice(const ozmMatrix& m);

struct ozmLowLevelState {
    gfx::Device* device = nullptr;
    ozmVertexBufferDX9* cachedVertexBuffer = nullptr;
    ozmIndexBuffer* cachedIndexBuffer = nullptr;
    const ozmEffect* cachedEffect = nullptr; // the effect (or none) the vertex buffer was bound for
    ozmMatrix view;
    ozmMatrix inverseView;
    ozmMatrix projection;
    ozmMatrix viewProjection;
    // The world matrices and vertex blending as last set, which the processor's vertex
    // processing blends with (the device itself holds only world matrix 0 and no blending).
    std::array<ozmMatrix, 256> world;
    uint32_t vertexBlend = 0; // the blend state value (0 none, 1 to 3 weights)
    bool indexedBlend = false;
    ozmEffect* currentEffect = nullptr;
    int32_t primitives = 0; // drawn since the scene last reset the counter
};

ozmLowLevelState& ozmLowLevel();
inline gfx::Device* ozmGetDevice()
{
    return ozmLowLevel().device;
}
// Makes device current (null: none) and forgets the caches and the effect binding.
void ozmSetDevice(gfx::Device* device);
void ozmForgetBufferCache();

void SetAmbientColor(uint32_t argb);
void EnableSoftwareVertexProcessing(bool on);
void SetIndexedVertexBlend(bool on);
// Bones per vertex (0 or 1: world matrix 0 alone); kIndexedOneMatrix: the one matrix each
// vertex's first index byte picks.
constexpr int kIndexedOneMatrix = -1;
void SetVertexBlend(int bonesPerVertex);
void SetWorldMatrix(int index, const ozmMatrix* m);
void SetWireframe(bool on);
void SetPointFill(bool on);
void SetViewProjection(const ozmMatrix* view, const ozmMatrix* projection);

bool DrawVertexBuffer(ozmVertexBufferDX9* vb, ozmIndexBuffer* ib, bool strip);
bool DrawIndexedRange(ozmVertexBufferDX9* vb, int firstVertex, int vertexCount, ozmIndexBuffer* ib, int first,
                      int count, bool strip);
// Software vertex processing of vertices firstVertex.. of vb's source device buffer into its
// device buffer (pretransformed positions, lit colours, copied texture coordinates), on the
// processor with the kept world matrices, view and projection and the device's viewport,
// lights and material. Both device buffers must exist (a buffer made with two streams) and
// hold the range; otherwise the failure is reported and the result is false.
bool ProcessVertexRange(ozmVertexBufferDX9* vb, int firstVertex, int vertexCount);
bool DrawLine2D(int x0, int y0, int x1, int y1, float r, float g, float b, float a);
bool DrawLine3D(const float from[3], const float to[3], float r, float g, float b, float a);

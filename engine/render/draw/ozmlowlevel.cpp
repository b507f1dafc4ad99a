/*
 * Carries out the low-level device functions over the process-wide ozmLowLevelState. State setters
 * write the device when one is current, and some also keep copies that effects, cameras and vertex
 * processing read. Both mesh draws go through Bind, which sets the index buffer, vertex layout and
 * stream only when they differ from those recorded as bound. An EffectScope ends whatever effect
 * Bind began, even when the draw gives up. Buffers without a device copy are drawn from system
 * memory with 32-bit indices. The line draws set their own vertex format and then clear the
 * bound-buffer records, so the next mesh draw binds everything again.
 */
#include "engine/render/draw/ozmlowlevel.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmeffect.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "platform/gfx/gfxdevice.h"

using namespace gfx;

const D3DMATRIX* AsDevice(const ozmMatrix& m)
{
    // The cast relies on the two matrix types having the same size and element order; the assert
    // checks only the size.
    static_assert(sizeof(ozmMatrix) == sizeof(D3DMATRIX));
    return reinterpret_cast<const D3DMATRIX*>(&m);
}

namespace {

// A failed device call is reported where it happened; the draw gives up.
#define OZM_CHECK(call)                                                                                      \
    do {                                                                                                     \
        const Result r_ = (call);                                                                            \
        if (Failed(r_)) {                                                                                    \
            OZM_REPORT(r_, OZM_DEVICE_FAILURE);                                                              \
            return false;                                                                                    \
        }                                                                                                    \
    } while (0)

uint32_t ColourOf(float r, float g, float b, float a)
{
    // Each channel is scaled to 0..255 and only the low 8 bits are kept: 1.0 gives 255, and 0.5
    // gives 127 (127.5 truncated).
    auto c = [](float f) { return static_cast<uint32_t>(static_cast<int>(f * 255.0f)) & 0xFFu; };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Binds the buffers (skipping what is bound already) and, with an effect current, applies and
// begins it. A vertex buffer on the device drawn with indices that are not there would read
// whatever indices were bound before: such a draw is refused.
bool Bind(ozmVertexBufferDX9* vb, ozmIndexBuffer* ib, bool& begun)
{
    ozmLowLevelState& ll = ozmLowLevel();
    Device* device = ll.device;
    begun = false;
    // A vertex buffer on the device paired with an index buffer that has no device copy is refused
    // before anything is bound.
    if (ib && vb->hasDeviceBuffer && !(ib->hasDeviceBuffer && ib->DeviceBuffer()))
        return false;
    // SetIndices is called only when the index buffer changes, so a run of draws of one mesh binds
    // it once.
    if (ib && ib->hasDeviceBuffer && ib->DeviceBuffer() && ib != ll.cachedIndexBuffer) {
        OZM_CHECK(device->SetIndices(ib->DeviceBuffer()));
        ll.cachedIndexBuffer = ib;
    }
    // A buffer bound for another effect (or for none) reads through another layout.
    if (ll.cachedEffect != ll.currentEffect)
        ll.cachedVertexBuffer = nullptr;
    // The effect is recorded even when it is null, so a later draw with an effect sees the change
    // and binds the vertex buffer again.
    ll.cachedEffect = ll.currentEffect;
    if (ozmEffect* effect = ll.currentEffect) {
        if (vb != ll.cachedVertexBuffer) {
            OZM_CHECK(device->SetVertexDeclaration(effect->Declaration().data()));
            if (vb->hasDeviceBuffer)
                OZM_CHECK(device->SetStreamSource(0, vb->DeviceBuffer(), 0,
                                                  static_cast<uint32_t>(vb->deviceStride)));
            ll.cachedVertexBuffer = vb;
        }
        // If Apply fails, begun stays false, so EffectScope does not call End for an effect that
        // never began.
        if (!effect->Apply())
            return false;
        effect->Begin();
        begun = true;
        return true;
    }
    if (vb != ll.cachedVertexBuffer) {
        OZM_CHECK(device->SetVertexDeclaration(nullptr));
        // A buffer on the device uses the vertex format it was created with; a system-memory
        // buffer uses the format derived from its layout.
        OZM_CHECK(device->SetFVF(vb->hasDeviceBuffer ? vb->deviceFVF : vb->GetFVF(vb->format)));
        if (vb->hasDeviceBuffer)
            OZM_CHECK(
                device->SetStreamSource(0, vb->DeviceBuffer(), 0, static_cast<uint32_t>(vb->deviceStride)));
        ll.cachedVertexBuffer = vb;
    }
    return true;
}

// Ends what Bind began, whatever the draw's outcome.
struct EffectScope {
    bool begun = false;
    // The destructor runs on every return path of a draw, including the OZM_CHECK early returns.
    ~EffectScope()
    {
        if (begun && ozmLowLevel().currentEffect)
            ozmLowLevel().currentEffect->End();
    }
};

} // namespace

ozmLowLevelState& ozmLowLevel()
{
    // One state object for the process, created on first use.
    static ozmLowLevelState state;
    return state;
}

void ozmSetDevice(Device* device)
{
    ozmLowLevelState& ll = ozmLowLevel();
    ll.device = device;
    ll.currentEffect = nullptr;
    // A new device has none of the old bindings, so the records of bound buffers and the current
    // effect are dropped.
    ozmForgetBufferCache();
}

void ozmForgetBufferCache()
{
    ozmLowLevel().cachedVertexBuffer = nullptr;
    ozmLowLevel().cachedIndexBuffer = nullptr;
}

void SetAmbientColor(uint32_t argb)
{
    if (Device* d = ozmGetDevice())
        d->SetRenderState(D3DRS_AMBIENT, argb);
}

void EnableSoftwareVertexProcessing(bool)
{
    // The device processes every vertex the same way; what matters is that the next draw binds
    // its buffers again.
    ozmForgetBufferCache();
}

void SetIndexedVertexBlend(bool on)
{
    ozmLowLevel().indexedBlend = on;
    if (Device* d = ozmGetDevice())
        d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, on ? 1 : 0);
}

void SetVertexBlend(int bonesPerVertex)
{
    DWORD v = D3DVBF_3WEIGHTS;
    // The blend state uses one fewer weight than bones per vertex: 0 or 1 bone disables blending,
    // 2 gives 1 weight, 3 gives 2 weights, kIndexedOneMatrix gives 0 weights, and any other value
    // gives 3 weights.
    if (bonesPerVertex <= 1 && bonesPerVertex >= 0)
        v = D3DVBF_DISABLE;
    else if (bonesPerVertex == kIndexedOneMatrix)
        v = D3DVBF_0WEIGHTS;
    else if (bonesPerVertex == 2)
        v = D3DVBF_1WEIGHTS;
    else if (bonesPerVertex == 3)
        v = D3DVBF_2WEIGHTS;
    ozmLowLevel().vertexBlend = v;
    if (Device* d = ozmGetDevice())
        d->SetRenderState(D3DRS_VERTEXBLEND, v);
}

void SetWorldMatrix(int index, const ozmMatrix* m)
{
    static const ozmMatrix identity;
    // A null matrix means the default-constructed matrix.
    const ozmMatrix& w = m ? *m : identity;
    // With an effect current, the matrix goes only to the effect; neither the kept world array nor
    // the device transform is updated.
    if (ozmEffect* effect = ozmLowLevel().currentEffect) {
        effect->SetWorld(index, &w);
        return;
    }
    // Only indices 0 to 255 are kept for software vertex processing, but the device call is made
    // for any index.
    if (index >= 0 && index < static_cast<int>(ozmLowLevel().world.size()))
        ozmLowLevel().world[static_cast<size_t>(index)] = w;
    if (Device* d = ozmGetDevice())
        d->SetTransform(D3DTS_WORLDMATRIX(static_cast<DWORD>(index)), AsDevice(w));
}

void SetWireframe(bool on)
{
    if (Device* d = ozmGetDevice())
        d->SetRenderState(D3DRS_FILLMODE, on ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void SetPointFill(bool on)
{
    if (Device* d = ozmGetDevice())
        d->SetRenderState(D3DRS_FILLMODE, on ? D3DFILL_POINT : D3DFILL_SOLID);
}

void SetViewProjection(const ozmMatrix* view, const ozmMatrix* projection)
{
    ozmLowLevelState& ll = ozmLowLevel();
    // Copying first means the kept matrices themselves can be passed in without being overwritten
    // mid-update.
    const ozmMatrix v = view ? *view : ozmMatrix();
    const ozmMatrix p = projection ? *projection : ozmMatrix();
    if (ll.device) {
        ll.device->SetTransform(D3DTS_VIEW, AsDevice(v));
        ll.device->SetTransform(D3DTS_PROJECTION, AsDevice(p));
    }
    ll.view = v;
    // The kept copies are updated even without a device, so cameras and effects read consistent
    // values.
    ll.inverseView.SetInverse(v);
    ll.projection = p;
    // Example: with view V and projection P, viewProjection is their product in that order, which
    // matches the device's view and projection transforms.
    MatrixMultiply(ll.viewProjection, v, p);
}

bool DrawVertexBuffer(ozmVertexBufferDX9* vb, ozmIndexBuffer* ib, bool strip)
{
    ozmLowLevelState& ll = ozmLowLevel();
    if (!ll.device || !vb)
        return false;
    // The scope is declared before Bind, so an effect that Bind began is ended on every later
    // return.
    EffectScope scope;
    if (!Bind(vb, ib, scope.begun))
        return false;
    const D3DPRIMITIVETYPE type = strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
    const int n = ib ? ib->indexCount : vb->vertexCount;
    // Example: 8 indices make 6 triangles as a strip but 2 as a list (8 / 3); the leftover 2
    // indices are not drawn.
    const int primitives = strip ? n - 2 : n / 3;
    // Too few indices or vertices for one triangle is not a failure: nothing is drawn and the
    // result is true.
    if (primitives <= 0)
        return true;
    const auto prims = static_cast<uint32_t>(primitives);
    const auto vertices = static_cast<uint32_t>(vb->vertexCount);
    if (vb->hasDeviceBuffer) {
        if (ib)
            OZM_CHECK(ll.device->DrawIndexedPrimitive(type, 0, 0, vertices, 0, prims));
        else
            OZM_CHECK(ll.device->DrawPrimitive(type, 0, prims));
    } else {
        // Without a device buffer, both system arrays must exist, since the device reads them
        // directly.
        if (!vb->data || (ib && !ib->indices))
            return false;
        if (ib)
            OZM_CHECK(ll.device->DrawIndexedPrimitiveUP(type, 0, vertices, prims, ib->indices, D3DFMT_INDEX32,
                                                        vb->data, static_cast<uint32_t>(vb->layoutStride)));
        else
            OZM_CHECK(
                ll.device->DrawPrimitiveUP(type, prims, vb->data, static_cast<uint32_t>(vb->layoutStride)));
    }
    // Only draws that reached the device are added to the counter.
    ll.primitives += primitives;
    return true;
}

bool DrawIndexedRange(ozmVertexBufferDX9* vb, int firstVertex, int vertexCount, ozmIndexBuffer* ib, int first,
                      int count, bool strip)
{
    ozmLowLevelState& ll = ozmLowLevel();
    if (!ll.device || !vb || !ib || firstVertex < 0 || vertexCount <= 0 || first < 0)
        return false;
    EffectScope scope;
    if (!Bind(vb, ib, scope.begun))
        return false;
    const D3DPRIMITIVETYPE type = strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
    // For a list, first and count are in triangles; for a strip, they are in indices. Example: a
    // list with first 4 and count 10 starts at index 12 and draws 10 triangles.
    const int start = strip ? first : 3 * first;
    const int primitives = strip ? count - 2 : count;
    if (primitives <= 0)
        return true;
    const auto prims = static_cast<uint32_t>(primitives);
    if (vb->hasDeviceBuffer) {
        OZM_CHECK(ll.device->DrawIndexedPrimitive(type, 0, static_cast<uint32_t>(firstVertex),
                                                  static_cast<uint32_t>(vertexCount),
                                                  static_cast<uint32_t>(start), prims));
    } else {
        // The indices are positions in the whole buffer; the device reads only those of the range.
        const uint32_t needed = strip ? prims + 2 : 3 * prims;
        // Example: a strip with first 5 and count 7 draws 5 triangles and needs indices 5 to 11,
        // so indexCount must be at least 12. The 64-bit sum keeps the check from overflowing.
        if (!vb->data || !ib->indices || static_cast<int64_t>(start) + needed > ib->indexCount ||
            firstVertex + vertexCount > vb->vertexCount)
            return false;
        // The pointer is advanced to the range, while firstVertex and vertexCount tell the device
        // which vertices those indices may reach.
        OZM_CHECK(ll.device->DrawIndexedPrimitiveUP(
            type, static_cast<uint32_t>(firstVertex), static_cast<uint32_t>(vertexCount), prims,
            ib->indices + start, D3DFMT_INDEX32, vb->data, static_cast<uint32_t>(vb->layoutStride)));
    }
    ll.primitives += primitives;
    return true;
}

bool DrawLine2D(int x0, int y0, int x1, int y1, float r, float g, float b, float a)
{
    struct V {
        float x, y, z, rhw;
        uint32_t colour;
    };
    Device* d = ozmGetDevice();
    // With no device, nothing is drawn, and the call still reports success.
    if (!d)
        return true;
    const uint32_t c = ColourOf(r, g, b, a);
    // XYZRHW vertices are screen positions with an rhw of 1, so no transform applies to them.
    const V v[2] = {{static_cast<float>(x0), static_cast<float>(y0), 0.0f, 1.0f, c},
                    {static_cast<float>(x1), static_cast<float>(y1), 0.0f, 1.0f, c}};
    d->SetVertexDeclaration(nullptr);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(V));
    // The declaration and vertex format were changed behind Bind's back, so its records of bound
    // buffers are cleared.
    ozmForgetBufferCache();
    return true;
}

bool DrawLine3D(const float from[3], const float to[3], float r, float g, float b, float a)
{
    struct V {
        float x, y, z;
        uint32_t colour;
    };
    Device* d = ozmGetDevice();
    if (!d)
        return true;
    const uint32_t c = ColourOf(r, g, b, a);
    // World-space positions, drawn through whatever world, view and projection transforms the
    // device currently holds.
    const V v[2] = {{from[0], from[1], from[2], c}, {to[0], to[1], to[2], c}};
    d->SetVertexDeclaration(nullptr);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(V));
    // For the same reason as the 2D line, Bind must set the layout again on the next mesh draw.
    ozmForgetBufferCache();
    return true;
}

/*
 * Emulates a Direct3D 9 style device on top of overridable On* hooks. Every call is validated
 * here, the device's state tables and bindings are kept here, and only accepted work reaches a
 * hook, with Set* calls passing it on only when a value changes. Refused calls go through Refuse,
 * which counts them in every build and reports the broken rule in debug builds. Bound textures,
 * streams, indices and targets hold references through Bind, and created resources are registered
 * in resources_ through Adopt until DetachResources cuts them loose. The draw entry points each
 * build a DrawCall, check it against buffer sizes and index ranges, and funnel into Draw.
 */
#include "platform/gfx/gfxdevice.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gfxformat.h"
#include "platform/gfx/gfxrefusals.h"
#include "platform/gfx/gfxvertexformat.h"

namespace gfx {

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Gives the vertex (or index) count a primitive count needs. Example: 10 triangle-strip primitives
// need 12 vertices, and 10 list triangles need 30. Zero primitives or an unknown type give 0.
uint32_t VerticesForPrimitives(D3DPRIMITIVETYPE type, uint32_t n)
{
    if (n == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

namespace {

bool InRange(DWORD v, DWORD lo, DWORD hi)
{
    return v >= lo && v <= hi;
}

// Relaxed ordering is enough, because the counter is only added to in Refuse and read as a total
// in RefusedCallCount.
std::atomic<uint64_t> gRefusedCalls{0};

// A refused call, counted in every build. Debug builds tell the error sink which rule it broke;
// release builds only return the code.
[[gnu::format(printf, 2, 3)]] Result Refuse(Result code, const char* rule, ...)
{
    gRefusedCalls.fetch_add(1, std::memory_order_relaxed);
#ifndef NDEBUG
    // vsnprintf cuts off a message longer than this buffer instead of writing past it.
    char text[256];
    va_list args;
    va_start(args, rule);
    std::vsnprintf(text, sizeof text, rule, args);
    va_end(args);
    ReportDeviceFailure(code, text);
#else
    (void)rule;
#endif
    return code;
}

Result RefuseStage(const char* call, DWORD stage)
{
    return Refuse(D3DERR_INVALIDCALL, "%s: stage %u is beyond the %d texture stages", call, stage,
                  kMaxTextureStages);
}

Result RefuseLight(const char* call, DWORD index)
{
    return Refuse(D3DERR_INVALIDCALL, "%s: light %u is beyond the %d lights", call, index, kMaxActiveLights);
}

// A draw from the bound vertex stream needs one, unlocked, with a stride.
Result CheckStream(const char* call, const VertexBuffer* stream, uint32_t stride)
{
    if (stream == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "%s: no vertex stream is set", call);
    if (stream->IsLocked())
        return Refuse(D3DERR_INVALIDCALL, "%s: the vertex buffer is locked", call);
    if (stride == 0)
        return Refuse(D3DERR_INVALIDCALL, "%s: the stream's stride is 0", call);
    return S_OK;
}

// The rule a refused state value broke: either the state does not exist or it does not take
// the value.
Result RefuseState(Result code, const char* call, const char* kind, DWORD type, DWORD count, DWORD value)
{
    // Example: a render state numbered at or past kRenderStateCount gets the "beyond" message, and
    // a known state with a bad value gets the "does not take" message. The code passed in is
    // returned unchanged either way.
    if (type >= count)
        return Refuse(code, "%s: %s %u is beyond the %u %ss", call, kind, type, count, kind);
    return Refuse(code, "%s: %s %u does not take the value %u", call, kind, type, value);
}

// Whether a render-state value is one this device can honour.
Result RenderStateCode(D3DRENDERSTATETYPE state, DWORD v)
{
    switch (state) {
    case D3DRS_ZENABLE:
        // Only D3DZB_FALSE and D3DZB_TRUE are accepted.
        return v <= D3DZB_TRUE ? S_OK : D3DERR_INVALIDCALL; // no W-buffer
    case D3DRS_FILLMODE:
        return InRange(v, D3DFILL_POINT, D3DFILL_SOLID) ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_SHADEMODE:
        return InRange(v, D3DSHADE_FLAT, D3DSHADE_GOURAUD) ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_CULLMODE:
        return InRange(v, D3DCULL_NONE, D3DCULL_CCW) ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
    case D3DRS_STENCILFUNC:
        return InRange(v, D3DCMP_NEVER, D3DCMP_ALWAYS) ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        // The whole blend-factor range is taken except D3DBLEND_SRCALPHASAT. A bad factor gets
        // D3DERR_UNSUPPORTEDFACTORVALUE rather than D3DERR_INVALIDCALL.
        return InRange(v, D3DBLEND_ZERO, D3DBLEND_BOTHINVSRCALPHA) && v != D3DBLEND_SRCALPHASAT
                   ? S_OK
                   : D3DERR_UNSUPPORTEDFACTORVALUE;
    case D3DRS_BLENDOP:
        return InRange(v, D3DBLENDOP_ADD, D3DBLENDOP_MAX) ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
        return InRange(v, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR) ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_ALPHAREF:
        // The alpha reference must fit in 0..255.
        return v <= 255 ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        return v <= D3DMCS_COLOR2 ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_VERTEXBLEND:
        // Up to three stored weights (four matrices), or one indexed matrix without weights; no
        // tweening.
        return v <= D3DVBF_3WEIGHTS || v == D3DVBF_0WEIGHTS ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
        return v <= 1 ? S_OK : D3DERR_INVALIDCALL;
    case D3DRS_COLORWRITEENABLE:
        // Only the four channel write bits may be set.
        return v <= 0xF ? S_OK : D3DERR_INVALIDCALL;
    // Any other state in range takes any value, and states past the table are refused.
    default:
        return static_cast<DWORD>(state) < kRenderStateCount ? S_OK : D3DERR_INVALIDCALL;
    }
}

// These are the stage operations the emulation accepts. Any other operation, such as the
// dot-product, bump-map or lerp ones, is refused with the operation's own error code.
bool SupportedOp(DWORD op)
{
    switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_SUBTRACT:
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
        return true;
    default:
        return false;
    }
}

bool SupportedArg(DWORD arg)
{
    // Example: D3DTA_TEXTURE | D3DTA_COMPLEMENT passes. A source numbered past D3DTA_SPECULAR is
    // refused, and so is any modifier bit other than complement and alpha replicate.
    const DWORD source = arg & D3DTA_SELECTMASK;
    return source <= D3DTA_SPECULAR &&
           (arg & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0;
}

Result StageStateCode(D3DTEXTURESTAGESTATETYPE type, DWORD v)
{
    switch (type) {
    case D3DTSS_COLOROP:
        return SupportedOp(v) ? S_OK : D3DERR_UNSUPPORTEDCOLOROPERATION;
    case D3DTSS_ALPHAOP:
        return SupportedOp(v) ? S_OK : D3DERR_UNSUPPORTEDALPHAOPERATION;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_COLORARG0:
        return SupportedArg(v) ? S_OK : D3DERR_UNSUPPORTEDCOLORARG;
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_ALPHAARG0:
        return SupportedArg(v) ? S_OK : D3DERR_UNSUPPORTEDALPHAARG;
    case D3DTSS_TEXCOORDINDEX:
        // The lower 16 bits name the coordinate set, 0 to 7. The upper 16 bits hold the generation
        // flags and must be clear.
        return (v & 0xFFFF) < 8 && (v >> 16) == 0 ? S_OK : D3DERR_INVALIDCALL;
    case D3DTSS_TEXTURETRANSFORMFLAGS:
        // No texture-coordinate transform is taken, only 0.
        return v == 0 ? S_OK : D3DERR_INVALIDCALL;
    case D3DTSS_RESULTARG:
        // A stage can write its result only to the current register.
        return v == D3DTA_CURRENT ? S_OK : D3DERR_INVALIDCALL;
    default:
        return static_cast<DWORD>(type) < kTextureStageStateCount ? S_OK : D3DERR_INVALIDCALL;
    }
}

Result SamplerStateCode(D3DSAMPLERSTATETYPE type, DWORD v, DWORD maxAnisotropy)
{
    switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW:
        return InRange(v, D3DTADDRESS_WRAP, D3DTADDRESS_BORDER) ? S_OK : D3DERR_INVALIDCALL;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
        // Magnification and minification filters run from point to anisotropic, while mip
        // filtering stops at linear.
        return InRange(v, D3DTEXF_POINT, D3DTEXF_ANISOTROPIC) ? S_OK : D3DERR_UNSUPPORTEDTEXTUREFILTER;
    case D3DSAMP_MIPFILTER:
        return v <= D3DTEXF_LINEAR ? S_OK : D3DERR_UNSUPPORTEDTEXTUREFILTER;
    case D3DSAMP_MAXANISOTROPY:
        // SetSamplerState passes a limit of at least 1, so a value of 1 is accepted even when the
        // caps report 0.
        return InRange(v, 1, maxAnisotropy) ? S_OK : D3DERR_INVALIDCALL;
    default:
        return static_cast<DWORD>(type) < kSamplerStateCount ? S_OK : D3DERR_INVALIDCALL;
    }
}

// The three Check functions turn a failing code into a counted, reported refusal. They keep the
// specific error code the table chose, and a success passes through untouched.
Result CheckRenderState(D3DRENDERSTATETYPE state, DWORD v)
{
    const Result r = RenderStateCode(state, v);
    return Failed(r) ? RefuseState(r, "SetRenderState", "render state", state, kRenderStateCount, v) : r;
}

Result CheckStageState(D3DTEXTURESTAGESTATETYPE type, DWORD v)
{
    const Result r = StageStateCode(type, v);
    return Failed(r) ? RefuseState(r, "SetTextureStageState", "stage state", type, kTextureStageStateCount, v)
                     : r;
}

Result CheckSamplerState(D3DSAMPLERSTATETYPE type, DWORD v, DWORD maxAnisotropy)
{
    const Result r = SamplerStateCode(type, v, maxAnisotropy);
    return Failed(r) ? RefuseState(r, "SetSamplerState", "sampler state", type, kSamplerStateCount, v) : r;
}

bool IsPrimitiveType(DWORD t)
{
    // Any value from D3DPT_POINTLIST to D3DPT_TRIANGLEFAN counts as a primitive type.
    return InRange(t, D3DPT_POINTLIST, D3DPT_TRIANGLEFAN);
}

// Vertex formats the fixed-function emulation can draw: one position kind, at most 4 sets of
// two-float texture coordinates. Blend weights and the blend-index bytes after them are read when
// vertex blending is on.
bool DrawableFVF(DWORD fvf)
{
    const DWORD pos = fvf & D3DFVF_POSITION_MASK;
    // Every position kind except none and XYZW passes, for example XYZ, XYZRHW or XYZ with blend
    // weights.
    if (pos == 0 || pos == D3DFVF_XYZW)
        return false;
    // Example: D3DFVF_TEX5 has a count of 5 and is refused.
    if (((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 4)
        return false;
    if ((fvf >> 16) != 0)
        return false; // texture sets other than two floats
    // Per-vertex point sizes are refused.
    return (fvf & D3DFVF_PSIZE) == 0;
}

} // namespace

uint64_t RefusedCallCount()
{
    // This is the total of refused calls on all devices and threads, since the counter is global.
    return gRefusedCalls.load(std::memory_order_relaxed);
}

Device::Device(const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps) : params_(params), caps_(caps)
{
    // The state tables, matrices, lights and viewport are filled before any hook can ask for them.
    // The viewport uses TargetWidth, which reads params_ when no render target is bound.
    RestoreDefaultStates();
}

Device::~Device()
{
    // Every binding is dropped and every resource detached before effects are told the device is
    // gone.
    DetachResources();
    // Effects that outlive the device keep no pointer to it.
    for (Effect* e : effects_)
        e->device_ = nullptr;
}

void Device::DetachResources()
{
    // Bindings go first, so each bound object loses the device's reference before the resources
    // are detached.
    for (BaseTexture*& t : textures_)
        Bind(t, static_cast<BaseTexture*>(nullptr));
    Bind(stream_, static_cast<VertexBuffer*>(nullptr));
    Bind(indices_, static_cast<IndexBuffer*>(nullptr));
    Bind(renderTarget_, static_cast<Surface*>(nullptr));
    Bind(backBuffer_, static_cast<Surface*>(nullptr));
    // The loop runs over a copy, so the set may change during OnDestroyResource without breaking
    // the iteration. Each resource's owner_ is then cleared.
    const std::set<Resource*> left = resources_;
    for (Resource* r : left) {
        OnDestroyResource(r);
        r->owner_ = nullptr;
    }
    resources_.clear();
}

template <class T> void Device::Bind(T*& slot, T* value)
{
    // Rebinding the same object does nothing, so its count is not touched.
    if (slot == value)
        return;
    // The new object gains its reference before the old one loses its own. The slot already holds
    // the new value when Release runs, so code run by that release sees the new binding.
    if (value != nullptr)
        value->AddRef();
    T* old = slot;
    slot = value;
    if (old != nullptr)
        old->Release();
}

void Device::ResourceDestroyed(Resource* resource)
{
    // Only resources still in the set reach OnDestroyResource. A resource already dropped by
    // DetachResources, or never registered, is ignored.
    if (resources_.erase(resource) != 0)
        OnDestroyResource(resource);
}

void Device::RestoreDefaultStates()
{
    // Every state starts at 0, and only those with a non-zero default are written below. Depth
    // testing starts on only when the device has an automatic depth-stencil buffer.
    renderStates_.fill(0);
    auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { renderStates_[s] = v; };
    rs(D3DRS_ZENABLE, params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, 1);
    rs(D3DRS_LASTPIXEL, 1);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_CLIPPING, 1);
    rs(D3DRS_LIGHTING, 1);
    rs(D3DRS_COLORVERTEX, 1);
    rs(D3DRS_LOCALVIEWER, 1);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    rs(D3DRS_MULTISAMPLEANTIALIAS, 1);
    // Stage 0 modulates the texture by the current colour and takes the texture's alpha, and every
    // later stage starts disabled. Each stage reads the coordinate set of its own number and
    // samples with wrap addressing, point filtering and no mipmaps.
    for (int s = 0; s < kMaxTextureStages; ++s) {
        auto& st = stageStates_[static_cast<size_t>(s)];
        st.fill(0);
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
        auto& sa = samplerStates_[static_cast<size_t>(s)];
        sa.fill(0);
        sa[D3DSAMP_ADDRESSU] = sa[D3DSAMP_ADDRESSV] = sa[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sa[D3DSAMP_MAGFILTER] = sa[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sa[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sa[D3DSAMP_MAXANISOTROPY] = 1;
    }
    world_ = view_ = projection_ = IdentityMatrix();
    worldMatrices_.fill(IdentityMatrix());
    material_ = D3DMATERIAL9{};
    lights_.fill(D3DLIGHT9{});
    lightEnabled_.fill(false);
    // The viewport covers the whole current target with depth 0..1.
    viewport_ = D3DVIEWPORT9{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    fvf_ = 0;
    // The rs lambda writes the tables directly, so hooks hear of the defaults only through this
    // one call.
    OnStatesRestored();
}

Result Device::Reset(const D3DPRESENT_PARAMETERS& params)
{
    // A Reset inside a scene is refused before anything changes.
    if (inScene_)
        return Refuse(D3DERR_INVALIDCALL, "Reset: called between BeginScene and EndScene");
    // params_ is replaced and the render target unbound before OnReset, so the hook and the
    // viewport afterwards see the new back buffer size. The back-buffer surface itself stays
    // bound. If OnReset fails, the bindings are already gone but the states are not restored.
    params_ = params;
    for (BaseTexture*& t : textures_)
        Bind(t, static_cast<BaseTexture*>(nullptr));
    Bind(stream_, static_cast<VertexBuffer*>(nullptr));
    Bind(indices_, static_cast<IndexBuffer*>(nullptr));
    Bind(renderTarget_, static_cast<Surface*>(nullptr));
    const Result r = OnReset();
    if (Failed(r))
        return r;
    RestoreDefaultStates();
    return S_OK;
}

Result Device::SetPresentationInterval(DWORD interval)
{
    // The interval is stored in params_ before the hook runs.
    params_.PresentationInterval = interval;
    return OnPresentationInterval();
}

Result Device::BeginScene()
{
    // Scenes do not nest. BeginScene refuses a second begin, and EndScene refuses an end with no
    // begin.
    if (inScene_)
        return Refuse(D3DERR_INVALIDCALL, "BeginScene: a scene is already begun");
    inScene_ = true;
    return S_OK;
}

Result Device::EndScene()
{
    if (!inScene_)
        return Refuse(D3DERR_INVALIDCALL, "EndScene: no scene was begun");
    inScene_ = false;
    return S_OK;
}

Result Device::Present()
{
    return OnPresent();
}

uint32_t Device::TargetWidth() const
{
    // A bound render target's level size wins. With none bound, the back buffer size from params_
    // is used.
    if (renderTarget_ != nullptr && renderTarget_->GetTexture() != nullptr) {
        return renderTarget_->GetTexture()->LevelWidth(renderTarget_->Level());
    }
    return params_.BackBufferWidth;
}

uint32_t Device::TargetHeight() const
{
    if (renderTarget_ != nullptr && renderTarget_->GetTexture() != nullptr) {
        return renderTarget_->GetTexture()->LevelHeight(renderTarget_->Level());
    }
    return params_.BackBufferHeight;
}

Result Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    // The flags must be a non-empty set of the three clear flags. Example: D3DCLEAR_TARGET |
    // D3DCLEAR_ZBUFFER passes and 0 is refused.
    if ((flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 || flags == 0) {
        return Refuse(D3DERR_INVALIDCALL, "Clear: flags 0x%x are not a set of target, depth and stencil",
                      flags);
    }
    // Either there are no count and no rectangles, or there are both.
    if ((count == 0) != (rects == nullptr)) {
        return Refuse(D3DERR_INVALIDCALL,
                      "Clear: a rectangle count of %u does not match the rectangles given", count);
    }
    // This is the viewport as a rectangle. With no rectangles given, the whole viewport is
    // cleared.
    const RECT vp{static_cast<int32_t>(viewport_.X), static_cast<int32_t>(viewport_.Y),
                  static_cast<int32_t>(viewport_.X + viewport_.Width),
                  static_cast<int32_t>(viewport_.Y + viewport_.Height)};
    if (count == 0)
        return OnClear(vp, flags, colour, std::clamp(z, 0.0f, 1.0f), stencil);
    for (DWORD i = 0; i < count; ++i) {
        // Rectangles are clipped to the viewport.
        RECT r{std::max(rects[i].left, vp.left), std::max(rects[i].top, vp.top),
               std::min(rects[i].right, vp.right), std::min(rects[i].bottom, vp.bottom)};
        // Example: with a 640x480 viewport at 0,0, a rectangle from -10,20 to 100,500 becomes 0,20
        // to 100,480. One lying wholly outside comes out empty and is skipped.
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        const Result res = OnClear(r, flags, colour, std::clamp(z, 0.0f, 1.0f), stencil);
        // The first failing clear stops the loop, and rectangles cleared before it stay cleared.
        if (Failed(res))
            return res;
    }
    return S_OK;
}

template <class T> Result Device::Adopt(T* resource, T** out)
{
    // On failure the resource is cut from the device before its reference is released, and *out
    // stays null. On success it joins resources_ and is handed to the caller.
    const Result r = OnCreateResource(resource);
    if (Failed(r)) {
        resource->owner_ = nullptr;
        resource->Release();
        return r;
    }
    resources_.insert(resource);
    *out = resource;
    return S_OK;
}

Result Device::CreateVertexBuffer(uint32_t length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** out)
{
    if (out == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "CreateVertexBuffer: no place for the buffer");
    *out = nullptr;
    if (length == 0)
        return Refuse(D3DERR_INVALIDCALL, "CreateVertexBuffer: the length is 0");
    // Pools past D3DPOOL_SCRATCH are unknown, while usage and fvf are passed on unchecked.
    if (pool > D3DPOOL_SCRATCH)
        return Refuse(D3DERR_INVALIDCALL, "CreateVertexBuffer: pool %d is unknown", pool);
    auto* vb = new VertexBuffer(this, length, usage, fvf);
    return Adopt(vb, out);
}

Result Device::CreateIndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 IndexBuffer** out)
{
    if (out == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "CreateIndexBuffer: no place for the buffer");
    *out = nullptr;
    if (length == 0)
        return Refuse(D3DERR_INVALIDCALL, "CreateIndexBuffer: the length is 0");
    if (pool > D3DPOOL_SCRATCH)
        return Refuse(D3DERR_INVALIDCALL, "CreateIndexBuffer: pool %d is unknown", pool);
    // Only 16- and 32-bit index formats are taken.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) {
        return Refuse(D3DERR_INVALIDCALL, "CreateIndexBuffer: format %d is not a 16- or 32-bit index format",
                      format);
    }
    auto* ib = new IndexBuffer(this, length, usage, format);
    return Adopt(ib, out);
}

namespace {

// Counts the levels of a full mip chain, halving each side down to 1. Example: 256x64 gives 9
// levels (256x64, 128x32 and so on down to 2x1, 1x1), and 5x3 gives 3 (5x3, 2x1, 1x1).
uint32_t FullChain(uint32_t w, uint32_t h)
{
    uint32_t levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

} // namespace

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool, Texture** out)
{
    if (out == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "CreateTexture: no place for the texture");
    *out = nullptr;
    // Both sides must be at least 1 and within the caps' texture limits.
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) {
        return Refuse(D3DERR_INVALIDCALL, "CreateTexture: size %ux%u is not within 1x1 to %ux%u", width,
                      height, caps_.MaxTextureWidth, caps_.MaxTextureHeight);
    }
    // The format must be a texture format before the render-target checks apply.
    if (!IsTextureFormat(format))
        return Refuse(D3DERR_WRONGTEXTUREFORMAT, "CreateTexture: format %d is not a texture format", format);
    const bool rt = (usage & D3DUSAGE_RENDERTARGET) != 0;
    if (rt && !IsRenderTargetFormat(format)) {
        return Refuse(D3DERR_INVALIDCALL, "CreateTexture: format %d cannot be a render target", format);
    }
    if (rt && pool != D3DPOOL_DEFAULT)
        return Refuse(D3DERR_INVALIDCALL, "CreateTexture: a render target must be in the default pool");
    const uint32_t chain = FullChain(width, height);
    // A level count of 0, or more levels than the chain holds, becomes the full chain. A render
    // target always gets one level, whatever was asked.
    if (levels == 0 || levels > chain)
        levels = chain;
    if (rt)
        levels = 1;
    auto* t = new Texture(this, width, height, levels, usage, format, pool);
    return Adopt(t, out);
}

Result Device::CreateCubeTexture(uint32_t edge, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 CubeTexture** out)
{
    if (out == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "CreateCubeTexture: no place for the texture");
    *out = nullptr;
    // A cube's edge is bounded by the texture width cap.
    if (edge == 0 || edge > caps_.MaxTextureWidth) {
        return Refuse(D3DERR_INVALIDCALL, "CreateCubeTexture: edge %u is not within 1 to %u", edge,
                      caps_.MaxTextureWidth);
    }
    // Cube textures cannot be render targets on this device.
    if ((usage & D3DUSAGE_RENDERTARGET) != 0)
        return Refuse(D3DERR_INVALIDCALL, "CreateCubeTexture: a cube cannot be a render target");
    if (!IsTextureFormat(format))
        return Refuse(D3DERR_WRONGTEXTUREFORMAT, "CreateCubeTexture: format %d is not a texture format",
                      format);
    const uint32_t chain = FullChain(edge, edge);
    if (levels == 0 || levels > chain)
        levels = chain;
    auto* t = new CubeTexture(this, edge, levels, usage, format, pool);
    return Adopt(t, out);
}

Result Device::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, Surface** out)
{
    if (out == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetBackBuffer: no place for the surface");
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
        return Refuse(D3DERR_INVALIDCALL, "GetBackBuffer: there is one mono back buffer of one swap chain");
    }
    // The back buffer is made on first request, with no texture and level 0. It is registered in
    // resources_ without OnCreateResource and kept in backBuffer_ across calls.
    if (backBuffer_ == nullptr) {
        backBuffer_ = new Surface(this, nullptr, 0);
        resources_.insert(backBuffer_);
    }
    // Every call adds a reference that the caller must release.
    backBuffer_->AddRef();
    *out = backBuffer_;
    return S_OK;
}

Result Device::SetRenderTarget(DWORD index, Surface* surface)
{
    if (index != 0)
        return Refuse(D3DERR_INVALIDCALL, "SetRenderTarget: target %u is beyond the one target", index);
    if (surface == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "SetRenderTarget: no surface");
    if (surface->GetDevice() != this)
        return Refuse(D3DERR_INVALIDCALL, "SetRenderTarget: the surface is another device's");
    Texture* t = surface->GetTexture();
    // A surface with a texture must come from a texture made as a render target, and only its
    // level 0 qualifies. A surface without a texture is the back buffer.
    if (t != nullptr && !t->IsRenderTarget())
        return Refuse(D3DERR_INVALIDCALL, "SetRenderTarget: the texture was not made as a render target");
    if (t != nullptr && surface->Level() != 0)
        return Refuse(D3DERR_INVALIDCALL, "SetRenderTarget: only level 0 can be a target");
    // Binding the back buffer stores null, which TargetWidth, TargetHeight and GetRenderTarget
    // read as the back buffer.
    Bind(renderTarget_, t != nullptr ? surface : static_cast<Surface*>(nullptr));
    // Switching target resets the viewport to the whole new target, and both hooks are told.
    viewport_ = D3DVIEWPORT9{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    OnRenderTarget();
    OnViewport();
    return S_OK;
}

Result Device::GetRenderTarget(DWORD index, Surface** out)
{
    if (index != 0)
        return Refuse(D3DERR_INVALIDCALL, "GetRenderTarget: target %u is beyond the one target", index);
    if (out == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetRenderTarget: no place for the surface");
    // With no render target bound, the back buffer is returned with its reference added as in
    // GetBackBuffer.
    if (renderTarget_ == nullptr)
        return GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, out);
    renderTarget_->AddRef();
    *out = renderTarget_;
    return S_OK;
}

namespace {

// Stage and sampler states: one row of values per texture stage.
template <class Table>
Result ReadStageValue(const char* call, const Table& table, DWORD stage, DWORD type, DWORD* value)
{
    if (value == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "%s: no place for the value", call);
    // The stage is checked against the number of rows and the state against the length of row 0.
    // Every row has the same length, so one check covers all.
    if (stage >= table.size()) {
        return Refuse(D3DERR_INVALIDCALL, "%s: stage %u is beyond the %zu texture stages", call, stage,
                      table.size());
    }
    if (type >= table[0].size()) {
        return Refuse(D3DERR_INVALIDCALL, "%s: state %u is beyond the %zu states", call, type,
                      table[0].size());
    }
    *value = table[stage][type];
    return S_OK;
}

// Stores value; false when it was there already (the device need not hear of it).
bool StoreChanged(DWORD& slot, DWORD value)
{
    // An unchanged value returns false, which keeps the Set* calls from invoking their hook.
    if (slot == value)
        return false;
    slot = value;
    return true;
}

} // namespace

Result Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Validation runs before the store, so a refused value never reaches the table. Example:
    // D3DRS_ALPHAREF 300 is refused, while D3DRS_ALPHAREF 128 set twice calls OnRenderState once.
    const Result r = CheckRenderState(state, value);
    if (Failed(r))
        return r;
    if (StoreChanged(renderStates_[state], value))
        OnRenderState(state, value);
    return S_OK;
}

Result Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    if (value == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetRenderState: no place for the value");
    // The getter checks the range itself, since it does not pass through the validators.
    if (static_cast<DWORD>(state) >= kRenderStateCount) {
        return Refuse(D3DERR_INVALIDCALL, "GetRenderState: render state %d is beyond the %u render states",
                      state, static_cast<DWORD>(kRenderStateCount));
    }
    *value = renderStates_[state];
    return S_OK;
}

Result Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // The stage is checked before the state, so an out-of-range stage never indexes the table.
    if (stage >= static_cast<DWORD>(kMaxTextureStages))
        return RefuseStage("SetTextureStageState", stage);
    const Result r = CheckStageState(type, value);
    if (Failed(r))
        return r;
    if (StoreChanged(stageStates_[stage][type], value))
        OnTextureStageState(stage, type, value);
    return S_OK;
}

Result Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const
{
    return ReadStageValue("GetTextureStageState", stageStates_, stage, type, value);
}

Result Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= static_cast<DWORD>(kMaxTextureStages))
        return RefuseStage("SetSamplerState", sampler);
    // Anisotropy is bounded by the caps, with the limit raised to at least 1.
    const Result r = CheckSamplerState(type, value, std::max<DWORD>(1, caps_.MaxAnisotropy));
    if (Failed(r))
        return r;
    if (StoreChanged(samplerStates_[sampler][type], value))
        OnSamplerState(sampler, type, value);
    return S_OK;
}

Result Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const
{
    return ReadStageValue("GetSamplerState", samplerStates_, sampler, type, value);
}

Result Device::SetTexture(DWORD stage, BaseTexture* texture)
{
    if (stage >= static_cast<DWORD>(kMaxTextureStages))
        return RefuseStage("SetTexture", stage);
    // A texture of another device is refused, while null unbinds the stage.
    if (texture != nullptr && texture->GetDevice() != this)
        return Refuse(D3DERR_INVALIDCALL, "SetTexture: the texture is another device's");
    // Setting the same texture again succeeds without calling the hook.
    if (textures_[stage] == texture)
        return S_OK;
    Bind(textures_[stage], texture);
    OnTexture(stage);
    return S_OK;
}

BaseTexture* Device::GetTexture(DWORD stage) const
{
    // A stage out of range reads as no texture rather than as a refusal.
    return stage < static_cast<DWORD>(kMaxTextureStages) ? textures_[stage] : nullptr;
}

Result Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "SetTransform: no matrix");
    switch (state) {
    case D3DTS_WORLD:
        // The world transform is also world matrix 0, so blending sees it as its first matrix.
        world_ = worldMatrices_[0] = *matrix;
        break;
    case D3DTS_VIEW:
        view_ = *matrix;
        break;
    case D3DTS_PROJECTION:
        projection_ = *matrix;
        break;
    default:
        // Other values must be world matrices 1 to kMaxWorldMatrices - 1. D3DTS_WORLDMATRIX(n)
        // minus D3DTS_WORLD is n, the index into worldMatrices_. Texture transforms lie below
        // D3DTS_WORLD and are refused.
        if (state <= D3DTS_WORLD || state >= D3DTS_WORLDMATRIX(kMaxWorldMatrices))
            return Refuse(D3DERR_INVALIDCALL,
                          "SetTransform: transform %d is not world, view, projection or a world matrix",
                          state);
        worldMatrices_[state - D3DTS_WORLD] = *matrix;
        break;
    }
    // The hook runs on every accepted set, even when the matrix is unchanged.
    OnTransform(state);
    return S_OK;
}

Result Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const
{
    if (matrix == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetTransform: no place for the matrix");
    switch (state) {
    case D3DTS_WORLD:
        *matrix = world_;
        return S_OK;
    case D3DTS_VIEW:
        *matrix = view_;
        return S_OK;
    case D3DTS_PROJECTION:
        *matrix = projection_;
        return S_OK;
    default:
        // The same range as in SetTransform is checked, so any matrix that can be set can be read
        // back.
        if (state <= D3DTS_WORLD || state >= D3DTS_WORLDMATRIX(kMaxWorldMatrices))
            return Refuse(D3DERR_INVALIDCALL,
                          "GetTransform: transform %d is not world, view, projection or a world matrix",
                          state);
        *matrix = worldMatrices_[state - D3DTS_WORLD];
        return S_OK;
    }
}

Result Device::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "SetMaterial: no material");
    // The material is stored without checks, and the hook runs on every set.
    material_ = *material;
    OnMaterial();
    return S_OK;
}

Result Device::GetMaterial(D3DMATERIAL9* material) const
{
    if (material == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetMaterial: no place for the material");
    *material = material_;
    return S_OK;
}

Result Device::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (light == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "SetLight: no light");
    if (index >= static_cast<DWORD>(kMaxActiveLights))
        return RefuseLight("SetLight", index);
    // A light must be point, spot or directional.
    if (!InRange(light->Type, D3DLIGHT_POINT, D3DLIGHT_DIRECTIONAL)) {
        return Refuse(D3DERR_INVALIDCALL, "SetLight: type %d is not point, spot or directional", light->Type);
    }
    // Lights with a position need a range of at least 0. Directional lights are not checked.
    if (light->Type != D3DLIGHT_DIRECTIONAL && light->Range < 0.0f) {
        return Refuse(D3DERR_INVALIDCALL, "SetLight: range %g is negative",
                      static_cast<double>(light->Range));
    }
    // Example: Theta 0.5 with Phi 0.3 is refused, and Theta 0.3 with Phi 0.5 passes.
    if (light->Type == D3DLIGHT_SPOT && (light->Theta < 0.0f || light->Phi < light->Theta)) {
        return Refuse(
            D3DERR_INVALIDCALL,
            "SetLight: a spot's inner cone %g must be at least 0 and no wider than its outer cone %g",
            static_cast<double>(light->Theta), static_cast<double>(light->Phi));
    }
    // OnLight is called both for a new light and for a change of its enable flag. A light may be
    // set while it is disabled.
    lights_[index] = *light;
    OnLight(index);
    return S_OK;
}

Result Device::GetLight(DWORD index, D3DLIGHT9* light) const
{
    if (light == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetLight: no place for the light");
    if (index >= static_cast<DWORD>(kMaxActiveLights))
        return RefuseLight("GetLight", index);
    *light = lights_[index];
    return S_OK;
}

Result Device::LightEnable(DWORD index, bool enable)
{
    if (index >= static_cast<DWORD>(kMaxActiveLights))
        return RefuseLight("LightEnable", index);
    // Enabling a light that is already enabled does not call the hook.
    if (lightEnabled_[index] == enable)
        return S_OK;
    lightEnabled_[index] = enable;
    OnLight(index);
    return S_OK;
}

Result Device::GetLightEnable(DWORD index, bool* enable) const
{
    if (enable == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetLightEnable: no place for the answer");
    if (index >= static_cast<DWORD>(kMaxActiveLights))
        return RefuseLight("GetLightEnable", index);
    *enable = lightEnabled_[index];
    return S_OK;
}

Result Device::SetViewport(const D3DVIEWPORT9* vp)
{
    if (vp == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "SetViewport: no viewport");
    // An empty viewport is refused before its extent is checked.
    if (vp->Width == 0 || vp->Height == 0)
        return Refuse(D3DERR_INVALIDCALL, "SetViewport: the viewport is empty");
    // The sums are widened to 64 bits so that X plus Width cannot wrap. Example: on a 640-wide
    // target, X 600 with Width 100 reaches 700 and is refused.
    if (static_cast<uint64_t>(vp->X) + vp->Width > TargetWidth() ||
        static_cast<uint64_t>(vp->Y) + vp->Height > TargetHeight()) {
        return Refuse(D3DERR_INVALIDCALL, "SetViewport: %ux%u at %u,%u reaches beyond the %ux%u target",
                      vp->Width, vp->Height, vp->X, vp->Y, TargetWidth(), TargetHeight());
    }
    // The test is written as a negated conjunction, so NaN depth values fail too.
    if (!(vp->MinZ >= 0.0f && vp->MaxZ <= 1.0f && vp->MinZ <= vp->MaxZ)) {
        return Refuse(D3DERR_INVALIDCALL, "SetViewport: depth %g..%g is not an ascending range within 0..1",
                      static_cast<double>(vp->MinZ), static_cast<double>(vp->MaxZ));
    }
    viewport_ = *vp;
    OnViewport();
    return S_OK;
}

Result Device::GetViewport(D3DVIEWPORT9* vp) const
{
    if (vp == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "GetViewport: no place for the viewport");
    *vp = viewport_;
    return S_OK;
}

Result Device::SetFVF(DWORD fvf)
{
    // The FVF is stored unchecked. DrawableFVF checks it at draw time, and effect draws skip that
    // check.
    fvf_ = fvf;
    return S_OK;
}

Result Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes, uint32_t stride)
{
    if (stream != 0)
        return Refuse(D3DERR_INVALIDCALL, "SetStreamSource: stream %u is beyond the one stream", stream);
    if (buffer != nullptr && buffer->GetDevice() != this) {
        return Refuse(D3DERR_INVALIDCALL, "SetStreamSource: the buffer is another device's");
    }
    // An offset equal to the length is allowed and leaves no vertices. The stride is not checked
    // here; CheckStream refuses a stride of 0 at draw time.
    if (buffer != nullptr && offsetBytes > buffer->Length()) {
        return Refuse(D3DERR_INVALIDCALL, "SetStreamSource: offset %u is beyond the buffer's %u bytes",
                      offsetBytes, buffer->Length());
    }
    // Null unbinds the stream.
    Bind(stream_, buffer);
    streamOffset_ = offsetBytes;
    streamStride_ = stride;
    return S_OK;
}

Result Device::SetIndices(IndexBuffer* buffer)
{
    if (buffer != nullptr && buffer->GetDevice() != this)
        return Refuse(D3DERR_INVALIDCALL, "SetIndices: the buffer is another device's");
    Bind(indices_, buffer);
    return S_OK;
}

Result Device::Draw(DrawCall& call)
{
    // With an effect set, the declaration decides the vertex layout and the FVF is not checked.
    // Without one, the FVF must be drawable and the stride at least its size.
    if (effect_ != nullptr) {
        // Effect draws read the declaration; every element must lie inside the stride.
        if (!IsPrimitiveType(call.type))
            return Refuse(D3DERR_INVALIDCALL, "draw: primitive type %d is unknown", call.type);
        if (declaration_.empty())
            return Refuse(D3DERR_INVALIDCALL, "draw: an effect draw needs a vertex declaration");
        if (call.stride < DeclarationExtent(declaration_)) {
            return Refuse(D3DERR_INVALIDCALL, "draw: stride %u is shorter than the declaration's %u bytes",
                          call.stride, DeclarationExtent(declaration_));
        }
        call.effect = effect_;
        call.declaration = &declaration_;
    } else if (!IsPrimitiveType(call.type)) {
        return Refuse(D3DERR_INVALIDCALL, "draw: primitive type %d is unknown", call.type);
    } else if (!DrawableFVF(call.fvf)) {
        return Refuse(D3DERR_INVALIDCALL, "draw: vertex format 0x%x cannot be drawn", call.fvf);
    } else {
        // The stride of the last FVF is cached, so repeated draws with the same format skip
        // FVFStride.
        if (call.fvf != strideFvf_) {
            strideFvf_ = call.fvf;
            fvfStride_ = FVFStride(call.fvf);
        }
        if (call.stride < fvfStride_) {
            return Refuse(D3DERR_INVALIDCALL, "draw: stride %u is shorter than the vertex format's %u bytes",
                          call.stride, fvfStride_);
        }
    }
    // A zero-primitive draw passes every check but reaches no hook and counts nothing.
    if (call.primitiveCount == 0)
        return S_OK;
    const Result r = OnDraw(call);
    // primitives_ counts only draws the hook accepted.
    if (Succeeded(r))
        primitives_ += call.primitiveCount;
    return r;
}

Result Device::ValidateIndexRange(const DrawCall& call, uint32_t vertexCount) const
{
    // Every index must name a vertex that exists, or the card would read outside the buffer.
    const uint32_t maxIndex = call.indexBuffer != nullptr
                                  ? call.indexBuffer->MaxIndex(call.startIndex, call.indexOrVertexCount)
                                  : LargestIndex(static_cast<const uint8_t*>(call.indexData) +
                                                     static_cast<size_t>(call.startIndex) * call.indexSize,
                                                 call.indexSize, call.indexOrVertexCount);
    // The sum is done in 64 bits so that a large base vertex plus index cannot wrap. The
    // negative-base check follows, so a refusal names the base before the range.
    const int64_t last = static_cast<int64_t>(call.baseVertex) + maxIndex;
    if (call.baseVertex < 0)
        return Refuse(D3DERR_INVALIDCALL, "draw: base vertex %d is negative", call.baseVertex);
    if (last >= static_cast<int64_t>(vertexCount)) {
        return Refuse(D3DERR_INVALIDCALL, "draw: index %lld names a vertex beyond the %u given",
                      static_cast<long long>(last), vertexCount);
    }
    return S_OK;
}

Result Device::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (const Result r = CheckStream("DrawPrimitive", stream_, streamStride_); Failed(r))
        return r;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexOrVertexCount = VerticesForPrimitives(type, primitiveCount);
    call.fvf = fvf_;
    call.vertexBuffer = stream_;
    call.stride = streamStride_;
    call.streamOffset = streamOffset_;
    call.startVertex = startVertex;
    // Example: offset 0, start vertex 4 and three list triangles (9 vertices) at stride 32 run to
    // byte 416. A 400-byte buffer refuses that draw.
    const uint64_t end =
        streamOffset_ + (static_cast<uint64_t>(startVertex) + call.indexOrVertexCount) * streamStride_;
    if (end > stream_->Length()) {
        return Refuse(D3DERR_INVALIDCALL,
                      "DrawPrimitive: the vertices run to byte %llu, beyond the buffer's %u",
                      static_cast<unsigned long long>(end), stream_->Length());
    }
    return Draw(call);
}

Result Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t /*minIndex*/,
                                    uint32_t /*numVertices*/, uint32_t startIndex, uint32_t primitiveCount)
{
    if (const Result r = CheckStream("DrawIndexedPrimitive", stream_, streamStride_); Failed(r))
        return r;
    // The index buffer must be set and unlocked. minIndex and numVertices are not used, since the
    // range comes from the buffers themselves.
    if (indices_ == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "DrawIndexedPrimitive: no index buffer is set");
    if (indices_->IsLocked())
        return Refuse(D3DERR_INVALIDCALL, "DrawIndexedPrimitive: the index buffer is locked");
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexOrVertexCount = VerticesForPrimitives(type, primitiveCount);
    call.indexed = true;
    call.fvf = fvf_;
    call.vertexBuffer = stream_;
    call.stride = streamStride_;
    call.streamOffset = streamOffset_;
    call.baseVertex = baseVertexIndex;
    call.indexBuffer = indices_;
    call.indexSize = indices_->IndexSize();
    call.startIndex = startIndex;
    // Example: start index 6 and two list triangles use 6 indices of 2 bytes, so they run to byte
    // 24.
    const uint64_t indexEnd = (static_cast<uint64_t>(startIndex) + call.indexOrVertexCount) * call.indexSize;
    if (indexEnd > indices_->Length()) {
        return Refuse(D3DERR_INVALIDCALL,
                      "DrawIndexedPrimitive: the indices run to byte %llu, beyond the buffer's %u",
                      static_cast<unsigned long long>(indexEnd), indices_->Length());
    }
    // The vertex count is what the buffer holds from the stream offset on. A 1000-byte buffer at
    // offset 40 with stride 32 holds 30 vertices, so base 0 with largest index 29 passes and base
    // 1 is refused. SetStreamSource keeps the offset within the length.
    const uint32_t vertexCount = (stream_->Length() - streamOffset_) / streamStride_;
    const Result r = ValidateIndexRange(call, vertexCount);
    if (Failed(r))
        return r;
    return Draw(call);
}

Result Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride)
{
    if (vertices == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "DrawPrimitiveUP: no vertices");
    if (stride == 0)
        return Refuse(D3DERR_INVALIDCALL, "DrawPrimitiveUP: the stride is 0");
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexOrVertexCount = VerticesForPrimitives(type, primitiveCount);
    call.fvf = fvf_;
    call.vertexData = vertices;
    // The caller's data must hold exactly the vertices the primitives need.
    call.vertexDataBytes = call.indexOrVertexCount * stride;
    call.stride = stride;
    return Draw(call);
}

Result Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                      const void* vertices, uint32_t stride)
{
    if (indices == nullptr || vertices == nullptr)
        return Refuse(D3DERR_INVALIDCALL, "DrawIndexedPrimitiveUP: no indices or no vertices");
    if (stride == 0)
        return Refuse(D3DERR_INVALIDCALL, "DrawIndexedPrimitiveUP: the stride is 0");
    if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) {
        return Refuse(D3DERR_INVALIDCALL,
                      "DrawIndexedPrimitiveUP: format %d is not a 16- or 32-bit index format", indexFormat);
    }
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexOrVertexCount = VerticesForPrimitives(type, primitiveCount);
    call.indexed = true;
    call.fvf = fvf_;
    call.vertexData = vertices;
    // The caller's vertices run from 0 to minIndex + numVertices.
    call.vertexDataBytes = (minIndex + numVertices) * stride;
    call.stride = stride;
    call.indexData = indices;
    // The index size follows the format, 4 bytes for 32-bit indices and 2 otherwise.
    call.indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // The indices are checked against minIndex + numVertices vertices of the caller's data.
    const Result r = ValidateIndexRange(call, minIndex + numVertices);
    if (Failed(r))
        return r;
    return Draw(call);
}

Result Device::ReadPixels(const RECT& rect, void* bgra, int32_t pitch)
{
    // A row is 4 bytes per pixel, so the pitch must be at least the width times 4. Right and
    // bottom are exclusive.
    if (bgra == nullptr || rect.left < 0 || rect.top < 0 || rect.right <= rect.left ||
        rect.bottom <= rect.top || static_cast<uint32_t>(rect.right) > TargetWidth() ||
        static_cast<uint32_t>(rect.bottom) > TargetHeight() || pitch < (rect.right - rect.left) * 4) {
        return Refuse(D3DERR_INVALIDCALL,
                      "ReadPixels: the rectangle must lie inside the target and the pitch hold a row");
    }
    return OnReadPixels(rect, bgra, pitch);
}

Result Device::ReadShownPixels(std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height)
{
    // The outputs are emptied first, so a failing hook leaves no stale size or pixels.
    width = height = 0;
    bgra.clear();
    return OnReadShownPixels(bgra, width, height);
}

Result Device::WritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void* bgra,
                           int32_t pitch)
{
    // These checks are widened to 64 bits so that width times 4 and x plus width cannot wrap.
    if (bgra == nullptr || width == 0 || height == 0 || pitch < static_cast<int64_t>(width) * 4 || x < 0 ||
        y < 0 || static_cast<uint64_t>(x) + width > TargetWidth() ||
        static_cast<uint64_t>(y) + height > TargetHeight()) {
        return Refuse(D3DERR_INVALIDCALL,
                      "WritePixels: the rectangle must lie inside the target and the pitch hold a row");
    }
    return OnWritePixels(x, y, width, height, bgra, pitch);
}

namespace {

// The size of the back buffer or of a texture's level.
void SurfaceSize(const Surface& s, const D3DPRESENT_PARAMETERS& params, uint32_t& width, uint32_t& height)
{
    const Texture* t = s.GetTexture();
    // The back buffer takes its size from the presentation parameters.
    width = t != nullptr ? t->LevelWidth(s.Level()) : params.BackBufferWidth;
    height = t != nullptr ? t->LevelHeight(s.Level()) : params.BackBufferHeight;
}

// The rectangle given, or the whole surface; false when it is empty or not inside.
bool RectInside(const RECT* given, uint32_t width, uint32_t height, RECT& out)
{
    // A null rectangle means the whole surface. Right and bottom are exclusive.
    out = given != nullptr ? *given : RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return out.left >= 0 && out.top >= 0 && out.right > out.left && out.bottom > out.top &&
           static_cast<uint32_t>(out.right) <= width && static_cast<uint32_t>(out.bottom) <= height;
}

} // namespace

Result Device::StretchRect(Surface* source, const RECT* sourceRect, Surface* destination,
                           const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    // Each side must be this device's back buffer (no texture) or level 0 of a render-target
    // texture.
    const auto target = [this](const Surface* s) {
        return s != nullptr && s->GetDevice() == this &&
               (s->GetTexture() == nullptr || (s->GetTexture()->IsRenderTarget() && s->Level() == 0));
    };
    if (!target(source) || !target(destination))
        return Refuse(D3DERR_INVALIDCALL,
                      "StretchRect: both surfaces must be this device's back buffer or render targets");
    // Comparing textures also refuses a copy from the back buffer to itself, as neither side has a
    // texture.
    if (source->GetTexture() == destination->GetTexture())
        return Refuse(D3DERR_INVALIDCALL, "StretchRect: a surface cannot be copied into itself");
    // NONE and POINT both pass false to the hook, and only LINEAR passes true.
    if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR)
        return Refuse(D3DERR_INVALIDCALL, "StretchRect: filter %d is neither point nor linear", filter);
    uint32_t sw = 0, sh = 0, dw = 0, dh = 0;
    SurfaceSize(*source, params_, sw, sh);
    SurfaceSize(*destination, params_, dw, dh);
    RECT from, to;
    if (!RectInside(sourceRect, sw, sh, from) || !RectInside(destRect, dw, dh, to))
        return Refuse(D3DERR_INVALIDCALL, "StretchRect: a rectangle is empty or not inside its surface");
    // The two rectangles may differ in size.
    return OnStretchRect(source, from, destination, to, filter == D3DTEXF_LINEAR);
}

Result Device::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    Texture* from = renderTarget != nullptr ? renderTarget->GetTexture() : nullptr;
    Texture* to = destination != nullptr ? destination->GetTexture() : nullptr;
    // Both surfaces must belong to textures of this device, so the back buffer is refused.
    if (from == nullptr || to == nullptr || renderTarget->GetDevice() != this ||
        destination->GetDevice() != this)
        return Refuse(D3DERR_INVALIDCALL, "GetRenderTargetData: two textures of this device are needed");
    D3DSURFACE_DESC a, b;
    from->GetLevelDesc(0, &a);
    to->GetLevelDesc(0, &b);
    // Only level 0 of a render target may be copied, and only to level 0 of a system-memory
    // texture with equal size and format.
    if (!from->IsRenderTarget() || renderTarget->Level() != 0 || b.Pool != D3DPOOL_SYSTEMMEM ||
        destination->Level() != 0)
        return Refuse(D3DERR_INVALIDCALL,
                      "GetRenderTargetData: from a render target's level 0 to a system-memory texture's");
    if (a.Width != b.Width || a.Height != b.Height || a.Format != b.Format)
        return Refuse(D3DERR_INVALIDCALL, "GetRenderTargetData: sizes or formats differ (%ux%u, %ux%u)",
                      a.Width, a.Height, b.Width, b.Height);
    return OnGetRenderTargetData(from, to);
}

} // namespace gfx

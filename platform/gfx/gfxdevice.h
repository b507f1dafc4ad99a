// The graphics device, shaped like the device API the engine was written against.
//
// Device holds everything that does not depend on the graphics API: the render, texture-stage
// and sampler states with their defaults, transforms, material, lights, viewport, bound
// resources, resource creation and the validation of every call. A call with a bad argument or
// an unsupported state value returns a failure code and changes nothing; a draw that cannot be
// done draws nothing. Implementations (the OpenGL device, the recording test double) derive from
// it and turn accepted calls into work through the protected hooks.
//
// Lifecycle: an adapter object creates the device on a window; Reset keeps the device and its
// resources and restores the default states; destroying the device leaves surviving resources
// usable only as system-memory copies. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include <string>
#include <vector>

#include "platform/gfx/gfxeffect.h"
#include "platform/gfx/gfxresources.h"
#include "platform/gfx/gfxresult.h"
#include "platform/gfx/gfxtypes.h"

namespace gfx {

// One draw as the implementation receives it, already validated.
struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t primitiveCount = 0;
    uint32_t indexOrVertexCount = 0; // vertices read (non-indexed) or indices read (indexed)
    bool indexed = false;
    DWORD fvf = 0;
    // Vertices: a buffer, or caller memory for the "UP" draws.
    VertexBuffer* vertexBuffer = nullptr;
    const void* vertexData = nullptr;
    uint32_t vertexDataBytes = 0;
    uint32_t stride = 0;
    uint32_t streamOffset = 0; // bytes
    int32_t baseVertex = 0;
    uint32_t startVertex = 0; // non-indexed
    // Indices.
    IndexBuffer* indexBuffer = nullptr;
    const void* indexData = nullptr;
    uint32_t indexSize = 2;
    uint32_t startIndex = 0;
    // An effect draw: its program reads the vertices through the declaration (fvf unused).
    Effect* effect = nullptr;
    const std::vector<D3DVERTEXELEMENT9>* declaration = nullptr;
};

class StateBlock;

uint32_t VerticesForPrimitives(D3DPRIMITIVETYPE type, uint32_t primitiveCount);

// The part of a device's state that a state block saves and puts back.
struct DeviceState {
    std::array<DWORD, kRenderStateCount> renderStates_{};
    std::array<std::array<DWORD, kTextureStageStateCount>, kMaxTextureStages> stageStates_{};
    std::array<std::array<DWORD, kSamplerStateCount>, kMaxTextureStages> samplerStates_{};
    std::array<BaseTexture*, kMaxTextureStages> textures_{};
    D3DMATRIX world_, view_, projection_;
    // The blend palette: entry 0 is the world matrix again, entries 1.. the further world matrices.
    std::array<D3DMATRIX, kMaxWorldMatrices> worldMatrices_;
    D3DMATERIAL9 material_;
    std::array<D3DLIGHT9, kMaxActiveLights> lights_{};
    std::array<bool, kMaxActiveLights> lightEnabled_{};
    D3DVIEWPORT9 viewport_;
    DWORD fvf_ = 0;
    // The vertex size the last drawn format needs, kept for the next draw's stride check.
    DWORD strideFvf_ = ~DWORD(0);
    uint32_t fvfStride_ = 0;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0;
    uint32_t streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
};

class Device : protected DeviceState {
public:
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Capabilities and the back buffer.
    const D3DCAPS9& GetDeviceCaps() const { return caps_; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return params_; }
    uint32_t BackBufferWidth() const { return params_.BackBufferWidth; }
    uint32_t BackBufferHeight() const { return params_.BackBufferHeight; }
    // Keeps resources; restores default states; adopts the new back-buffer size.
    Result Reset(const D3DPRESENT_PARAMETERS& params);
    // Whether presents wait for the display from now on (D3DPRESENT_INTERVAL_IMMEDIATE: no),
    // without a reset: resources and states stay.
    Result SetPresentationInterval(DWORD interval);

    Result BeginScene();
    Result EndScene();
    Result Present();
    // Clears the current viewport (count 0, rects null) of the current target.
    Result Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);

    // Resources. The created object carries one reference for the caller.
    Result CreateVertexBuffer(uint32_t length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** out);
    Result CreateIndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** out);
    // levels 0 = the full chain down to 1 x 1.
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool, Texture** out);
    Result CreateCubeTexture(uint32_t edge, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             CubeTexture** out);
    Result GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, Surface** out);

    // Render targets: the back buffer's surface or level 0 of a render-target texture, which
    // brings its own depth-stencil buffer. Setting a target resets the viewport to all of it.
    Result SetRenderTarget(DWORD index, Surface* surface);
    Result GetRenderTarget(DWORD index, Surface** out);

    // State.
    Result SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    Result GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    Result SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    Result GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    Result SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    Result GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    Result SetTexture(DWORD stage, BaseTexture* texture);
    BaseTexture* GetTexture(DWORD stage) const;
    Result SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    Result GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    Result SetMaterial(const D3DMATERIAL9* material);
    Result GetMaterial(D3DMATERIAL9* material) const;
    Result SetLight(DWORD index, const D3DLIGHT9* light);
    Result GetLight(DWORD index, D3DLIGHT9* light) const;
    Result LightEnable(DWORD index, bool enable);
    Result GetLightEnable(DWORD index, bool* enable) const;
    Result SetViewport(const D3DVIEWPORT9* viewport);
    Result GetViewport(D3DVIEWPORT9* viewport) const;

    // Vertex input and draws.
    Result SetFVF(DWORD fvf);
    DWORD GetFVF() const { return fvf_; }
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offsetBytes, uint32_t stride);
    Result SetIndices(IndexBuffer* buffer);
    Result DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount);
    Result DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount);
    Result DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                           uint32_t stride);
    Result DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t numVertices,
                                  uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                  const void* vertices, uint32_t stride);

    // A copy of the whole state, captured now (gfxstateblock.h). Only D3DSBT_ALL.
    Result CreateStateBlock(D3DSTATEBLOCKTYPE type, StateBlock** out);

    // Effects (gfxeffect.h). CreateEffect compiles the "Default" technique of effect file text;
    // on failure log says why. The declaration (ending with D3DDECL_END, null = none) is how
    // effect draws read their vertices.
    Result CreateEffect(const std::string& text, Effect** out, std::string* log);
    Result SetVertexDeclaration(const D3DVERTEXELEMENT9* elements);
    Effect* GetCurrentEffect() const { return effect_; }

    // Primitives drawn since the counter was last reset.
    uint64_t PrimitiveCount() const { return primitives_; }
    void ResetPrimitiveCount() { primitives_ = 0; }

    // Pixels of the current render target, top row first, 4 bytes B, G, R, A per pixel.
    Result ReadPixels(const RECT& rect, void* bgra, int32_t pitch);
    // The pixels the window's drawable holds, top row first, 4 bytes B, G, R, A per pixel: after
    // a present, the picture as the window shows it, where the drawable keeps it over the present
    // (the headless driver's does; elsewhere it may be gone).
    Result ReadShownPixels(std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height);
    // An image (top row first, BGRA) written to the current target with its top-left at (x, y).
    Result WritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void* bgra,
                       int32_t pitch);
    // A rectangle of one surface copied into a rectangle of another, scaled by the filter
    // (D3DTEXF_NONE or D3DTEXF_POINT: the nearest pixel; D3DTEXF_LINEAR: blended). Either surface
    // is the back buffer or a render-target texture's level 0, the two are different, and a null
    // rectangle is the whole surface. The picture keeps its top on top.
    Result StretchRect(Surface* source, const RECT* sourceRect, Surface* destination, const RECT* destRect,
                       D3DTEXTUREFILTERTYPE filter);
    // Starts copying a render-target texture (level 0) into level 0 of a system-memory texture
    // of the same size and format; the copy is finished when that texture is next locked. Locked
    // a frame later, it does not wait for the frame's drawing.
    Result GetRenderTargetData(Surface* renderTarget, Surface* destination);

    // Current target size.
    uint32_t TargetWidth() const;
    uint32_t TargetHeight() const;

    // Called by resources.
    void RegisterResource(Resource* resource) { resources_.insert(resource); }
    void ResourceDestroyed(Resource* resource);
    virtual void SyncTextureForRead(BaseTexture*) {}

protected:
    friend class StateBlock;
    Device(const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps);
    // Implementations call this from their destructor, before their own objects go.
    void DetachResources();
    void RestoreDefaultStates();

    // Hooks: called after validation; the base has already stored the new state.
    virtual void OnRenderState(D3DRENDERSTATETYPE, DWORD) {}
    virtual void OnTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) {}
    virtual void OnSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) {}
    virtual void OnTexture(DWORD) {}
    virtual void OnTransform(D3DTRANSFORMSTATETYPE) {}
    virtual void OnMaterial() {}
    virtual void OnLight(DWORD) {}
    virtual void OnViewport() {}
    virtual void OnRenderTarget() {}
    virtual void OnStatesRestored() {}
    virtual Result OnReset() { return S_OK; }
    virtual Result OnPresentationInterval() { return S_OK; }
    virtual Result OnCreateResource(Resource*) { return S_OK; }
    virtual void OnDestroyResource(Resource*) {}
    virtual Result OnCreateEffect(Effect&, std::string*) { return S_OK; }
    virtual void OnDestroyEffect(Effect&) {}
    virtual Result OnPresent() = 0;
    virtual Result OnClear(const RECT& rect, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) = 0;
    virtual Result OnDraw(const DrawCall& call) = 0;
    virtual Result OnReadPixels(const RECT& rect, void* bgra, int32_t pitch) = 0;
    virtual Result OnReadShownPixels(std::vector<uint8_t>&, uint32_t&, uint32_t&)
    {
        return D3DERR_NOTAVAILABLE;
    }
    virtual Result OnWritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void* bgra,
                                 int32_t pitch) = 0;
    // Rectangles inside their surfaces, not empty.
    virtual Result OnStretchRect(Surface*, const RECT&, Surface*, const RECT&, bool /*linear*/)
    {
        return D3DERR_NOTAVAILABLE;
    }
    // Level 0 of both; sizes and formats alike.
    virtual Result OnGetRenderTargetData(Texture*, Texture*) { return D3DERR_NOTAVAILABLE; }

    // State for implementations.
    D3DPRESENT_PARAMETERS params_;
    D3DCAPS9 caps_;
    Surface* renderTarget_ = nullptr; // null = the back buffer
    Surface* backBuffer_ = nullptr;
    bool inScene_ = false;
    Effect* effect_ = nullptr;  // begun and not yet ended
    std::set<Effect*> effects_; // alive; forgotten when the device goes
    std::vector<D3DVERTEXELEMENT9> declaration_;

private:
    friend class Effect;
    template <class T> void Bind(T*& slot, T* value);
    // Lets the implementation create its objects for a new resource and hands it out.
    template <class T> Result Adopt(T* resource, T** out);
    Result Draw(DrawCall& call);
    Result ValidateIndexRange(const DrawCall& call, uint32_t vertexCount) const;

    std::set<Resource*> resources_;
    uint64_t primitives_ = 0;
};

D3DMATRIX IdentityMatrix();

} // namespace gfx

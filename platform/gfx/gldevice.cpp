#include "platform/gfx/gldevice.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gfxformat.h"
#include "platform/gfx/gfxpresentfit.h"
#include "platform/gfx/gfxvertexformat.h"
#include "platform/gfx/glshadergen.h"

namespace gfx {
namespace {

void ReportFailure(Result r, const char* text)
{
    ReportDeviceFailure(r, text);
}

// GL errors are looked for in debug builds only: glGetError stalls the pipeline.
void CheckGL([[maybe_unused]] const char* where)
{
#ifndef NDEBUG
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        std::string text = std::string("GL error 0x") + std::to_string(e) + " in " + where;
        ReportFailure(D3DERR_DRIVERINTERNALERROR, text.c_str());
    }
#endif
}

GLenum CompareFunc(DWORD f)
{
    static const GLenum map[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? map[f] : GL_ALWAYS;
}

GLenum StencilOp(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum BlendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum BlendOp(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t)
{
    switch (t) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

GLenum AddressMode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum CompressedFormat(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_DXT1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

D3DCOLORVALUE ColourOf(D3DCOLOR c)
{
    return D3DCOLORVALUE{((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                         ((c >> 24) & 0xFF) / 255.0f};
}

// Red, green or blue (0, 1, 2) of a colour.
float Channel(const D3DCOLORVALUE& v, int c)
{
    return c == 0 ? v.r : (c == 1 ? v.g : v.b);
}

// Each row of the product is a sum of b's rows: four multiply-adds of whole rows, which the
// compiler keeps in vector registers.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        float row[4] = {};
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const float f = a.m[i][k];
            for (int j = 0; j < 4; ++j)
                row[j] += f * b.m[k][j];
        }
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = row[j];
    }
    return r;
}

// Rows of a matrix's upper 3x3 in vector registers, the fourth lane 0.
using Row = float __attribute__((vector_size(16)));

struct Rows3 {
    Row r[3];
};

Row LinearRow(const float* row)
{
    Row v;
    std::memcpy(&v, row, sizeof v);
    v[3] = 0.0f;
    return v;
}

Rows3 LinearRows(const D3DMATRIX& m)
{
    return {{LinearRow(m.m[0]), LinearRow(m.m[1]), LinearRow(m.m[2])}};
}

// The upper 3x3 of a * b: each row a sum of b's rows.
Rows3 LinearProduct(const D3DMATRIX& a, const Rows3& b)
{
    Rows3 out;
    for (int i = 0; i < 3; ++i)
        out.r[i] = a.m[i][0] * b.r[0] + a.m[i][1] * b.r[1] + a.m[i][2] * b.r[2];
    return out;
}

Row Cross(Row a, Row b)
{
    return __builtin_shufflevector(a, a, 1, 2, 0, 3) * __builtin_shufflevector(b, b, 2, 0, 1, 3) -
           __builtin_shufflevector(a, a, 2, 0, 1, 3) * __builtin_shufflevector(b, b, 1, 2, 0, 3);
}

// Upper 3x3 of the inverse transpose, three rows of four floats (normals are row vectors times
// it): the cofactors over the determinant, each row of cofactors the cross product of the other
// two rows.
void NormalMatrix(const Rows3& m, float out[3][4])
{
    const Row c0 = Cross(m.r[1], m.r[2]), c1 = Cross(m.r[2], m.r[0]), c2 = Cross(m.r[0], m.r[1]);
    const Row d = m.r[0] * c0;
    float det = d[0] + d[1] + d[2];
    if (std::fabs(det) < 1e-20f)
        det = 1.0f;
    const float inv = 1.0f / det;
    // Stored by rows, like every matrix handed to GL unchanged.
    const Row rows[3] = {c0 * inv, c1 * inv, c2 * inv};
    std::memcpy(out, rows, sizeof rows);
}

D3DVECTOR TransformPoint(const D3DVECTOR& p, const D3DMATRIX& m)
{
    return D3DVECTOR{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                     p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                     p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

D3DVECTOR TransformDirection(const D3DVECTOR& p, const D3DMATRIX& m)
{
    D3DVECTOR v{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0],
                p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1],
                p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2]};
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    return v;
}

// World matrices a blending program holds: all 256 where the vertex stage takes that many
// uniforms beside the program's others, else as many as fit (60 in the least a GL 3.3 context
// offers).
constexpr GLint kOtherVertexUniforms = 64; // components: matrices, flip, viewport
constexpr int kGuaranteedPalette = (1024 - kOtherVertexUniforms) / 16;

int PaletteSize()
{
    GLint components = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &components);
    return std::clamp((components - kOtherVertexUniforms) / 16, kGuaranteedPalette, kMaxWorldMatrices);
}

// Attribute slots an effect program may use (its declaration picks among them).
constexpr GLuint kEffectAttributes = 16;

struct Program {
    GLuint id = 0;
    // The matrix array and how many of its rows the program reads (kTransformRows at most).
    GLint transforms = -1, transformRows = 0;
    GLint yFlip = -1, viewport = -1;
    GLint tfactor = -1, alphaRef = -1;
    bool lit = false;     // the program computes lighting (from the lighting block)
    bool blended = false; // the program blends world matrices from its palette
    GLint palette = -1;
    uint64_t seenPalette = 0;
    uint64_t seenTransforms = 0, seenMisc = 0;
};

class GLDevice final : public Device {
public:
    GLDevice(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& params,
             const D3DCAPS9& caps)
        : Device(params, caps), window_(window), context_(context)
    {
    }
    ~GLDevice() override;

    Result Init();
    void SyncTextureForRead(BaseTexture* texture) override;

protected:
    void OnRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    void OnTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { keyDirty_ = true; }
    void OnSamplerState(DWORD stage, D3DSAMPLERSTATETYPE, DWORD) override { samplerDirty_ |= 1u << stage; }
    void OnTexture(DWORD stage) override;
    void OnTransform(D3DTRANSFORMSTATETYPE state) override;
    void OnMaterial() override
    {
        ++lightingGen_;
        if ((material_.Power > 0.0f) != keyPower_)
            keyDirty_ = true; // a power of 0 drops the specular term
    }
    void OnLight(DWORD) override
    {
        ++lightingGen_;
        keyDirty_ = true;
    }
    void OnViewport() override
    {
        viewportDirty_ = true;
        ++miscGen_;
    }
    void OnRenderTarget() override;
    void OnStatesRestored() override;
    Result OnReset() override;
    Result OnPresentationInterval() override;
    Result OnCreateResource(Resource* r) override;
    void OnDestroyResource(Resource* r) override;
    Result OnPresent() override;
    Result OnClear(const RECT& rect, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    Result OnDraw(const DrawCall& call) override;
    Result OnCreateEffect(Effect& effect, std::string* log) override;
    void OnDestroyEffect(Effect& effect) override;
    Result OnReadPixels(const RECT& rect, void* bgra, int32_t pitch) override;
    Result OnReadShownPixels(std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height) override;
    Result OnWritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void* bgra,
                         int32_t pitch) override;
    Result OnStretchRect(Surface* source, const RECT& from, Surface* destination, const RECT& to,
                         bool linear) override;
    Result OnGetRenderTargetData(Texture* renderTarget, Texture* destination) override;

private:
    bool Flipped() const { return renderTarget_ != nullptr; }
    // The framebuffer the back buffer lives in: the window's drawable (0), or our own when the
    // drawable is another size than the back buffer.
    GLuint BackBufferFramebuffer() const { return backFbo_; }
    GLuint TargetFramebuffer() const
    {
        return renderTarget_ != nullptr ? renderTarget_->GetTexture()->backend.framebuffer
                                        : BackBufferFramebuffer();
    }
    bool NeedsOwnBackBuffer() const;
    void SizeOwnBackBuffer(int width, int height);
    void DropOwnBackBuffer();
    void TakeOverBackBuffer();
    void ShowOwnBackBuffer();
    void ClearNewFramebuffer();
    void ApplyAllRenderStates();
    void ApplyFixedGLState();
    void AdoptBackBufferSize();
    void ApplyCull();
    void ApplyStencil();
    void ApplyViewport();
    void ApplySampler(uint32_t stage);
    void UploadBuffer(Buffer* b, GLenum target);
    void UploadTexture(BaseTexture* t);
    Program* CurrentProgram();
    Program* BuildProgram(const ShaderKey& key);
    void UploadUniforms(Program& p);
    void BlendKey(ShaderKey& k) const;
    void UploadPalette(Program& p);
    void SetupAttributes(DWORD fvf, uint32_t stride, uintptr_t base);
    void BlendAttributes(DWORD fvf, GLsizei stride, uintptr_t base, uintptr_t& offset);
    bool UseEffect(const Effect& effect);
    void SetupDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements, uint32_t stride, uintptr_t base);
    // GL bindings through the caches below: a call that would not change the binding is not sent.
    void UseProgram(GLuint id);
    void ActiveUnit(GLuint unit);
    void BindStageTexture(uint32_t stage, const BaseTexture* t);
    void BindBuffer(GLenum target, GLuint id);
    void ForgetBindings();

    SDL_Window* window_;
    SDL_GLContext context_;
    bool clipControl_ = false;
    bool s3tc_ = false;
    bool anisotropy_ = false;
    GLuint vao_ = 0;
    // Vertices and indices handed over with the draw go one after another into a stream buffer;
    // a full one gets new storage (the draws still reading the old keep it).
    struct StreamBuffer {
        GLuint id = 0;
        GLsizeiptr capacity = 0, used = 0;
    };
    StreamBuffer vertexStream_, indexStream_;
    GLintptr Stream(StreamBuffer& sb, GLenum target, const void* data, GLsizeiptr bytes, uint32_t alignment);
    GLuint lightingUbo_ = 0;
    // World matrices the blending programs hold, the generation of their values and how many
    // from the first have been set (what a program is sent).
    int paletteSize_ = 0;
    uint64_t paletteGen_ = 1;
    uint32_t paletteUsed_ = 1;
    uint64_t uploadedLighting_ = 0; // lightingGen_ of the block's contents
    bool lightingUboMade_ = false;
    GLuint samplers_[kShaderStages] = {};
    GLuint blitTexture_ = 0, blitFbo_ = 0;
    // Our own back buffer (colour and depth-stencil) while the window's drawable is not the back
    // buffer's size; all zero otherwise.
    GLuint backFbo_ = 0, backColour_ = 0, backDepth_ = 0;
    std::unordered_map<ShaderKey, Program, ShaderKeyHash> programs_;
    Program* program_ = nullptr;
    DWORD programFvf_ = 0; // the vertex format program_ was chosen for
    bool keyDirty_ = true;
    bool keyPower_ = false; // the material's power was above 0 when the key was made
    bool viewportDirty_ = true;
    uint32_t samplerDirty_ = 0xF;
    uint64_t transformGen_ = 1, lightingGen_ = 1, miscGen_ = 1;
    // View times projection as the programs take it (flip and depth range folded in), made
    // again when the view, the projection or the target changes.
    const D3DMATRIX& ClipViewProjection();
    D3DMATRIX clipViewProj_;
    bool clipViewProjStale_ = true;
    // What GL has bound now, as far as the device knows (0 = nothing, or not known).
    GLuint usedProgram_ = 0;
    GLuint activeUnit_ = ~0u;
    GLuint unitTexture_[kShaderStages] = {};
    bool stageSamplersBound_ = false;
    GLuint arrayBuffer_ = 0, elementBuffer_ = 0;
    uint8_t stageKind_[kShaderStages] = {}; // texture kind per stage as the program key has it
    // Last attribute set-up, to skip repeating it.
    GLuint boundVbo_ = 0;
    DWORD boundFvf_ = 0;
    uint32_t boundStride_ = 0;
    uintptr_t boundBase_ = ~uintptr_t(0);
};

GLDevice::~GLDevice()
{
    DetachResources();
    SDL_GL_MakeCurrent(window_, context_);
    for (auto& [key, p] : programs_)
        glDeleteProgram(p.id);
    glDeleteSamplers(kShaderStages, samplers_);
    glDeleteBuffers(1, &vertexStream_.id);
    glDeleteBuffers(1, &indexStream_.id);
    glDeleteBuffers(1, &lightingUbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &blitTexture_);
    glDeleteFramebuffers(1, &blitFbo_);
    glDeleteFramebuffers(1, &backFbo_);
    glDeleteRenderbuffers(1, &backColour_);
    glDeleteRenderbuffers(1, &backDepth_);
    SDL_GL_DeleteContext(context_);
}

Result GLDevice::Init()
{
    clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    s3tc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexStream_.id);
    glGenBuffers(1, &indexStream_.id);
    glGenBuffers(1, &lightingUbo_);
    paletteSize_ = PaletteSize();
    glGenSamplers(kShaderStages, samplers_);
    glGenTextures(1, &blitTexture_);
    glGenFramebuffers(1, &blitFbo_);
    ApplyFixedGLState();
    AdoptBackBufferSize();
    OnPresentationInterval();
    RestoreDefaultStates();
    CheckGL("device creation");
    return S_OK;
}

void GLDevice::OnStatesRestored()
{
    if (vao_ == 0)
        return; // before Init
    viewport_ = D3DVIEWPORT9{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    ApplyAllRenderStates();
    keyDirty_ = true;
    for (uint32_t i = 0; i < kShaderStages; ++i) {
        const BaseTexture* t = textures_[i];
        stageKind_[i] = t == nullptr ? 0 : (t->FaceCount() == 6 ? 2 : 1);
    }
    viewportDirty_ = true;
    samplerDirty_ = 0xF;
    clipViewProjStale_ = true;
    ++transformGen_;
    ++lightingGen_;
    ++miscGen_;
    ++paletteGen_;
    paletteUsed_ = 1;
}

namespace {

// The size of the surface GL draws into for the window. The headless driver's surface is made
// once with the window and keeps that size however the window is resized later; elsewhere the
// drawable follows the window.
void DrawableSize(SDL_Window* window, int& width, int& height)
{
    SDL_GL_GetDrawableSize(window, &width, &height);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") != 0)
        return;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
        eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
        width = w;
        height = h;
    }
}

} // namespace

// The back buffer is the window's drawable: a windowed device asking for another size resizes
// the window, and the parameters then tell the size that was obtained. A full-screen device keeps
// the size it asked for, whatever size the display gave the window, and so does a windowed one
// whose parameters say so (D3DPRESENTFLAG_KEEPBACKBUFFERSIZE). Where the drawable is another
// size, the device draws into a framebuffer of its own and shows it scaled at present.
void GLDevice::AdoptBackBufferSize()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    const bool asked = params_.BackBufferWidth != 0 && params_.BackBufferHeight != 0;
    const bool followsWindow = params_.Windowed && (params_.Flags & D3DPRESENTFLAG_KEEPBACKBUFFERSIZE) == 0;
    if (asked && followsWindow &&
        (static_cast<uint32_t>(w) != params_.BackBufferWidth ||
         static_cast<uint32_t>(h) != params_.BackBufferHeight)) {
        SDL_SetWindowSize(window_, static_cast<int>(params_.BackBufferWidth),
                          static_cast<int>(params_.BackBufferHeight));
        SDL_GL_GetDrawableSize(window_, &w, &h);
    }
    if (!asked || followsWindow) {
        params_.BackBufferWidth = static_cast<uint32_t>(w);
        params_.BackBufferHeight = static_cast<uint32_t>(h);
    }
    if (NeedsOwnBackBuffer()) {
        SizeOwnBackBuffer(static_cast<int>(params_.BackBufferWidth),
                          static_cast<int>(params_.BackBufferHeight));
    } else {
        DropOwnBackBuffer();
    }
}

// A drawable of another size than the back buffer cannot be drawn on as the back buffer. The
// headless driver's surface is made once with the window and keeps that size however the window
// is resized later: one at least as large holds the back buffer in its lower-left part, as it
// always has; only one too small for it is replaced.
bool GLDevice::NeedsOwnBackBuffer() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    int surfaceWidth = 0, surfaceHeight = 0;
    DrawableSize(window_, surfaceWidth, surfaceHeight);
    const auto bw = static_cast<int>(params_.BackBufferWidth),
               bh = static_cast<int>(params_.BackBufferHeight);
    return w != bw || h != bh || bw > surfaceWidth || bh > surfaceHeight;
}

void GLDevice::DropOwnBackBuffer()
{
    if (backFbo_ == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &backFbo_);
    glDeleteRenderbuffers(1, &backColour_);
    glDeleteRenderbuffers(1, &backDepth_);
    backFbo_ = backColour_ = backDepth_ = 0;
}

void GLDevice::SizeOwnBackBuffer(int width, int height)
{
    if (backFbo_ == 0) {
        glGenFramebuffers(1, &backFbo_);
        glGenRenderbuffers(1, &backColour_);
        glGenRenderbuffers(1, &backDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, backColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, std::max(1, width), std::max(1, height));
    glBindRenderbuffer(GL_RENDERBUFFER, backDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, std::max(1, width), std::max(1, height));
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Back to the drawable: a picture in a corner is better than none.
        ReportFailure(E_FAIL, "the back buffer's own framebuffer is incomplete");
        DropOwnBackBuffer();
        return;
    }
    // A new back buffer starts as a new drawable does.
    ClearNewFramebuffer();
}

// The frame just drawn on the drawable moves into a new framebuffer of our own, which is the
// back buffer from now on.
void GLDevice::TakeOverBackBuffer()
{
    const auto w = static_cast<GLint>(params_.BackBufferWidth),
               h = static_cast<GLint>(params_.BackBufferHeight);
    SizeOwnBackBuffer(w, h);
    if (backFbo_ == 0)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backFbo_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Our own back buffer onto the drawable: scaled to fit, centred, black bars beside it.
void GLDevice::ShowOwnBackBuffer()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    const auto bw = static_cast<int>(params_.BackBufferWidth),
               bh = static_cast<int>(params_.BackBufferHeight);
    const ShownRect shown = FitBackBuffer(bw, bh, w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (shown.width != w || shown.height != h) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // GL counts the drawable's rows from the bottom.
    const GLint y = h - shown.y - shown.height;
    const bool scaled = shown.width != bw || shown.height != bh;
    glBlitFramebuffer(0, 0, bw, bh, shown.x, y, shown.x + shown.width, y + shown.height, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    OnRenderState(D3DRS_COLORWRITEENABLE, renderStates_[D3DRS_COLORWRITEENABLE]);
}

// A framebuffer just made starts black with the far depth and a zero stencil; the write masks
// go back to the device's states.
void GLDevice::ClearNewFramebuffer()
{
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    OnRenderState(D3DRS_COLORWRITEENABLE, renderStates_[D3DRS_COLORWRITEENABLE]);
    OnRenderState(D3DRS_ZWRITEENABLE, renderStates_[D3DRS_ZWRITEENABLE]);
    glStencilMask(renderStates_[D3DRS_STENCILWRITEMASK]);
}

// GL state that never changes while the device runs; a reset sets it again, in case other code
// shared the context.
void GLDevice::ApplyFixedGLState()
{
    if (clipControl_)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glBindVertexArray(vao_);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes the first vertex
    glFrontFace(GL_CW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_SCISSOR_TEST);
    program_ = nullptr;
    boundVbo_ = 0;
    boundFvf_ = 0;
    boundStride_ = 0;
    boundBase_ = ~uintptr_t(0);
    for (auto& [key, p] : programs_)
        p.seenTransforms = p.seenMisc = p.seenPalette = 0;
    uploadedLighting_ = 0;
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, lightingUbo_);
    ForgetBindings();
}

// After other code may have used the context: bind everything again on the next draw.
void GLDevice::ForgetBindings()
{
    usedProgram_ = 0;
    glUseProgram(0);
    activeUnit_ = ~0u;
    for (GLuint& t : unitTexture_)
        t = 0;
    stageSamplersBound_ = false;
    arrayBuffer_ = elementBuffer_ = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLDevice::UseProgram(GLuint id)
{
    if (usedProgram_ == id)
        return;
    usedProgram_ = id;
    glUseProgram(id);
}

void GLDevice::ActiveUnit(GLuint unit)
{
    if (activeUnit_ == unit)
        return;
    activeUnit_ = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void GLDevice::BindStageTexture(uint32_t stage, const BaseTexture* t)
{
    if (unitTexture_[stage] == t->backend.object)
        return;
    unitTexture_[stage] = t->backend.object;
    ActiveUnit(stage);
    // A unit holds a 2D and a cube binding side by side; the program samples the kind it has.
    glBindTexture(t->FaceCount() == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, t->backend.object);
}

void GLDevice::BindBuffer(GLenum target, GLuint id)
{
    GLuint& bound = target == GL_ARRAY_BUFFER ? arrayBuffer_ : elementBuffer_;
    if (bound == id)
        return;
    bound = id;
    glBindBuffer(target, id);
}

void GLDevice::OnTexture(DWORD stage)
{
    const BaseTexture* t = textures_[stage];
    const uint8_t kind = t == nullptr ? 0 : (t->FaceCount() == 6 ? 2 : 1);
    if (stage < static_cast<DWORD>(kShaderStages) && stageKind_[stage] == kind)
        return; // same program
    if (stage < static_cast<DWORD>(kShaderStages))
        stageKind_[stage] = kind;
    keyDirty_ = true;
}

void GLDevice::OnTransform(D3DTRANSFORMSTATETYPE state)
{
    ++transformGen_;
    if (state == D3DTS_VIEW || state == D3DTS_PROJECTION)
        clipViewProjStale_ = true;
    if (state >= D3DTS_WORLD && state < D3DTS_WORLDMATRIX(kMaxWorldMatrices)) {
        ++paletteGen_;
        paletteUsed_ = std::max<uint32_t>(paletteUsed_, state - D3DTS_WORLD + 1);
    }
    // Lights are handed to the programs in view space.
    if (state == D3DTS_VIEW)
        ++lightingGen_;
}

Result GLDevice::OnReset()
{
    ApplyFixedGLState();
    AdoptBackBufferSize();
    glBindFramebuffer(GL_FRAMEBUFFER, BackBufferFramebuffer());
    OnPresentationInterval();
    return S_OK;
}

Result GLDevice::OnPresentationInterval()
{
    // A driver without swap control presents at once; the main loop paces the frames then.
    SDL_GL_SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    return S_OK;
}

void GLDevice::ApplyAllRenderStates()
{
    static const D3DRENDERSTATETYPE all[] = {
        D3DRS_ZENABLE,           D3DRS_FILLMODE, D3DRS_ZWRITEENABLE,  D3DRS_CULLMODE,         D3DRS_ZFUNC,
        D3DRS_ALPHABLENDENABLE,  D3DRS_SRCBLEND, D3DRS_STENCILENABLE, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP,
        D3DRS_SCISSORTESTENABLE,
    };
    for (D3DRENDERSTATETYPE s : all)
        OnRenderState(s, renderStates_[s]);
}

void GLDevice::ApplyCull()
{
    const DWORD mode = renderStates_[D3DRS_CULLMODE];
    if (mode == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Front faces are clockwise; a flipped target mirrors the winding.
    const bool cullCounterClockwise = (mode == D3DCULL_CCW) != Flipped();
    glEnable(GL_CULL_FACE);
    glCullFace(cullCounterClockwise ? GL_BACK : GL_FRONT);
}

void GLDevice::ApplyStencil()
{
    glStencilFunc(CompareFunc(renderStates_[D3DRS_STENCILFUNC]),
                  static_cast<GLint>(renderStates_[D3DRS_STENCILREF]), renderStates_[D3DRS_STENCILMASK]);
    glStencilOp(StencilOp(renderStates_[D3DRS_STENCILFAIL]), StencilOp(renderStates_[D3DRS_STENCILZFAIL]),
                StencilOp(renderStates_[D3DRS_STENCILPASS]));
    glStencilMask(renderStates_[D3DRS_STENCILWRITEMASK]);
}

void GLDevice::OnRenderState(D3DRENDERSTATETYPE state, DWORD v)
{
    switch (state) {
    case D3DRS_ZENABLE:
        v ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        break;
    case D3DRS_ZWRITEENABLE:
        glDepthMask(v ? GL_TRUE : GL_FALSE);
        break;
    case D3DRS_ZFUNC:
        glDepthFunc(CompareFunc(v));
        break;
    case D3DRS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK, v == D3DFILL_POINT       ? GL_POINT
                                         : v == D3DFILL_WIREFRAME ? GL_LINE
                                                                  : GL_FILL);
        break;
    case D3DRS_CULLMODE:
        ApplyCull();
        break;
    case D3DRS_ALPHABLENDENABLE:
        v ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: {
        const DWORD s = renderStates_[D3DRS_SRCBLEND];
        GLenum src = BlendFactor(s);
        GLenum dst = BlendFactor(renderStates_[D3DRS_DESTBLEND]);
        if (s == D3DBLEND_BOTHSRCALPHA) {
            src = GL_SRC_ALPHA;
            dst = GL_ONE_MINUS_SRC_ALPHA;
        }
        if (s == D3DBLEND_BOTHINVSRCALPHA) {
            src = GL_ONE_MINUS_SRC_ALPHA;
            dst = GL_SRC_ALPHA;
        }
        glBlendFunc(src, dst);
        break;
    }
    case D3DRS_BLENDOP:
        glBlendEquation(BlendOp(v));
        break;
    case D3DRS_STENCILENABLE:
        v ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        ApplyStencil();
        break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
        ApplyStencil();
        break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0);
        break;
    case D3DRS_SCISSORTESTENABLE:
        break; // no scissor rectangle is offered
    case D3DRS_ALPHAREF:
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_AMBIENT:
        ++miscGen_;
        ++lightingGen_;
        break;
    case D3DRS_SHADEMODE:
    case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_VERTEXBLEND:
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
        keyDirty_ = true;
        break;
    default:
        break; // kept by the base, no effect here (fog stays off)
    }
}

void GLDevice::OnRenderTarget()
{
    if (renderTarget_ != nullptr) {
        BaseTexture* t = renderTarget_->GetTexture();
        if (t->dirty)
            UploadTexture(t);
        glBindFramebuffer(GL_FRAMEBUFFER, t->backend.framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, BackBufferFramebuffer());
    }
    ApplyCull();
    viewportDirty_ = true;
    ++miscGen_;
    // A texture target is drawn upside down: the programs' matrices change with it.
    clipViewProjStale_ = true;
    ++transformGen_;
}

void GLDevice::ApplyViewport()
{
    const GLint x = static_cast<GLint>(viewport_.X);
    const GLint h = static_cast<GLint>(viewport_.Height);
    const GLint y = Flipped() ? static_cast<GLint>(viewport_.Y)
                              : static_cast<GLint>(TargetHeight()) - static_cast<GLint>(viewport_.Y) - h;
    glViewport(x, y, static_cast<GLsizei>(viewport_.Width), h);
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    viewportDirty_ = false;
}

Result GLDevice::OnCreateResource(Resource* r)
{
    switch (r->GetType()) {
    case D3DRTYPE_VERTEXBUFFER:
    case D3DRTYPE_INDEXBUFFER: {
        auto* b = static_cast<Buffer*>(r);
        glGenBuffers(1, &b->backend.object);
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->backend.object);
        glBufferData(GL_COPY_WRITE_BUFFER, b->Length(), b->Data(),
                     (b->Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        b->dirty.Clear();
        break;
    }
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE: {
        auto* t = static_cast<BaseTexture*>(r);
        if (IsCompressedFormat(t->Format()) && !s3tc_)
            return D3DERR_WRONGTEXTUREFORMAT;
        const GLenum target = t->FaceCount() == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &t->backend.object);
        ActiveUnit(kShaderStages); // a unit no stage uses
        glBindTexture(target, t->backend.object);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->GetLevelCount() - 1));
        // A texture's levels reach GL when it is first used (every level is dirty until then):
        // most are filled right after they are made, and would go up twice. A render target
        // needs its storage now, for its framebuffer.
        if (t->IsRenderTarget()) {
            UploadTexture(t);
            glGenRenderbuffers(1, &t->backend.depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, t->backend.depthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8,
                                  static_cast<GLsizei>(t->LevelWidth(0)),
                                  static_cast<GLsizei>(t->LevelHeight(0)));
            glGenFramebuffers(1, &t->backend.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, t->backend.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->backend.object, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      t->backend.depthStencil);
            const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status == GL_FRAMEBUFFER_COMPLETE)
                ClearNewFramebuffer();
            OnRenderTarget(); // back to the current target
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                OnDestroyResource(r);
                return D3DERR_NOTAVAILABLE;
            }
        }
        break;
    }
    default:
        break;
    }
    CheckGL("resource creation");
    return S_OK;
}

void GLDevice::OnDestroyResource(Resource* r)
{
    BackendObjects& b = r->backend;
    // GL unbinds what it deletes, and may hand the name out again.
    if (r->GetType() == D3DRTYPE_VERTEXBUFFER || r->GetType() == D3DRTYPE_INDEXBUFFER) {
        if (b.object == boundVbo_)
            boundVbo_ = 0;
        if (b.object == arrayBuffer_)
            arrayBuffer_ = 0;
        if (b.object == elementBuffer_)
            elementBuffer_ = 0;
        glDeleteBuffers(1, &b.object);
    } else if (r->GetType() == D3DRTYPE_TEXTURE || r->GetType() == D3DRTYPE_CUBETEXTURE) {
        for (GLuint& t : unitTexture_) {
            if (t == b.object)
                t = 0;
        }
        glDeleteTextures(1, &b.object);
        glDeleteFramebuffers(1, &b.framebuffer);
        glDeleteRenderbuffers(1, &b.depthStencil);
        glDeleteBuffers(1, &b.pixelBuffer);
    }
    b = BackendObjects{};
}

void GLDevice::UploadBuffer(Buffer* b, GLenum target)
{
    BindBuffer(target, b->backend.object);
    if (b->dirty.Empty())
        return;
    // Into the storage the buffer has: no new allocation per refill.
    glBufferSubData(target, b->dirty.begin, b->dirty.end - b->dirty.begin, b->Data() + b->dirty.begin);
    b->dirty.Clear();
}

GLintptr GLDevice::Stream(StreamBuffer& sb, GLenum target, const void* data, GLsizeiptr bytes,
                          uint32_t alignment)
{
    BindBuffer(target, sb.id);
    const auto align = static_cast<GLsizeiptr>(std::max<uint32_t>(alignment, 1));
    GLsizeiptr at = (sb.used + align - 1) / align * align;
    if (sb.capacity == 0 || at + bytes > sb.capacity) {
        constexpr GLsizeiptr kStreamSize = 1 << 20;
        sb.capacity = std::max(std::max(sb.capacity, kStreamSize), bytes);
        glBufferData(target, sb.capacity, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    // Unsynchronised: no draw reads this range of the current storage.
    void* p = glMapBufferRange(target, at, bytes,
                               GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (p != nullptr) {
        std::memcpy(p, data, static_cast<size_t>(bytes));
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, at, bytes, data);
    }
    sb.used = at + bytes;
    return at;
}

void GLDevice::UploadTexture(BaseTexture* t)
{
    const bool cube = t->FaceCount() == 6;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    ActiveUnit(kShaderStages); // a unit no stage uses
    glBindTexture(target, t->backend.object);
    std::vector<uint8_t> rgba;
    for (uint32_t face = 0; face < t->FaceCount(); ++face) {
        const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < t->GetLevelCount(); ++level) {
            const size_t index = face * t->GetLevelCount() + level;
            if (!t->levelDirty[index])
                continue;
            t->levelDirty[index] = false;
            const auto w = static_cast<GLsizei>(t->LevelWidth(level));
            const auto h = static_cast<GLsizei>(t->LevelHeight(level));
            const std::vector<uint8_t>& data = t->LevelData(face, level);
            if (IsCompressedFormat(t->Format())) {
                glCompressedTexImage2D(faceTarget, static_cast<GLint>(level), CompressedFormat(t->Format()),
                                       w, h, 0, static_cast<GLsizei>(data.size()), data.data());
                continue;
            }
            // 32-bit levels go up as they are; X8R8G8B8's unused byte is dropped by an alpha-less
            // GL format, which samples as opaque as the conversion's 255 would.
            const bool opaque32 = t->Format() == D3DFMT_X8R8G8B8 && !t->IsRenderTarget();
            if (t->Format() == D3DFMT_A8R8G8B8 || opaque32) {
                glTexImage2D(faceTarget, static_cast<GLint>(level), opaque32 ? GL_RGB8 : GL_RGBA8, w, h, 0,
                             GL_BGRA, GL_UNSIGNED_BYTE, data.data());
                continue;
            }
            rgba.resize(static_cast<size_t>(w) * h * 4);
            const uint32_t pitch = FormatPitch(t->Format(), t->LevelWidth(level));
            for (GLsizei y = 0; y < h; ++y) {
                ConvertRowToBGRA(t->Format(), data.data() + static_cast<size_t>(y) * pitch,
                                 rgba.data() + static_cast<size_t>(y) * w * 4, static_cast<uint32_t>(w));
            }
            // Row 0 of the picture is row 0 of the texture: v = 0 is the top.
            glTexImage2D(faceTarget, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         rgba.data());
        }
    }
    t->dirty = false;
    CheckGL("texture upload");
}

void GLDevice::SyncTextureForRead(BaseTexture* t)
{
    auto& data = const_cast<std::vector<uint8_t>&>(t->LevelData(0, 0));
    if (t->backend.pixelBuffer != 0) {
        // A read-back into a system-memory texture: waits only for the drawing it copies.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, t->backend.pixelBuffer);
        glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(data.size()), data.data());
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        t->cardNewer = false;
        CheckGL("read-back into system memory");
        return;
    }
    // Render targets are 32-bit; their GL rows are already top first.
    if (!t->IsRenderTarget() || t->backend.framebuffer == 0)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t->backend.framebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(t->LevelWidth(0)), static_cast<GLsizei>(t->LevelHeight(0)),
                 GL_BGRA, GL_UNSIGNED_BYTE, data.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, TargetFramebuffer());
    t->cardNewer = false;
    CheckGL("render target read-back");
}

// The window system may have given the window another size since the last present (full
// screen, a window manager's own choice): the back buffer then becomes our own framebuffer,
// shown scaled, and the drawable again once it has the back buffer's size.
Result GLDevice::OnPresent()
{
    const bool own = NeedsOwnBackBuffer();
    if (own && backFbo_ == 0)
        TakeOverBackBuffer();
    if (backFbo_ != 0)
        ShowOwnBackBuffer();
    else
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The headless driver's swap (of an EGL pbuffer) does nothing, not even flush: the driver
    // would queue frame after frame of commands, and the data they hold, without drawing them.
    glFlush();
    SDL_GL_SwapWindow(window_);
    if (!own)
        DropOwnBackBuffer(); // the drawable holds the picture just shown
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer());
    CheckGL("present");
    return S_OK;
}

Result GLDevice::OnClear(const RECT& rect, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    const GLint h = rect.bottom - rect.top;
    const GLint y = Flipped() ? rect.top : static_cast<GLint>(TargetHeight()) - rect.bottom;
    // A clear of the whole target goes without the scissor: drivers clear whole targets faster.
    const bool whole = rect.left == 0 && rect.top == 0 &&
                       static_cast<uint32_t>(rect.right) == TargetWidth() &&
                       static_cast<uint32_t>(rect.bottom) == TargetHeight();
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.left, y, rect.right - rect.left, h);
    }
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        const D3DCOLORVALUE c = ColourOf(colour);
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    if (!whole)
        glDisable(GL_SCISSOR_TEST);
    // Clearing ignores the write masks; put them back.
    OnRenderState(D3DRS_COLORWRITEENABLE, renderStates_[D3DRS_COLORWRITEENABLE]);
    OnRenderState(D3DRS_ZWRITEENABLE, renderStates_[D3DRS_ZWRITEENABLE]);
    glStencilMask(renderStates_[D3DRS_STENCILWRITEMASK]);
    if (renderTarget_ != nullptr)
        renderTarget_->GetTexture()->cardNewer = true;
    CheckGL("clear");
    return S_OK;
}

void GLDevice::ApplySampler(uint32_t stage)
{
    const auto& s = samplerStates_[stage];
    const GLuint smp = samplers_[stage];
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSU])));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSV])));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSW])));
    const DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER], mip = s[D3DSAMP_MIPFILTER];
    glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, mag == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    const bool minLinear = min != D3DTEXF_POINT;
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == D3DTEXF_LINEAR)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, minFilter);
    float bias = 0;
    std::memcpy(&bias, &s[D3DSAMP_MIPMAPLODBIAS], sizeof bias);
    glSamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, std::isfinite(bias) ? bias : 0.0f);
    if (anisotropy_) {
        const bool aniso = min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
        glSamplerParameterf(smp, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            aniso ? static_cast<float>(s[D3DSAMP_MAXANISOTROPY]) : 1.0f);
    }
}

Program* GLDevice::CurrentProgram()
{
    if (!keyDirty_ && program_ != nullptr && programFvf_ == fvf_)
        return program_;
    programFvf_ = fvf_;
    ShaderKey k;
    const DWORD fvf = fvf_;
    k.pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    k.hasNormal = (fvf & D3DFVF_NORMAL) != 0;
    k.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
    k.hasSpecular = (fvf & D3DFVF_SPECULAR) != 0;
    k.texSets = static_cast<uint8_t>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    k.lighting = renderStates_[D3DRS_LIGHTING] != 0 && !k.pretransformed;
    // Lit specular with power 0 adds nothing: such programs go without the specular term.
    keyPower_ = material_.Power > 0.0f;
    k.specularEnable = renderStates_[D3DRS_SPECULARENABLE] != 0 && !(k.lighting && !keyPower_);
    k.normalize = renderStates_[D3DRS_NORMALIZENORMALS] != 0;
    k.localViewer = renderStates_[D3DRS_LOCALVIEWER] != 0;
    k.colorVertex = renderStates_[D3DRS_COLORVERTEX] != 0;
    k.diffuseSource = static_cast<uint8_t>(renderStates_[D3DRS_DIFFUSEMATERIALSOURCE]);
    k.specularSource = static_cast<uint8_t>(renderStates_[D3DRS_SPECULARMATERIALSOURCE]);
    k.ambientSource = static_cast<uint8_t>(renderStates_[D3DRS_AMBIENTMATERIALSOURCE]);
    k.emissiveSource = static_cast<uint8_t>(renderStates_[D3DRS_EMISSIVEMATERIALSOURCE]);
    if (k.lighting) {
        for (int i = 0; i < kShaderLights; ++i) {
            k.lightTypes[i] = lightEnabled_[static_cast<size_t>(i)]
                                  ? static_cast<uint8_t>(lights_[static_cast<size_t>(i)].Type)
                                  : 0;
        }
    }
    k.flat = renderStates_[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    k.alphaFunc = renderStates_[D3DRS_ALPHATESTENABLE] ? static_cast<uint8_t>(renderStates_[D3DRS_ALPHAFUNC])
                                                       : static_cast<uint8_t>(D3DCMP_ALWAYS);
    k.clipZeroToOne = clipControl_;
    BlendKey(k);
    for (int i = 0; i < kShaderStages; ++i) {
        const auto& st = stageStates_[static_cast<size_t>(i)];
        ShaderStage& s = k.stages[i];
        s.colorOp = static_cast<uint8_t>(st[D3DTSS_COLOROP]);
        s.colorArg1 = static_cast<uint8_t>(st[D3DTSS_COLORARG1]);
        s.colorArg2 = static_cast<uint8_t>(st[D3DTSS_COLORARG2]);
        s.alphaOp = static_cast<uint8_t>(st[D3DTSS_ALPHAOP]);
        s.alphaArg1 = static_cast<uint8_t>(st[D3DTSS_ALPHAARG1]);
        s.alphaArg2 = static_cast<uint8_t>(st[D3DTSS_ALPHAARG2]);
        s.texCoord = static_cast<uint8_t>(st[D3DTSS_TEXCOORDINDEX] & 7);
        const BaseTexture* t = textures_[static_cast<size_t>(i)];
        s.textureKind = t == nullptr ? 0 : (t->FaceCount() == 6 ? 2 : 1);
    }
    // Stages after the first disabled one do not run.
    for (int i = 0; i < kShaderStages; ++i) {
        if (k.stages[i].colorOp == D3DTOP_DISABLE) {
            for (int j = i; j < kShaderStages; ++j)
                k.stages[j] = ShaderStage{};
            break;
        }
    }
    auto it = programs_.find(k);
    program_ = it != programs_.end() ? &it->second : BuildProgram(k);
    keyDirty_ = program_ == nullptr;
    return program_;
}

// A compiled shader, or 0: the compiler's words go to failureLog when given, else they are
// reported with the source.
GLuint Compile(GLenum type, const std::string& source, std::string* failureLog = nullptr)
{
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (failureLog != nullptr) {
            *failureLog = log;
        } else {
            ReportFailure(D3DERR_DRIVERINTERNALERROR,
                          (std::string("shader: ") + log + "\n" + source).c_str());
        }
        glDeleteShader(s);
        return 0;
    }
    return s;
}

Program* GLDevice::BuildProgram(const ShaderKey& key)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, GenerateVertexShader(key, paletteSize_));
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, GenerateFragmentShader(key));
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return nullptr;
    }
    Program p;
    p.lit = key.lighting;
    p.blended = key.blendMatrices > 0;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        ReportFailure(D3DERR_DRIVERINTERNALERROR, log);
        glDeleteProgram(p.id);
        return nullptr;
    }
    auto loc = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.transforms = loc("uTransforms");
    if (p.transforms >= 0) {
        const char* name = "uTransforms";
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(p.id, 1, &name, &index);
        if (index != GL_INVALID_INDEX)
            glGetActiveUniformsiv(p.id, 1, &index, GL_UNIFORM_SIZE, &p.transformRows);
        p.transformRows = std::clamp<GLint>(p.transformRows, 0, kTransformRows);
    }
    p.yFlip = loc("uYFlip");
    p.viewport = loc("uViewport");
    const GLuint block = glGetUniformBlockIndex(p.id, kLightingBlockName);
    if (block != GL_INVALID_INDEX)
        glUniformBlockBinding(p.id, block, 0);
    p.palette = loc("uPalette");
    p.tfactor = loc("uTFactor");
    p.alphaRef = loc("uAlphaRef");
    UseProgram(p.id);
    for (int i = 0; i < kShaderStages; ++i) {
        const GLint t = loc(("uTex" + std::to_string(i)).c_str());
        if (t >= 0)
            glUniform1i(t, i);
    }
    CheckGL("program build");
    return &programs_.emplace(key, p).first->second;
}

const D3DMATRIX& GLDevice::ClipViewProjection()
{
    if (!clipViewProjStale_)
        return clipViewProj_;
    clipViewProjStale_ = false;
    D3DMATRIX& m = clipViewProj_;
    m = Multiply(view_, projection_);
    for (int r = 0; r < 4; ++r) {
        // Row vectors times m: column 1 gives clip y, column 2 clip z, column 3 clip w.
        if (Flipped())
            m.m[r][1] = -m.m[r][1];
        if (!clipControl_)
            m.m[r][2] = m.m[r][2] * 2.0f - m.m[r][3]; // depth 0..1 to GL's -w..w
    }
    return m;
}

void GLDevice::UploadUniforms(Program& p)
{
    if (p.seenTransforms != transformGen_ && p.transforms >= 0) {
        p.seenTransforms = transformGen_;
        alignas(16) float rows[kTransformRows][4];
        // A blending program finds its world matrices in the palette.
        const D3DMATRIX wvp = p.blended ? ClipViewProjection() : Multiply(world_, ClipViewProjection());
        std::memcpy(rows[0], &wvp, sizeof wvp);
        if (p.transformRows > 4) {
            // The upper 3x3 of the world-view matrix is all the normal matrix needs.
            const Rows3 view = LinearRows(view_);
            NormalMatrix(p.blended ? view : LinearProduct(world_, view), &rows[4]);
        }
        if (p.transformRows > 7) {
            const D3DMATRIX wv = p.blended ? view_ : Multiply(world_, view_);
            std::memcpy(rows[7], &wv, sizeof wv);
        }
        glUniform4fv(p.transforms, p.transformRows, rows[0]);
    }
    if (p.seenMisc != miscGen_) {
        p.seenMisc = miscGen_;
        glUniform1f(p.yFlip, Flipped() ? -1.0f : 1.0f);
        if (p.viewport >= 0) {
            glUniform4f(p.viewport, static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y),
                        static_cast<float>(viewport_.Width), static_cast<float>(viewport_.Height));
        }
        const D3DCOLORVALUE tf = ColourOf(renderStates_[D3DRS_TEXTUREFACTOR]);
        if (p.tfactor >= 0)
            glUniform4f(p.tfactor, tf.r, tf.g, tf.b, tf.a);
        if (p.alphaRef >= 0)
            glUniform1f(p.alphaRef, static_cast<float>(renderStates_[D3DRS_ALPHAREF] & 0xFF));
    }
    if (p.lit && uploadedLighting_ != lightingGen_) {
        uploadedLighting_ = lightingGen_;
        ShaderLighting b{};
        std::memcpy(b.matDiffuse, &material_.Diffuse.r, 16);
        std::memcpy(b.matAmbient, &material_.Ambient.r, 16);
        std::memcpy(b.matSpecular, &material_.Specular.r, 16);
        std::memcpy(b.matEmissive, &material_.Emissive.r, 16);
        b.matPower = material_.Power;
        const D3DCOLORVALUE amb = ColourOf(renderStates_[D3DRS_AMBIENT]);
        std::memcpy(b.ambient, &amb.r, 16);
        float ambientSum[3] = {amb.r, amb.g, amb.b};
        for (size_t i = 0; i < kMaxActiveLights; ++i) {
            const D3DLIGHT9& l = lights_[i];
            std::memcpy(b.lightDiffuse[i], &l.Diffuse.r, 16);
            std::memcpy(b.lightSpecular[i], &l.Specular.r, 16);
            std::memcpy(b.lightAmbient[i], &l.Ambient.r, 16);
            // Lights are given in world space; lighting runs in view space.
            const D3DVECTOR p3 = TransformPoint(l.Position, view_);
            const D3DVECTOR d3 = TransformDirection(l.Direction, view_);
            b.lightPos[i][0] = p3.x;
            b.lightPos[i][1] = p3.y;
            b.lightPos[i][2] = p3.z;
            b.lightDir[i][0] = d3.x;
            b.lightDir[i][1] = d3.y;
            b.lightDir[i][2] = d3.z;
            b.lightAtten[i][0] = l.Attenuation0;
            b.lightAtten[i][1] = l.Attenuation1;
            b.lightAtten[i][2] = l.Attenuation2;
            b.lightAtten[i][3] = l.Range;
            b.lightSpot[i][0] = std::cos(l.Theta * 0.5f);
            b.lightSpot[i][1] = std::cos(l.Phi * 0.5f);
            b.lightSpot[i][2] = l.Falloff;
            for (int c = 0; c < 3; ++c) {
                b.litDiffuse[i][c] = Channel(material_.Diffuse, c) * Channel(l.Diffuse, c);
                if (lightEnabled_[i])
                    ambientSum[c] += Channel(l.Ambient, c);
            }
        }
        for (int c = 0; c < 3; ++c)
            b.litBase[c] = Channel(material_.Emissive, c) + Channel(material_.Ambient, c) * ambientSum[c];
        glBindBuffer(GL_UNIFORM_BUFFER, lightingUbo_);
        if (!lightingUboMade_) {
            glBufferData(GL_UNIFORM_BUFFER, sizeof b, &b, GL_DYNAMIC_DRAW);
            lightingUboMade_ = true;
        } else {
            glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof b, &b);
        }
    }
}

void GLDevice::SetupAttributes(DWORD fvf, uint32_t stride, uintptr_t base)
{
    if (arrayBuffer_ == boundVbo_ && fvf == boundFvf_ && stride == boundStride_ && base == boundBase_)
        return;
    boundVbo_ = arrayBuffer_;
    boundFvf_ = fvf;
    boundStride_ = stride;
    boundBase_ = base;
    auto at = [&](uintptr_t offset) { return reinterpret_cast<const void*>(base + offset); };
    const auto s = static_cast<GLsizei>(stride);
    uintptr_t offset = 0;
    const DWORD pos = fvf & D3DFVF_POSITION_MASK;
    glEnableVertexAttribArray(kAttrPosition);
    if (pos == D3DFVF_XYZRHW) {
        glVertexAttribPointer(kAttrPosition, 4, GL_FLOAT, GL_FALSE, s, at(0));
        offset = 16;
    } else {
        glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, s, at(0));
        offset = 12;
    }
    BlendAttributes(fvf, s, base, offset);
    auto attr = [&](GLuint index, bool present, GLint size, GLenum type, bool norm, uintptr_t bytes) {
        if (!present) {
            glDisableVertexAttribArray(index);
            return;
        }
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, norm ? GL_TRUE : GL_FALSE, s, at(offset));
        offset += bytes;
    };
    attr(kAttrNormal, (fvf & D3DFVF_NORMAL) != 0, 3, GL_FLOAT, false, 12);
    // Colours are B, G, R, A bytes in memory.
    attr(kAttrDiffuse, (fvf & D3DFVF_DIFFUSE) != 0, GL_BGRA, GL_UNSIGNED_BYTE, true, 4);
    attr(kAttrSpecular, (fvf & D3DFVF_SPECULAR) != 0, GL_BGRA, GL_UNSIGNED_BYTE, true, 4);
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < 4; ++i)
        attr(kAttrTex0 + i, i < sets, 2, GL_FLOAT, false, 8);
}

// ---- Vertex blending: weights and index bytes after the position, the palette in a block.

namespace {

// Weight floats an FVF holds after its position; the blend-index bytes, when the FVF has them,
// follow those as a dword of their own.
int FVFBetas(DWORD fvf)
{
    const DWORD pos = fvf & D3DFVF_POSITION_MASK;
    return pos >= D3DFVF_XYZB1 && pos <= D3DFVF_XYZB5 ? static_cast<int>(pos - D3DFVF_XYZRHW) / 2 : 0;
}

bool FVFHasBlendIndices(DWORD fvf)
{
    return (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
}

} // namespace

void GLDevice::BlendKey(ShaderKey& k) const
{
    if (k.pretransformed)
        return;
    const DWORD blend = renderStates_[D3DRS_VERTEXBLEND];
    const bool indexed = renderStates_[D3DRS_INDEXEDVERTEXBLENDENABLE] != 0 && FVFHasBlendIndices(fvf_);
    if (blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS) {
        k.blendMatrices = static_cast<uint8_t>(blend + 1);
    } else if (blend == D3DVBF_0WEIGHTS && indexed) {
        k.blendMatrices = 1; // the one matrix the first index byte picks
    } else {
        return; // the world matrix alone
    }
    k.blendBetas = static_cast<uint8_t>(std::min(FVFBetas(fvf_), 4));
    k.blendIndexed = indexed;
    k.blendIndexBgra = indexed && (fvf_ & D3DFVF_LASTBETA_D3DCOLOR) != 0;
}

void GLDevice::BlendAttributes(DWORD fvf, GLsizei stride, uintptr_t base, uintptr_t& offset)
{
    const int betas = FVFBetas(fvf);
    if (betas > 0) {
        glEnableVertexAttribArray(kAttrBlendWeight);
        glVertexAttribPointer(kAttrBlendWeight, std::min(betas, 4), GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset));
        offset += static_cast<uintptr_t>(betas) * 4;
    } else {
        glDisableVertexAttribArray(kAttrBlendWeight);
    }
    if (FVFHasBlendIndices(fvf)) {
        glEnableVertexAttribArray(kAttrBlendIndices);
        glVertexAttribIPointer(kAttrBlendIndices, 4, GL_UNSIGNED_BYTE, stride,
                               reinterpret_cast<const void*>(base + offset));
        offset += 4;
    } else {
        glDisableVertexAttribArray(kAttrBlendIndices);
    }
}

// The world matrices set so far, sent to the program once per change. Row-vector matrices read
// column-major are their own transposes: sent unchanged.
void GLDevice::UploadPalette(Program& p)
{
    if (p.seenPalette == paletteGen_ || p.palette < 0)
        return;
    p.seenPalette = paletteGen_;
    const auto count = std::min<uint32_t>(paletteUsed_, static_cast<uint32_t>(paletteSize_));
    glUniformMatrix4fv(p.palette, static_cast<GLsizei>(count), GL_FALSE, &worldMatrices_[0].m[0][0]);
}

Result GLDevice::OnDraw(const DrawCall& call)
{
    Program* p = call.effect != nullptr ? nullptr : CurrentProgram();
    if (p == nullptr && call.effect == nullptr)
        return D3DERR_DRIVERINTERNALERROR;
    if (viewportDirty_)
        ApplyViewport();
    if (samplerDirty_ != 0) {
        for (uint32_t i = 0; i < kShaderStages; ++i) {
            if (samplerDirty_ & (1u << i))
                ApplySampler(i);
        }
        samplerDirty_ = 0;
    }
    if (!stageSamplersBound_) {
        // Each stage's unit keeps its own sampler object for good.
        for (uint32_t i = 0; i < kShaderStages; ++i)
            glBindSampler(i, samplers_[i]);
        stageSamplersBound_ = true;
    }
    for (uint32_t i = 0; i < kShaderStages; ++i) {
        BaseTexture* t = textures_[i];
        if (t == nullptr)
            continue;
        if (t->dirty)
            UploadTexture(t);
        BindStageTexture(i, t);
    }
    if (call.effect != nullptr) {
        if (!UseEffect(*call.effect))
            return D3DERR_INVALIDCALL;
    } else {
        UseProgram(p->id);
        UploadUniforms(*p);
        if (p->blended)
            UploadPalette(*p);
    }

    uintptr_t base = 0;
    int32_t streamFirst = 0; // the caller's vertex 0 in the stream buffer
    if (call.vertexBuffer != nullptr) {
        if (call.vertexBuffer->backend.object == 0)
            return D3DERR_INVALIDCALL; // outlived its device
        UploadBuffer(call.vertexBuffer, GL_ARRAY_BUFFER);
        base = call.streamOffset;
    } else {
        const GLintptr at =
            Stream(vertexStream_, GL_ARRAY_BUFFER, call.vertexData, call.vertexDataBytes, call.stride);
        streamFirst = static_cast<int32_t>(at / call.stride);
    }
    if (call.effect != nullptr) {
        SetupDeclaration(*call.declaration, call.stride, base);
    } else {
        SetupAttributes(call.fvf, call.stride, base);
    }

    const GLenum mode = PrimitiveMode(call.type);
    const auto count = static_cast<GLsizei>(call.indexOrVertexCount);
    if (!call.indexed) {
        glDrawArrays(mode, static_cast<GLint>(call.startVertex) + streamFirst, count);
    } else {
        const GLenum type = call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        uintptr_t first = static_cast<uintptr_t>(call.startIndex) * call.indexSize;
        if (call.indexBuffer != nullptr) {
            if (call.indexBuffer->backend.object == 0)
                return D3DERR_INVALIDCALL;
            UploadBuffer(call.indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
        } else {
            first = static_cast<uintptr_t>(Stream(indexStream_, GL_ELEMENT_ARRAY_BUFFER, call.indexData,
                                                  static_cast<GLsizeiptr>(count) * call.indexSize,
                                                  call.indexSize));
        }
        const GLint baseVertex = call.baseVertex + streamFirst;
        if (baseVertex == 0) {
            glDrawElements(mode, count, type, reinterpret_cast<const void*>(first));
        } else {
            glDrawElementsBaseVertex(mode, count, type, reinterpret_cast<const void*>(first), baseVertex);
        }
    }
    if (call.effect != nullptr) {
        // The next fixed-function draw sets its attributes and program again.
        for (GLuint i = 0; i < kEffectAttributes; ++i)
            glDisableVertexAttribArray(i);
        boundVbo_ = 0;
        boundFvf_ = ~DWORD(0);
        keyDirty_ = true;
    }
    if (renderTarget_ != nullptr)
        renderTarget_->GetTexture()->cardNewer = true;
    CheckGL("draw");
    return S_OK;
}

Result GLDevice::OnReadPixels(const RECT& rect, void* bgra, int32_t pitch)
{
    const GLsizei w = rect.right - rect.left;
    const GLsizei h = rect.bottom - rect.top;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    const GLint y = Flipped() ? rect.top : static_cast<GLint>(TargetHeight()) - rect.bottom;
    glReadPixels(rect.left, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    auto* out = static_cast<uint8_t*>(bgra);
    for (GLsizei r = 0; r < h; ++r) {
        // GL's back buffer has its bottom row first; a flipped target is already top first.
        const GLsizei src = Flipped() ? r : h - 1 - r;
        std::memcpy(out + static_cast<size_t>(r) * pitch, rows.data() + static_cast<size_t>(src) * w * 4,
                    static_cast<size_t>(w) * 4);
    }
    CheckGL("read pixels");
    return S_OK;
}

// The drawable's pixels, of the part the window covers (the headless surface can be larger).
Result GLDevice::OnReadShownPixels(std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0, surfaceWidth = 0, surfaceHeight = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    DrawableSize(window_, surfaceWidth, surfaceHeight);
    w = std::min(w, surfaceWidth);
    h = std::min(h, surfaceHeight);
    width = static_cast<uint32_t>(std::max(w, 0));
    height = static_cast<uint32_t>(std::max(h, 0));
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    bgra.assign(rows.size(), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, TargetFramebuffer());
    const size_t row = static_cast<size_t>(width) * 4;
    for (uint32_t r = 0; r < height; ++r)
        std::memcpy(bgra.data() + r * row, rows.data() + (height - 1 - r) * row, row);
    CheckGL("read shown pixels");
    return S_OK;
}

Result GLDevice::OnWritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void* bgra,
                               int32_t pitch)
{
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    for (uint32_t r = 0; r < height; ++r) {
        std::memcpy(rows.data() + static_cast<size_t>(r) * width * 4,
                    static_cast<const uint8_t*>(bgra) + static_cast<size_t>(r) * pitch,
                    static_cast<size_t>(width) * 4);
    }
    ActiveUnit(kShaderStages);
    glBindTexture(GL_TEXTURE_2D, blitTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, blitFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blitTexture_, 0);
    const auto w = static_cast<GLint>(width);
    const auto h = static_cast<GLint>(height);
    // The image's row 0 is its top: keep it on top in the back buffer, which GL stores bottom up.
    if (Flipped()) {
        glBlitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        const GLint bottom = static_cast<GLint>(TargetHeight()) - y - h;
        glBlitFramebuffer(0, h, w, 0, x, bottom, x + w, bottom + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, TargetFramebuffer());
    if (renderTarget_ != nullptr)
        renderTarget_->GetTexture()->cardNewer = true;
    CheckGL("write pixels");
    return S_OK;
}

Result GLDevice::OnStretchRect(Surface* source, const RECT& from, Surface* destination, const RECT& to,
                               bool linear)
{
    // GL rows of the back buffer run bottom up, those of a texture target top down (it is drawn
    // upside down): each rectangle's top and bottom edges in its own framebuffer's rows, so that
    // the top of the picture lands on top.
    struct Edges {
        GLuint framebuffer;
        GLint top, bottom;
    };
    const auto edges = [this](Surface* s, const RECT& r) {
        Texture* t = s->GetTexture();
        if (t == nullptr) {
            const auto h = static_cast<GLint>(BackBufferHeight());
            return Edges{BackBufferFramebuffer(), h - r.top, h - r.bottom};
        }
        if (t->dirty)
            UploadTexture(t);
        return Edges{t->backend.framebuffer, r.top, r.bottom};
    };
    const Edges a = edges(source, from);
    const Edges b = edges(destination, to);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, a.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.framebuffer);
    glBlitFramebuffer(from.left, a.top, from.right, a.bottom, to.left, b.top, to.right, b.bottom,
                      GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer());
    if (Texture* t = destination->GetTexture())
        t->cardNewer = true;
    CheckGL("stretch rectangle");
    return S_OK;
}

Result GLDevice::OnGetRenderTargetData(Texture* renderTarget, Texture* destination)
{
    // Into a pixel buffer: the copy is queued behind the drawing, and read when the texture is
    // locked.
    GLuint& buffer = destination->backend.pixelBuffer;
    const auto bytes = static_cast<GLsizeiptr>(destination->LevelData(0, 0).size());
    const bool made = buffer != 0;
    if (!made)
        glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    if (!made)
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, renderTarget->backend.framebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(renderTarget->LevelWidth(0)),
                 static_cast<GLsizei>(renderTarget->LevelHeight(0)), GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, TargetFramebuffer());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    destination->cardNewer = true;
    CheckGL("read-back into a pixel buffer");
    return S_OK;
}

} // namespace

D3DCAPS9 QueryGLCaps()
{
    D3DCAPS9 c;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
    c.VertexProcessingCaps =
        D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    c.RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS; // no W-buffer, no fog
    c.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.StencilCaps = 0xFF;
    c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                      D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                      D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_SUBTRACT |
                      D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                      D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA;
    c.MaxTextureWidth = c.MaxTextureHeight = 2048;
    c.MaxAnisotropy = 1;
    c.MaxTextureBlendStages = kShaderStages;
    c.MaxSimultaneousTextures = kShaderStages;
    c.MaxActiveLights = kMaxActiveLights;
    // Up to three weights and four matrices a vertex, from a palette of world matrices the
    // vertex programs hold as uniforms.
    c.MaxVertexBlendMatrices = 4;
    c.MaxVertexBlendMatrixIndex = static_cast<DWORD>(kGuaranteedPalette - 1);
    c.MaxPrimitiveCount = 0xFFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.VertexShaderVersion = 0xFFFE0300;
    c.PixelShaderVersion = 0xFFFF0300;
    if (SDL_GL_GetCurrentContext() != nullptr) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0)
            c.MaxTextureWidth = c.MaxTextureHeight = static_cast<DWORD>(size);
        c.MaxVertexBlendMatrixIndex = static_cast<DWORD>(PaletteSize() - 1);
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
            GLfloat a = 1;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
            c.MaxAnisotropy = static_cast<DWORD>(std::max(1.0f, a));
            c.RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
            c.TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
        }
    }
    c.CubeTextureFilterCaps = c.TextureFilterCaps;
    return c;
}

// ---- Effects: programs compiled from effect files, drawn through vertex declarations.

namespace {

// The attribute names effect code declares, each with its fixed location.
struct EffectAttribute {
    const char* name;
    uint8_t usage;
    uint8_t index;
};
constexpr EffectAttribute kEffectAttributeNames[] = {
    {"inPosition", D3DDECLUSAGE_POSITION, 0},
    {"inNormal", D3DDECLUSAGE_NORMAL, 0},
    {"inColor0", D3DDECLUSAGE_COLOR, 0},
    {"inColor1", D3DDECLUSAGE_COLOR, 1},
    {"inTexCoord0", D3DDECLUSAGE_TEXCOORD, 0},
    {"inTexCoord1", D3DDECLUSAGE_TEXCOORD, 1},
    {"inTexCoord2", D3DDECLUSAGE_TEXCOORD, 2},
    {"inTexCoord3", D3DDECLUSAGE_TEXCOORD, 3},
    {"inBlendWeight", D3DDECLUSAGE_BLENDWEIGHT, 0},
    {"inBlendIndices", D3DDECLUSAGE_BLENDINDICES, 0},
    {"inTangent", D3DDECLUSAGE_TANGENT, 0},
    {"inBinormal", D3DDECLUSAGE_BINORMAL, 0},
    {"inPositionT", D3DDECLUSAGE_POSITIONT, 0},
    {"inColor2", D3DDECLUSAGE_COLOR, 2},
    {"inTexCoord4", D3DDECLUSAGE_TEXCOORD, 4},
    {"inTexCoord5", D3DDECLUSAGE_TEXCOORD, 5},
};

int EffectAttributeLocation(uint8_t usage, uint8_t index)
{
    for (size_t i = 0; i < std::size(kEffectAttributeNames); ++i) {
        if (kEffectAttributeNames[i].usage == usage && kEffectAttributeNames[i].index == index)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

Result GLDevice::OnCreateEffect(Effect& effect, std::string* log)
{
    SDL_GL_MakeCurrent(window_, context_);
    // The effect's main runs first; then the device's conventions: clip depth and the flip of
    // render targets, as for the generated programs.
    const std::string vertex = "#version 330 core\n#define main ozmEffectMain\n" + effect.VertexSource() +
                               "\n#undef main\nuniform float ozmYFlip;\nuniform float ozmClipZ;\n"
                               "void main() {\n  ozmEffectMain();\n"
                               "  if (ozmClipZ > 0.5) gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n"
                               "  gl_Position.y *= ozmYFlip;\n}\n";
    const std::string fragment = "#version 330 core\n" + effect.FragmentSource();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    const GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        return D3DERR_INVALIDCALL;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    for (size_t i = 0; i < std::size(kEffectAttributeNames); ++i) {
        glBindAttribLocation(program, static_cast<GLuint>(i), kEffectAttributeNames[i].name);
    }
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        if (log != nullptr)
            *log = buffer;
        glDeleteProgram(program);
        return D3DERR_INVALIDCALL;
    }
    effect.backend = program;
    return S_OK;
}

void GLDevice::OnDestroyEffect(Effect& effect)
{
    if (effect.backend != 0) {
        SDL_GL_MakeCurrent(window_, context_);
        if (usedProgram_ == static_cast<GLuint>(effect.backend))
            usedProgram_ = 0;
        glDeleteProgram(static_cast<GLuint>(effect.backend));
    }
    effect.backend = 0;
}

bool GLDevice::UseEffect(const Effect& effect)
{
    const auto program = static_cast<GLuint>(effect.backend);
    if (program == 0)
        return false;
    UseProgram(program);
    GLint unit = kShaderStages + 1; // after the fixed stages and the image-write unit
    for (const Effect::Param& param : effect.Params()) {
        const GLint loc = glGetUniformLocation(program, param.name.c_str());
        if (loc < 0)
            continue;
        if (param.isTexture) {
            BaseTexture* t = param.texture;
            if (t == nullptr)
                continue;
            if (t->dirty)
                UploadTexture(t);
            ActiveUnit(static_cast<GLuint>(unit));
            glBindTexture(t->FaceCount() == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, t->backend.object);
            glBindSampler(static_cast<GLuint>(unit), samplers_[0]);
            glUniform1i(loc, unit++);
            continue;
        }
        switch (param.count) {
        case 16:
            glUniformMatrix4fv(loc, 1, GL_FALSE, param.values);
            break;
        case 1:
            glUniform1f(loc, param.values[0]);
            break;
        case 2:
            glUniform2fv(loc, 1, param.values);
            break;
        case 3:
            glUniform3fv(loc, 1, param.values);
            break;
        case 4:
            glUniform4fv(loc, 1, param.values);
            break;
        default:
            glUniform1fv(loc, static_cast<GLsizei>(param.count), param.values);
            break;
        }
    }
    glUniform1f(glGetUniformLocation(program, "ozmYFlip"), Flipped() ? -1.0f : 1.0f);
    glUniform1f(glGetUniformLocation(program, "ozmClipZ"), clipControl_ ? 0.0f : 1.0f);
    program_ = nullptr; // the fixed-function program must be bound again
    return true;
}

void GLDevice::SetupDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements, uint32_t stride,
                                uintptr_t base)
{
    for (GLuint i = 0; i < kEffectAttributes; ++i)
        glDisableVertexAttribArray(i);
    for (const D3DVERTEXELEMENT9& e : elements) {
        if (e.Stream == 0xFF)
            break;
        const int loc = EffectAttributeLocation(e.Usage, e.UsageIndex);
        if (loc < 0)
            continue;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLboolean norm = GL_FALSE;
        switch (e.Type) {
        case D3DDECLTYPE_FLOAT1:
            size = 1;
            break;
        case D3DDECLTYPE_FLOAT2:
            size = 2;
            break;
        case D3DDECLTYPE_FLOAT3:
            size = 3;
            break;
        case D3DDECLTYPE_FLOAT4:
            size = 4;
            break;
        case D3DDECLTYPE_D3DCOLOR:
            size = GL_BGRA;
            type = GL_UNSIGNED_BYTE;
            norm = GL_TRUE;
            break;
        case D3DDECLTYPE_UBYTE4:
            type = GL_UNSIGNED_BYTE;
            break;
        case D3DDECLTYPE_UBYTE4N:
            type = GL_UNSIGNED_BYTE;
            norm = GL_TRUE;
            break;
        case D3DDECLTYPE_SHORT2:
            size = 2;
            type = GL_SHORT;
            break;
        case D3DDECLTYPE_SHORT4:
            type = GL_SHORT;
            break;
        default:
            continue;
        }
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribPointer(static_cast<GLuint>(loc), size, type, norm, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(base + e.Offset));
    }
}

Result CreateGLDevice(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, Device** out)
{
    if (out == nullptr)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (window == nullptr)
        return D3DERR_INVALIDCALL;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        ReportFailure(D3DERR_NOTAVAILABLE, SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context);
        ReportFailure(D3DERR_NOTAVAILABLE, "OpenGL 3.3 is needed");
        return D3DERR_NOTAVAILABLE;
    }
    auto* device = new GLDevice(window, context, params, QueryGLCaps());
    const Result r = device->Init();
    if (Failed(r)) {
        delete device;
        return r;
    }
    *out = device;
    return S_OK;
}

} // namespace gfx

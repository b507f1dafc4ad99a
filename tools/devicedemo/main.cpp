// Device demo: a lit, textured, rotating cube and a 2D overlay drawn through the graphics device.
// Escape or closing the window ends it. Not part of the product: it shows the device working on
// its own and runs headless in the test suite.
//
//   zm_devicedemo [--frames N] [--check] [--png FILE]
//
// --frames N draws N frames (the cube turns a fixed step per frame) and exits; --check then
// looks at the last frame's pixels and fails when the cube or the overlay is not where it
// belongs; --png writes that frame as a picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gldevice.h"
#include "platform/input/keyboard.h"
#include "platform/window/messagepump.h"
#include "platform/window/window.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

using namespace gfx;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// ARGB: red 0x20, green 0x30, blue 0x40. CheckFrame tests read-back pixels against these bytes in
// blue, green, red order.
constexpr D3DCOLOR kBackground = 0xFF203040;
// Alpha 0x80 is about half, so the overlay ends up roughly midway between amber and the
// background.
constexpr D3DCOLOR kOverlay = 0x80FFC000; // half-transparent amber

struct CubeVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// The flags match CubeVertex field for field: position, normal, then one uv pair.
constexpr DWORD kCubeFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct OverlayVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
// Pre-transformed screen positions (x, y in pixels, rhw 1) with a per-vertex colour. Lighting and
// transforms do not apply to these.
constexpr DWORD kOverlayFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

D3DMATRIX RotationY(float a)
{
    // The rotation terms sit in rows because vectors are multiplied as rows (v * M), the same
    // convention as the view matrix's translation in row 3.
    D3DMATRIX m = IdentityMatrix();
    m.m[0][0] = std::cos(a);
    m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

D3DMATRIX RotationX(float a)
{
    D3DMATRIX m = IdentityMatrix();
    m.m[1][1] = std::cos(a);
    m.m[1][2] = std::sin(a);
    m.m[2][1] = -std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

D3DMATRIX Projection(float fovY, float aspect, float zn, float zf)
{
    // Left-handed perspective: depth maps z = zn to 0 and z = zf to 1. With fovY 0.8, ys = 1 /
    // tan(0.4), which is about 2.37.
    const float ys = 1.0f / std::tan(fovY / 2);
    D3DMATRIX m;
    m.m[0][0] = ys / aspect;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

// Six faces, each four corners clockwise seen from outside, with their normal and uv 0..1.
std::vector<CubeVertex> CubeVertices()
{
    // Each face is the plane at distance 1 along its normal, so the cube spans -1..1 on every
    // axis. The loop builds 6 x 4 = 24 vertices.
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    std::vector<CubeVertex> v;
    for (const auto& f : n) {
        // Two axes in the face's plane, chosen so the corners run clockwise from outside.
        float ux = f[2] != 0 ? -f[2] : 0, uy = 0, uz = f[0] != 0 ? f[0] : 0;
        float vx = 0, vy = 1, vz = 0;
        // Top and bottom faces use x across and z up-the-face, with z's sign taken from the
        // normal.
        if (f[1] != 0) {
            ux = 1;
            uy = 0;
            uz = 0;
            vx = 0;
            vy = 0;
            vz = f[1];
        }
        // Corners go top-left, top-right, bottom-left, bottom-right, which is the order main's
        // 0,1,2 / 2,1,3 indices expect. For the front face (0,0,-1), corner (-1,1) lands at
        // (-1,1,-1) with uv (0,0).
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (const auto& c : corners) {
            v.push_back(CubeVertex{f[0] + c[0] * ux + c[1] * vx, f[1] + c[0] * uy + c[1] * vy,
                                   f[2] + c[0] * uz + c[1] * vz, f[0], f[1], f[2], (c[0] + 1) / 2,
                                   (1 - c[1]) / 2});
        }
    }
    return v;
}

Texture* MakeCheckerTexture(Device& device)
{
    Texture* t = nullptr;
    // Level count 0 asks the device for a full mip chain. Its size is read back from GetLevelCount
    // below.
    if (Failed(device.CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    for (uint32_t level = 0; level < t->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc;
        t->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT lr;
        if (Failed(t->LockRect(level, &lr, nullptr, 0)))
            break;
        // The cell halves with each level, so every level up to 8 x 8 pixels shows the same 8 x 8
        // squares. For example, level 0 has 8-pixel cells and level 3 has 1-pixel cells. Beyond
        // that the shift yields 0, and max keeps the cell at 1.
        const uint32_t cell = std::max(1u, 8u >> level);
        for (uint32_t y = 0; y < desc.Height; ++y) {
            // Rows are addressed through Pitch, not Width * 4, because a locked row may be padded.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
            for (uint32_t x = 0; x < desc.Width; ++x)
                row[x] = ((x / cell + y / cell) & 1) ? 0xFFF0F0F0 : 0xFFC03020;
        }
        t->UnlockRect(level);
    }
    return t;
}

struct Options {
    int frames = 0; // 0 = until Escape
    bool check = false;
    std::string png;
};

Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        // A flag whose value is missing is ignored, as is any unknown argument. A non-numeric
        // count gives atoi's 0, which means running until Escape.
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            o.frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--check") == 0)
            o.check = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            o.png = argv[++i];
    }
    return o;
}

bool CheckFrame(const std::vector<uint8_t>& px)
{
    // The buffer is kWidth * kHeight pixels of 4 bytes, in blue, green, red, alpha order, read
    // from the bottom row's end as offset ((y * 640) + x) * 4.
    auto at = [&](int x, int y) { return px.data() + (static_cast<size_t>(y) * kWidth + x) * 4; };
    bool ok = true;
    // The cube covers the middle: its pixels are lit and textured, never the background.
    int cubePixels = 0, reddish = 0, light = 0;
    // Samples every 4th pixel in the 120 x 120 middle square, which is 30 x 30 = 900 samples. The
    // check needs at least 800 of them off the background.
    for (int y = 180; y < 300; y += 4) {
        for (int x = 260; x < 380; x += 4) {
            const uint8_t* p = at(x, y);
            if (p[0] == 0x40 && p[1] == 0x30 && p[2] == 0x20)
                continue;
            ++cubePixels;
            // Counts red checker squares, where red exceeds green by more than 40, and light
            // squares with all three channels above 120. Both need at least 50 samples, so the
            // texture and the lighting must both show.
            if (p[2] > p[1] + 40)
                ++reddish;
            if (p[0] > 120 && p[1] > 120 && p[2] > 120)
                ++light;
        }
    }
    if (cubePixels < 800 || reddish < 50 || light < 50) {
        std::fprintf(stderr, "devicedemo: cube not seen (%d pixels, %d red squares, %d light squares)\n",
                     cubePixels, reddish, light);
        ok = false;
    }
    // The corners stay background.
    const uint8_t* corner = at(kWidth - 2, kHeight - 2);
    if (corner[0] != 0x40 || corner[1] != 0x30 || corner[2] != 0x20) {
        std::fprintf(stderr, "devicedemo: background wrong at the bottom-right corner\n");
        ok = false;
    }
    // The overlay: half amber over the background at the top left.
    const uint8_t* o = at(40, 30);
    // An alpha of 0x80 over the background gives about (143, 120, 32). The tolerance of 3 absorbs
    // 0x80 / 255 not being exactly a half.
    const int wantR = (0xFF + 0x20) / 2, wantG = (0xC0 + 0x30) / 2, wantB = (0x00 + 0x40) / 2;
    if (std::abs(o[2] - wantR) > 3 || std::abs(o[1] - wantG) > 3 || std::abs(o[0] - wantB) > 3) {
        std::fprintf(stderr, "devicedemo: overlay is (%d, %d, %d), want (%d, %d, %d)\n", o[2], o[1], o[0],
                     wantR, wantG, wantB);
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    auto window = platform::Window::Create("Device demo", kWidth, kHeight);
    if (window == nullptr)
        return 1;
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    Device* device = nullptr;
    if (Failed(CreateGLDevice(window->Handle(), pp, &device)))
        return 1;
    window->Centre();
    window->Show();

    const std::vector<CubeVertex> cube = CubeVertices();
    std::vector<uint16_t> indices;
    // Two triangles per face over its four vertices, giving 36 16-bit indices (72 bytes) for 12
    // triangles. This matches the DrawIndexedPrimitive call's 24 vertices and 12 primitives.
    for (uint16_t f = 0; f < 6; ++f) {
        const uint16_t b = static_cast<uint16_t>(f * 4);
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<uint16_t>(b + i));
    }
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    void* p = nullptr;
    device->CreateVertexBuffer(static_cast<uint32_t>(cube.size() * sizeof(CubeVertex)), D3DUSAGE_WRITEONLY,
                               kCubeFVF, D3DPOOL_MANAGED, &vb);
    device->CreateIndexBuffer(static_cast<uint32_t>(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                              D3DPOOL_MANAGED, &ib);
    if (vb == nullptr || ib == nullptr)
        return 1;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, cube.data(), cube.size() * sizeof(CubeVertex));
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), indices.size() * 2);
    ib->Unlock();
    Texture* texture = MakeCheckerTexture(*device);
    if (texture == nullptr)
        return 1;

    D3DMATRIX view = IdentityMatrix();
    // A row-3 translation moves the cube to z = 5, inside the projection's 1..100 depth range.
    view.m[3][2] = 5; // the camera 5 units in front of the cube
    const D3DMATRIX proj = Projection(0.8f, float(kWidth) / kHeight, 1.0f, 100.0f);
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {1, 1, 1, 1};
    // The light points down and into the screen, so faces turned up and toward the camera are lit
    // most.
    light.Direction = {0.4f, -0.6f, 0.7f};
    D3DMATERIAL9 material;
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {0.5f, 0.5f, 0.5f, 1};
    material.Power = 20;
    const OverlayVertex overlay[4] = {
        {16, 16, 0, 1, kOverlay},
        {216, 16, 0, 1, kOverlay},
        {16, 66, 0, 1, kOverlay},
        {216, 66, 0, 1, kOverlay},
    };

    bool running = true;
    int frame = 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    while (running) {
        platform::WindowMessage m;
        // Drains every pending message each frame, so a close request is seen before the next
        // draw.
        while (platform::PeekWindowMessage(m)) {
            if (m.message == platform::WM_CLOSE)
                running = false;
        }
        // The high bit means Escape is down at the moment of the call.
        if (platform::GetAsyncKeyState(platform::VK_ESCAPE) & 0x8000)
            running = false;
        // 0.03 radians per frame from a start of 0.6, so frame 10 is drawn at 0.9. A fixed frame
        // count therefore always gives the same last picture.
        const float angle = 0.6f + frame * 0.03f;

        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        const D3DMATRIX world = Multiply(RotationY(angle), RotationX(0.5f));
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        device->SetRenderState(D3DRS_LIGHTING, 1);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF303030);
        device->SetRenderState(D3DRS_SPECULARENABLE, 1);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetLight(0, &light);
        device->LightEnable(0, true);
        device->SetMaterial(&material);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        // The texel is multiplied by the lit vertex colour, so the checker is shaded by the light
        // and the 0x303030 ambient.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetFVF(kCubeFVF);
        device->SetStreamSource(0, vb, 0, sizeof(CubeVertex));
        device->SetIndices(ib);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);

        // The overlay: screen pixels, no lighting, no texture, blended over the scene.
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        // With depth testing off, the overlay is drawn over the cube wherever they overlap. It is
        // blended as src * alpha + dest * (1 - alpha).
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetFVF(kOverlayFVF);
        // Strip order top-left, top-right, bottom-left, bottom-right covers the 200 x 50 rectangle
        // from (16,16) to (216,66). CheckFrame samples (40,30) inside it.
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, overlay, sizeof(OverlayVertex));
        // Stage 0's alpha goes back to the texture once the overlay is drawn.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->EndScene();

        ++frame;
        // Pixels are read only when --frames is positive. Otherwise the buffer stays zeroed for
        // --png and --check.
        const bool last = options.frames > 0 && frame >= options.frames;
        if (last) {
            const RECT all{0, 0, kWidth, kHeight};
            // Read before Present, so the pixels are the frame just drawn.
            device->ReadPixels(all, pixels.data(), kWidth * 4);
            running = false;
        }
        device->Present();
    }

    int result = 0;
    if (!options.png.empty()) {
        std::vector<uint8_t> rgba(pixels.size());
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // The read-back order is blue, green, red, so bytes 0 and 2 swap for the PNG. Alpha is
            // forced opaque.
            rgba[i] = pixels[i + 2];
            rgba[i + 1] = pixels[i + 1];
            rgba[i + 2] = pixels[i];
            rgba[i + 3] = 255;
        }
        if (stbi_write_png(options.png.c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4) == 0)
            result = 1;
    }
    if (options.check && !CheckFrame(pixels))
        result = 1;
    // Unbinds the buffers from the device before they are released, so it holds no pointers to
    // them.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    texture->Release();
    vb->Release();
    ib->Release();
    delete device;
    return result;
}

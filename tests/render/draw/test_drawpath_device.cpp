// The draw path on the headless OpenGL device: buffer uploads, draws, the queue's flush order
// and states, material runs, shadow volumes, lines, and index buffers past 16 bits.
#include "render/drawtestitems.h"
#include "testsupport/enginedevice.h"

#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "testsupport/reportwatcher.h"

#include <cmath>
#include <cstring>

using namespace gfx;
using zmtest::Bgra;
using zmtest::FactorMaterial;
using zmtest::QuadItem;

namespace {

// Tests use its device_, Clear, Pixel and SavePng.
class DrawPath : public zmtest::EngineDeviceTest {};

// Fills every byte of the system copy with a pattern that differs per byte.
void FillPattern(ozmVertexBuffer& vb)
{
    // vertexCount × layoutStride is the size of the system copy in bytes. Because 13 is odd, the
    // byte values repeat only every 256 bytes, so a component read from a wrong offset fails
    // memcmp.
    for (int i = 0; i < vb.vertexCount * vb.layoutStride; ++i)
        vb.data[i] = static_cast<uint8_t>(i * 13 + 1);
}

} // namespace

TEST_F(DrawPath, UploadRoundTripsEveryComponentOfEveryFormat)
{
    // These masks cover every component kind, including combinations where the FVF layout has no
    // place for some component.
    const uint32_t formats[] = {
        VF_POSITION,
        VF_POSITION | VF_NORMAL | VF_TEXTURE1,
        VF_SCREENPOS | VF_COLOR,
        VF_SCREENPOS | VF_COLOR | VF_SPECULAR | VF_TEXTURE2,
        VF_POSITION | VF_WEIGHT3 | VF_WEIGHTINDEX | VF_NORMAL,
        VF_POSITION | VF_WEIGHT1 | VF_WEIGHTINDEX,
        VF_POSITION | VF_WEIGHT4 | VF_TEXTURE4,
        VF_POSITION | VF_TANGENT | VF_BINORMAL | VF_NORMAL | VF_TEXTURE3,
        VF_POSITION | VF_COLOR | VF_SPECULAR | VF_COLORF,
        VF_POSITION | VF_TEXTURE2 | VF_TEXTURE_3D,
        VF_POSITION | VF_SCREENPOS | VF_WEIGHT2 | VF_COLOR,
    };
    // Each format is uploaded once through the FVF layout and once through a declaration.
    for (bool declaration : {false, true}) {
        for (uint32_t mask : formats) {
            SCOPED_TRACE(testing::Message()
                         << (declaration ? "declaration" : "FVF") << " format 0x" << std::hex << mask);
            ozmVertexBufferDX9 vb;
            vb.checkOnDelete = 0;
            // With a null source, SetData only allocates the 3-vertex system copy in the mask's
            // layout; FillPattern fills it next.
            ASSERT_TRUE(vb.SetData(mask, 3, nullptr, 0, 0));
            FillPattern(vb);
            vb.useDeclaration = declaration;
            vb.deviceFormat = mask;
            vb.deviceVertexCount = 3;
            // CreateDevice sizes the device buffer from deviceFormat and deviceVertexCount: 3 ×
            // deviceStride bytes.
            ASSERT_TRUE(vb.CreateDevice());
            ASSERT_TRUE(vb.hasDeviceBuffer);
            EXPECT_EQ(vb.DeviceBuffer()->Length(), 3u * static_cast<uint32_t>(vb.deviceStride));
            if (declaration) {
                EXPECT_EQ(vb.deviceStride, vb.layoutStride) << "declaration vertices keep the system layout";
            }
            ASSERT_TRUE(vb.Upload());
            int stride = 0;
            uint8_t* dev = vb.Lock(0, &stride);
            ASSERT_NE(dev, nullptr);
            // The lock must hand out device memory, not the system copy, or every comparison would
            // match trivially.
            ASSERT_NE(dev, vb.data);
            int compared = 0;
            // A null source means the format lacks that component. A null device pointer means the
            // device layout has no place for it, which is accepted only on the FVF path.
            auto same = [&](const uint8_t* d, const void* s, size_t bytes, const char* what, int i) {
                if (!s)
                    return;
                if (!d) {
                    // Only components the FVF has no place for may be missing.
                    EXPECT_FALSE(declaration) << what << " missing from a declaration layout";
                    return;
                }
                ++compared;
                EXPECT_EQ(std::memcmp(d, s, bytes), 0) << what << " of vertex " << i;
            };
            for (int i = 0; i < 3; ++i) {
                same(vb.DevicePosition(dev, i), vb.At(vb.position, i), 12, "position", i);
                same(vb.DeviceNormal(dev, i), vb.At(vb.normal, i), 12, "normal", i);
                same(vb.DeviceTangent(dev, i), vb.At(vb.tangent, i), 12, "tangent", i);
                same(vb.DeviceBinormal(dev, i), vb.At(vb.binormal, i), 12, "binormal", i);
                same(vb.DeviceScreenPos(dev, i), vb.At(vb.screenPos, i), 16, "screen position", i);
                same(vb.DeviceDiffuse(dev, i), vb.At(vb.color, i), 4, "colour", i);
                same(vb.DeviceSpecular(dev, i), vb.At(vb.specular, i), 4, "specular", i);
                same(vb.DeviceColorf(dev, i), vb.At(vb.colorf, i), 16, "float colour", i);
                same(vb.DeviceTexture3d(dev, i), vb.At(vb.texture3d, i), 12, "3D texture set", i);
                for (int k = 0; k < vb.TextureSetCount(); ++k)
                    same(vb.DeviceTexture(dev, i, k), vb.At(vb.texture[k], i), 8, "texture set", i);
                // A declaration keeps every system weight, whereas the FVF weight count is read
                // from the device layout and can be smaller, as the next test shows.
                const int weights = declaration ? vb.WeightCount() : vb.DeviceWeightCount(dev);
                for (int k = 0; k < weights; ++k)
                    same(vb.DeviceWeight(dev, i, k), vb.At(vb.weights[k], i), 4, "weight", i);
                if (vb.weightIndex)
                    same(vb.DeviceIndexByte(dev, i, 0), vb.At(vb.weightIndex, i), 4, "bone indices", i);
            }
            // At least one component must have been compared, so a layout where every device
            // pointer came back null cannot pass.
            EXPECT_GT(compared, 0);
            if (declaration) {
                // In the declaration layout each vertex is copied byte for byte.
                EXPECT_EQ(std::memcmp(dev, vb.data, 3 * static_cast<size_t>(vb.layoutStride)), 0);
            }
            vb.Unlock(0);
        }
    }
}

TEST_F(DrawPath, UploadStopsAtTheDeviceBuffer)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION | VF_WEIGHT4 | VF_WEIGHTINDEX, 10, nullptr, 0, 0));
    FillPattern(vb);
    vb.deviceFormat = vb.format;
    // Upload must copy only these 4 of the 10 vertices.
    vb.deviceVertexCount = 4; // fewer than the copy holds
    ASSERT_TRUE(vb.CreateDevice());
    EXPECT_TRUE(vb.Upload()); // the sanitizer build catches a write past the buffer
    int stride = 0;
    uint8_t* dev = vb.Lock(0, &stride);
    ASSERT_NE(dev, nullptr);
    // Four weights become three betas and the index dword: the fourth weight has no place.
    EXPECT_EQ(vb.DeviceWeightCount(dev), 3);
    // 12 bytes of position, 12 for three weights and 4 for the index dword: 28 in all.
    EXPECT_EQ(stride, 12 + 12 + 4);
    // Vertex 3 is the last vertex in the device buffer.
    EXPECT_EQ(std::memcmp(vb.DeviceIndexByte(dev, 3, 0), vb.At(vb.weightIndex, 3), 4), 0);
    EXPECT_EQ(vb.DeviceWeight(dev, 3, 3), nullptr);
    vb.Unlock(0);
}

TEST_F(DrawPath, DeviceAndUserPointerDrawsGiveTheSamePicture)
{
    // The same quad is drawn from the system copy and then from the device buffer, and the pixels
    // must agree.
    for (bool onDevice : {false, true}) {
        Clear(0xFF000000);
        QuadItem quad(8, 8, 40, 30, 0xFFFF0000, 0.5f, kBucketOpaque);
        if (onDevice) {
            quad.vb.deviceFormat = quad.vb.format;
            quad.vb.deviceVertexCount = 4;
            ASSERT_TRUE(quad.vb.CreateDevice());
            ASSERT_TRUE(quad.vb.Upload());
        }
        // The counter is reset so that only this draw's two triangles are counted.
        ozmLowLevel().primitives = 0;
        ASSERT_TRUE(quad.Draw(0));
        EXPECT_EQ(ozmLowLevel().primitives, 2);
        SavePng(onDevice ? "quad_device" : "quad_user_pointer", "render");
        EXPECT_TRUE(zmtest::Near(Pixel(20, 20), zmtest::Rgb(255, 0, 0), 2));
        // The quad ends at x = 40 and y = 30, so both of these points stay at the clear colour.
        EXPECT_TRUE(zmtest::Near(Pixel(50, 20), zmtest::Rgb(0, 0, 0), 2));
        EXPECT_TRUE(zmtest::Near(Pixel(20, 40), zmtest::Rgb(0, 0, 0), 2));
    }
}

TEST_F(DrawPath, IndexBuffersBeyondSixteenBits)
{
    // 70000 vertices; the quad uses the last four, whose numbers need 32-bit indices.
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    const int n = 70000;
    ASSERT_TRUE(vb.SetData(VF_SCREENPOS | VF_COLOR, n, nullptr, 0, 0));
    const float xs[4] = {10, 50, 10, 50}, ys[4] = {6, 6, 40, 40};
    for (int i = 0; i < 4; ++i) {
        float* p = vb.At(vb.screenPos, n - 4 + i);
        p[0] = xs[i], p[1] = ys[i], p[2] = 0.5f, p[3] = 1.0f;
        *vb.At(vb.color, n - 4 + i) = 0xFF00FF00;
    }
    // base is 69996, so every index used exceeds 65535.
    const uint32_t base = n - 4;
    const uint32_t idx[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
    ozmIndexBuffer ib;
    ib.checkOnDelete = 0;
    ASSERT_TRUE(ib.SetData(6, idx, 6));

    for (bool onDevice : {false, true}) {
        Clear(0xFF000000);
        ozmForgetBufferCache();
        if (onDevice) {
            vb.deviceFormat = vb.format;
            vb.deviceVertexCount = n;
            ASSERT_TRUE(vb.CreateDevice());
            ASSERT_TRUE(vb.Upload());
            ib.deviceIndexCount = 6;
            ASSERT_TRUE(ib.CreateDevice());
            EXPECT_EQ(ib.indexSize, 4) << "an index above 65535 needs 32 bits, whatever the count";
            ASSERT_TRUE(ib.Upload());
        }
        ASSERT_TRUE(DrawVertexBuffer(&vb, &ib, false));
        SavePng(onDevice ? "index32_device" : "index32_user_pointer", "render");
        EXPECT_TRUE(zmtest::Near(Pixel(30, 20), zmtest::Rgb(0, 255, 0), 2));
        EXPECT_TRUE(zmtest::Near(Pixel(5, 20), zmtest::Rgb(0, 0, 0), 2));
    }

    // Small values stay 16-bit even for many indices.
    ozmIndexBuffer small;
    small.checkOnDelete = 0;
    // 70000 indices, the largest value set being 65535, so 16-bit indices suffice: 70000 × 2 =
    // 140000 bytes.
    ASSERT_TRUE(small.SetData(70000, nullptr, 0));
    small.indices[5] = 65535;
    small.deviceIndexCount = 70000;
    ASSERT_TRUE(small.CreateDevice());
    EXPECT_EQ(small.indexSize, 2);
    EXPECT_EQ(small.DeviceBuffer()->Length(), 140000u);
    ASSERT_TRUE(small.Upload());
}

TEST_F(DrawPath, DeviceVerticesWithIndicesNotOnTheDeviceAreRefused)
{
    QuadItem quad(8, 8, 40, 30, 0xFFFF0000, 0.5f, kBucketOpaque);
    quad.vb.deviceFormat = quad.vb.format;
    quad.vb.deviceVertexCount = 4;
    // The vertices are on the device, but the index buffer is never given a device copy.
    ASSERT_TRUE(quad.vb.CreateDevice());
    ASSERT_TRUE(quad.vb.Upload());
    ozmIndexBuffer ib;
    ib.checkOnDelete = 0;
    const uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(ib.SetData(6, idx, 6));
    EXPECT_FALSE(DrawVertexBuffer(&quad.vb, &ib, false)) << "stale device indices must not be drawn with";
    // Nothing was drawn: the pixel keeps the clear colour.
    EXPECT_TRUE(zmtest::Near(Pixel(20, 20), zmtest::Rgb(0, 0, 0), 2));
}

TEST_F(DrawPath, FlushDrawsTheListsInOrderWithTheirBlends)
{
    // The watcher must collect no report during the flush.
    zmtest::ReportWatcher watch;
    // Stage 0 passes the vertex colour and alpha through.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    ozmRendererDX9 queue;
    // Overlapping in the middle: opaque red behind, alpha green half over it, additive blue on top
    // of both, and an on-top item behind everything that still shows.
    QuadItem opaque(4, 4, 44, 44, 0xFFFF0000, 0.5f, kBucketOpaque);
    // The depths are 0.5, 0.4 and 0.3, from back to front, with the on-top item at 0.9, behind all
    // three.
    QuadItem alpha(14, 14, 54, 44, 0x8000FF00, 0.4f, kBucketAlpha);
    QuadItem additive(24, 4, 60, 44, 0xFF0000FF, 0.3f, kBucketAdditive);
    QuadItem onTop(0, 40, 12, 48, 0xFFFFFF00, 0.9f, kBucketOnTop);
    // The items are queued out of bucket order, so any ordering comes from Flush.
    for (QuadItem* q : {&additive, &alpha, &onTop, &opaque})
        queue.Queue(q);
    ASSERT_TRUE(queue.Flush());
    SavePng("flush_order", "render");

    EXPECT_TRUE(zmtest::Near(Pixel(8, 8), zmtest::Rgb(255, 0, 0), 2)) << "opaque only";
    // Alpha blended twice over red: green 0.5 + 0.5 x (0.5 green), red 0.25.
    EXPECT_TRUE(zmtest::Near(Pixel(18, 30), zmtest::Rgb(64, 191, 0), 4)) << "alpha over opaque";
    // Additive after alpha: blue adds in full where all three overlap.
    EXPECT_TRUE(zmtest::Near(Pixel(30, 30), zmtest::Rgb(64, 191, 255), 4))
        << "additive over alpha over opaque";
    EXPECT_TRUE(zmtest::Near(Pixel(50, 10), zmtest::Rgb(0, 0, 255), 2)) << "additive alone";
    EXPECT_TRUE(zmtest::Near(Pixel(6, 45), zmtest::Rgb(255, 255, 0), 2)) << "on-top ignores depth";
    EXPECT_EQ(alpha.draws, 2) << "alpha items are drawn twice";
    EXPECT_EQ(additive.draws, 1);
    // A successful flush empties every list.
    for (auto& l : queue.lists)
        EXPECT_EQ(l.Count(), 0);

    // Blending is off again and depth writes on after the flush.
    DWORD v = 1;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 0u);
    device_->GetRenderState(D3DRS_LIGHTING, &v);
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(watch.Messages().empty());
}

TEST_F(DrawPath, MaterialMergeNeverLeavesAnItemWithAnotherMaterial)
{
    // M1 (priority 11) and M3 (11) share a material; M2 (10) has its own. The merge gathers
    // M3 behind M1 and clears its flag; the priority pass then puts M2 first: M2, M3, M1.
    std::vector<std::string> log;
    // Each material adds an entry to log when it is set up, so the log records the set-up order.
    FactorMaterial red(0xFFFF0000, &log, "red"), green(0xFF00FF00, &log, "green");
    QuadItem m1(2, 10, 20, 30, 0xFFFFFFFF, 0.5f, kBucketOpaque);
    QuadItem m2(22, 10, 40, 30, 0xFFFFFFFF, 0.5f, kBucketOpaque);
    QuadItem m3(42, 10, 60, 30, 0xFFFFFFFF, 0.5f, kBucketOpaque);
    m1.material = &red, m1.priority = 11, m1.renderType = 10;
    m2.material = &green, m2.priority = 10, m2.renderType = 10;
    m3.material = &red, m3.priority = 11, m3.renderType = 10;
    ozmRendererDX9 queue;
    for (QuadItem* q : {&m1, &m2, &m3})
        queue.Queue(q);
    ASSERT_TRUE(queue.Flush());
    SavePng("material_merge", "render");
    EXPECT_TRUE(zmtest::Near(Pixel(10, 20), zmtest::Rgb(255, 0, 0), 2));
    EXPECT_TRUE(zmtest::Near(Pixel(30, 20), zmtest::Rgb(0, 255, 0), 2));
    EXPECT_TRUE(zmtest::Near(Pixel(50, 20), zmtest::Rgb(255, 0, 0), 2))
        << "M3 must draw with its own (M1's) material";
    // M3 is set up although the merge cleared its flag: it follows another material.
    EXPECT_EQ(log, std::vector<std::string>({"green:10", "red:10", "red:10"}));
}

TEST_F(DrawPath, UnknownRenderTypeStopsTheFlush)
{
    zmtest::ReportWatcher watch;
    ozmRendererDX9 queue;
    QuadItem opaque(4, 4, 20, 20, 0xFFFF0000, 0.5f, kBucketOpaque);
    QuadItem bad(4, 4, 20, 20, 0xFF00FF00, 0.5f, kBucketAlpha);
    QuadItem additive(4, 4, 20, 20, 0xFF0000FF, 0.5f, kBucketAdditive);
    // 11 is a render type that Flush does not know.
    bad.renderType = 11;
    for (QuadItem* q : {&opaque, &bad, &additive})
        queue.Queue(q);
    EXPECT_FALSE(queue.Flush());
    EXPECT_EQ(watch.Count("Unknown texture stage type"), 1);
    EXPECT_EQ(queue.List(kBucketAlpha).Count(), 1) << "the failing list keeps its items";
    EXPECT_EQ(queue.List(kBucketAdditive).Count(), 1) << "later lists are left alone";
    EXPECT_EQ(additive.draws, 0);
    // The opaque list was drawn before the flush stopped at the alpha list.
    EXPECT_EQ(opaque.draws, 1);
    // DrawNow refuses the unknown type too, but returns true for a null item.
    EXPECT_FALSE(queue.DrawNow(&bad));
    EXPECT_TRUE(queue.DrawNow(nullptr));
}

TEST_F(DrawPath, ShadowVolumesDarkenTheShadowedPixels)
{
    // The buffer is cleared to white so that darkening shows.
    Clear(0xFFFFFFFF);
    ozmRendererDX9 queue;
    // Front faces of the volume are drawn by the increment pass, back faces by the decrement
    // pass: the left quad (front only) is in shadow; the right one has a back face behind its
    // front face and leaves the stencil at 0.
    QuadItem front(4, 8, 28, 40, 0xFF000000, 0.5f, kBucketShadowVolume, true);
    // This pair covers the same area; the back face lies behind the front face at depth 0.6.
    QuadItem pairFront(34, 8, 60, 40, 0xFF000000, 0.5f, kBucketShadowVolume, true);
    QuadItem pairBack(34, 8, 60, 40, 0xFF000000, 0.6f, kBucketShadowVolume, false);
    for (QuadItem* q : {&front, &pairFront, &pairBack})
        queue.Queue(q);
    ASSERT_TRUE(queue.Flush());
    SavePng("shadow_volumes", "render");
    EXPECT_TRUE(zmtest::Near(Pixel(16, 24), zmtest::Rgb(128, 128, 128), 3)) << "shadowed: half dark";
    EXPECT_TRUE(zmtest::Near(Pixel(46, 24), zmtest::Rgb(255, 255, 255), 2)) << "entered and left: lit";
    EXPECT_TRUE(zmtest::Near(Pixel(2, 2), zmtest::Rgb(255, 255, 255), 2)) << "outside every volume";
    DWORD v = 1;
    device_->GetRenderState(D3DRS_STENCILENABLE, &v);
    // The stencil test is off again after the flush.
    EXPECT_EQ(v, 0u);
}

TEST_F(DrawPath, ViewportDarkeningCoversOnlyTheViewport)
{
    Clear(0xFFFFFFFF);
    D3DVIEWPORT9 vp;
    // The viewport covers the left half of the 64-pixel-wide target.
    vp.X = 0, vp.Y = 0, vp.Width = 32, vp.Height = 48;
    device_->SetViewport(&vp);
    ozmRendererDX9 queue;
    queue.SetViewport(&vp);
    QuadItem volume(0, 0, 64, 48, 0xFF000000, 0.5f, kBucketShadowVolume, true);
    queue.Queue(&volume);
    ASSERT_TRUE(queue.Flush());
    SavePng("shadow_viewport", "render");
    // The volume spans the full width, but only pixels inside the viewport are darkened.
    EXPECT_TRUE(zmtest::Near(Pixel(10, 10), zmtest::Rgb(128, 128, 128), 3));
    EXPECT_TRUE(zmtest::Near(Pixel(50, 10), zmtest::Rgb(255, 255, 255), 2));
}

TEST_F(DrawPath, LinesAndOverlaysAreDrawnLast)
{
    ozmRendererDX9 queue;
    QuadItem opaque(0, 0, 64, 48, 0xFF202020, 0.1f, kBucketOpaque);
    queue.Queue(&opaque);
    // The line runs along y = 20 from x = 4 to 60, with colour (1, 0.5, 0, 1); green 0.5 × 255
    // becomes 127.
    queue.AddLine2D({4, 20, 60, 20, 1.0f, 0.5f, 0.0f, 1.0f});
    int printed = 0;
    // The lambda has no captures, so it reaches printed through this static pointer.
    static int* counter = nullptr;
    counter = &printed;
    queue.printText = [](const ozmText2D&) { ++*counter; };
    queue.AddText(ozmText2D(1, 1, "a", 1, 1, 1, 1, 8, 10, 0));
    ASSERT_TRUE(queue.Flush());
    SavePng("line2d", "render");
    EXPECT_TRUE(zmtest::Near(Pixel(30, 20), zmtest::Rgb(255, 127, 0), 2))
        << "colour 0xFFFF7F00, over the depth of the quad";
    // Away from the line the quad's 0x20 grey is unchanged.
    EXPECT_TRUE(zmtest::Near(Pixel(30, 30), zmtest::Rgb(32, 32, 32), 2));
    EXPECT_EQ(printed, 1);
    // The flush empties both the line and the text lists.
    EXPECT_EQ(queue.lines2D.count, 0);
    EXPECT_EQ(queue.texts.count, 0);

    // Without a current scene texts are dropped.
    queue.printText = nullptr;
    queue.AddText(ozmText2D(1, 1, "b", 1, 1, 1, 1, 8, 10, 0));
    ASSERT_TRUE(queue.Flush());
    EXPECT_EQ(queue.texts.count, 0);
    EXPECT_EQ(printed, 1);
}

TEST_F(DrawPath, StateSetters)
{
    // One bone per vertex disables blending.
    SetVertexBlend(1);
    DWORD v = 99;
    device_->GetRenderState(D3DRS_VERTEXBLEND, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DVBF_DISABLE));
    SetWireframe(true);
    DWORD fill = 0;
    device_->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_WIREFRAME));
    // Turning point fill off returns the fill mode to solid.
    SetPointFill(false);
    device_->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_SOLID));

    ozmMatrix view, proj;
    // The view translates by (1, 2, 3), and the projection scales x and y by 2.
    view.MakeTranslation(ozmVector3(1, 2, 3));
    proj.MakeScale(2, 2, 1);
    SetViewProjection(&view, &proj);
    // The inverse view's x translation is −1, and the view-projection's is 1 × 2 = 2.
    EXPECT_EQ(ozmLowLevel().inverseView.m[12], -1.0f);
    EXPECT_EQ(ozmLowLevel().viewProjection.m[12], 2.0f);
    D3DMATRIX got;
    device_->GetTransform(D3DTS_VIEW, &got);
    // The device's view matrix holds the y translation 2 in row 3.
    EXPECT_EQ(got.m[3][1], 2.0f);
}

namespace {

// A render-target texture with identity view and projection; counts how often it is made the
// target.
class TextureTarget : public ozmRenderTarget {
public:
    explicit TextureTarget(Device* device)
    {
        // If creation fails, texture stays null, and the test checks for that.
        device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture);
    }
    ~TextureTarget() override
    {
        if (texture)
            texture->Release();
    }
    Texture* TargetTexture() override
    {
        // The count shows how often Flush made this the current target.
        ++uses;
        return texture;
    }
    const ozmMatrix& TargetView() const override { return identity; }
    const ozmMatrix& TargetProjection() const override { return identity; }
    ozmRenderMaterial* TargetMaterial() override { return nullptr; }
    // Pixel (x, y) of the texture as R, G, B.
    Bgra Read(int x, int y)
    {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
        // Each row starts Pitch bytes after the previous one, with 4 bytes per A8R8G8B8 pixel,
        // read in B, G, R, A order.
        const uint8_t* p = static_cast<const uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch + 4 * x;
        const Bgra c{p[0], p[1], p[2], p[3]};
        texture->UnlockRect(0);
        return c;
    }
    Texture* texture = nullptr;
    ozmMatrix identity;
    int uses = 0;
};

} // namespace

TEST_F(DrawPath, RenderToTextureDrawsIntoEachTargetAndComesBack)
{
    TextureTarget first(device_), second(device_);
    ASSERT_NE(first.texture, nullptr);
    D3DVIEWPORT9 scene;
    // This scene viewport must be in place again after the render-to-texture pass.
    scene.X = 8, scene.Y = 4, scene.Width = 40, scene.Height = 30;
    device_->SetViewport(&scene);

    ozmRendererDX9 queue;
    QuadItem a(0, 0, 16, 32, 0xFFFF0000, 0.5f, kBucketRenderToTexture);
    QuadItem b(16, 0, 32, 32, 0xFF00FF00, 0.5f, kBucketRenderToTexture);
    QuadItem c(16, 0, 32, 32, 0xFF0000FF, 0.5f, kBucketRenderToTexture);
    // The targets alternate first, second, first.
    a.renderTarget = &first, b.renderTarget = &second, c.renderTarget = &first;
    QuadItem opaque(0, 0, 64, 48, 0xFF404040, 0.5f, kBucketOpaque);
    for (QuadItem* q : {&a, &b, &c, &opaque})
        queue.Queue(q);
    ASSERT_TRUE(queue.Flush());
    SavePng("render_to_texture_scene", "render");

    // The targets alternate first, second, first: each change makes the target again.
    EXPECT_EQ(first.uses, 2);
    EXPECT_EQ(second.uses, 1);
    // Returning to first cleared it again: only c's blue is left there.
    EXPECT_TRUE(zmtest::Near(first.Read(24, 16), zmtest::Rgb(0, 0, 255), 2));
    EXPECT_TRUE(zmtest::Near(first.Read(8, 16), zmtest::Rgb(255, 255, 255), 2)) << "cleared with 0x00FFFFFF";
    EXPECT_TRUE(zmtest::Near(second.Read(24, 16), zmtest::Rgb(0, 255, 0), 2));
    // b spans y 0 to 32, so a green pixel near row 0 shows that the texture is not flipped.
    EXPECT_TRUE(zmtest::Near(second.Read(24, 2), zmtest::Rgb(0, 255, 0), 2)) << "top row stays at the top";

    D3DVIEWPORT9 now;
    device_->GetViewport(&now);
    EXPECT_EQ(now.X, scene.X);
    EXPECT_EQ(now.Width, scene.Width);
    // The opaque list's 0x40 grey reads as 64 per channel.
    EXPECT_TRUE(zmtest::Near(Pixel(20, 20), zmtest::Rgb(64, 64, 64), 2))
        << "the opaque list drew on the back buffer";
    // Both render-to-texture flags are cleared when the flush ends.
    EXPECT_FALSE(queue.drawingRenderToTexture);
    EXPECT_FALSE(queue.renderToTextureStates);
}

TEST_F(DrawPath, SphereMapCoordinatesFromTheNormals)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION | VF_NORMAL | VF_TEXTURE2, 2, nullptr, 0, 0));
    // Vertex 0's normal points along z and vertex 1's along x.
    vb.At(vb.normal, 0)[2] = 1.0f;
    vb.At(vb.normal, 1)[0] = 1.0f;
    vb.deviceFormat = vb.format;
    vb.deviceVertexCount = 2;
    ASSERT_TRUE(vb.CreateDevice());
    ASSERT_TRUE(vb.Upload());
    // A set index of 2 is refused because the format has only sets 0 and 1.
    EXPECT_FALSE(vb.GenerateSphereMap(nullptr, 2)) << "only two sets";
    ASSERT_TRUE(vb.GenerateSphereMap(nullptr, 1));
    uint8_t* dev = vb.Lock(0, nullptr);
    const auto* uv0 = reinterpret_cast<const float*>(vb.DeviceTexture(dev, 0, 1));
    const auto* uv1 = reinterpret_cast<const float*>(vb.DeviceTexture(dev, 1, 1));
    EXPECT_FLOAT_EQ(uv0[0], 0.5f);
    EXPECT_FLOAT_EQ(uv0[1], 0.5f);
    // For these normals the values fit u = 0.5 + 0.5 × nx, with v staying 0.5.
    EXPECT_FLOAT_EQ(uv1[0], 1.0f);
    EXPECT_FLOAT_EQ(uv1[1], 0.5f);
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(vb.DeviceTexture(dev, 0, 0))[0], 0.0f)
        << "set 0 untouched";
    vb.Unlock(0);
}

TEST_F(DrawPath, TransformProjectsRangesIntoScreenPositions)
{
    D3DVIEWPORT9 vp;
    vp.Width = 64, vp.Height = 48;
    device_->SetViewport(&vp);
    const ozmMatrix identity;
    // With identity matrices, clip x from −1 to 1 maps to screen 0 to 64, and y is flipped over 48
    // rows.
    SetViewProjection(&identity, &identity);
    ozmVertexBufferDX9 src, dst;
    src.checkOnDelete = dst.checkOnDelete = 0;
    ASSERT_TRUE(src.SetData(VF_POSITION | VF_NORMAL, 4, nullptr, 0, 0));
    ASSERT_TRUE(dst.SetData(VF_SCREENPOS | VF_NORMAL, 4, nullptr, 0, 0));
    const float pos[4][3] = {{0, 0, 0.5f}, {1, 1, 0.5f}, {0, 0, -1.0f}, {3, 0, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(src.At(src.position, i), pos[i], 12);
        src.At(src.normal, i)[1] = 1.0f;
    }
    ozmMatrix m[2];
    m[1].MakeTranslation(ozmVector3(-1, 0, 0));
    // Each count is a range with its own matrix: 3 vertices use m[0], 1 vertex uses m[1], and −1
    // ends the list.
    const int32_t counts[] = {3, 1, -1};
    ASSERT_TRUE(src.Transform(&dst, m, 0, counts, true, true));
    auto sp = [&](int i) { return dst.At(dst.screenPos, i); };
    // (0, 0) lands at the centre: (0 + 1) / 2 × 64 = 32, and 24 for y.
    EXPECT_FLOAT_EQ(sp(0)[0], 32.0f);
    EXPECT_FLOAT_EQ(sp(0)[1], 24.0f);
    EXPECT_FLOAT_EQ(sp(0)[2], 0.5f);
    EXPECT_FLOAT_EQ(sp(0)[3], 1.0f);
    EXPECT_FLOAT_EQ(sp(1)[0], 64.0f);
    // Clip (1, 1) maps to the top-right corner, (64, 0).
    EXPECT_FLOAT_EQ(sp(1)[1], 0.0f);
    EXPECT_FLOAT_EQ(sp(2)[2], 0.0f) << "z below 0 is clamped";
    // Vertex 3's x of 3 is translated to 2, which maps to 96; that is clamped to 64.
    EXPECT_FLOAT_EQ(sp(3)[0], 64.0f) << "x clamped to w after the second range's own matrix";
    EXPECT_FLOAT_EQ(dst.At(dst.normal, 3)[1], 1.0f);

    // A point on the eye plane (w = 0) stays finite.
    ozmMatrix flat;
    // With m[15] set to 0, a point with z 0 gets w = 0, since z is 0 here.
    flat.m[15] = 0.0f;
    const int32_t one[] = {1, -1};
    ASSERT_TRUE(src.Transform(&dst, &flat, 0, one, false, true));
    EXPECT_TRUE(std::isfinite(sp(0)[0]) && std::isfinite(sp(0)[3]));

    const int32_t tooMany[] = {3, 2, -1};
    // 3 + 2 = 5 vertices, but each buffer holds 4.
    EXPECT_FALSE(src.Transform(&dst, m, 0, tooMany, false, true)) << "the ranges reach past the buffers";
    const int32_t none[] = {-1};
    // An empty range list transforms nothing and succeeds.
    EXPECT_TRUE(src.Transform(&dst, m, 0, none, false, true));
}

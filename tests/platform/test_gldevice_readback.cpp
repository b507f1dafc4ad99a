// Copies between targets and read-backs into system memory: a rectangle of the back buffer or a
// texture target stretched into another keeps its top on top and its colours, point-sampled or
// blended; a read-back into a system-memory texture holds the target as it was when the copy
// was asked for, however much is drawn before the texture is locked; calls that break the rules
// change nothing.
#include "testsupport/headlessdevice.h"

#include <functional>
#include <tuple>
#include <utility>

using namespace gfx;
using namespace zmtest;

namespace {

class ReadBackTest : public HeadlessDeviceTest {
protected:
    // A render target (default pool) or a system-memory texture, 32-bit.
    Texture* MakeTarget(int width, int height, D3DPOOL pool = D3DPOOL_DEFAULT,
                        D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        Texture* t = nullptr;
        const DWORD usage = pool == D3DPOOL_DEFAULT ? DWORD{D3DUSAGE_RENDERTARGET} : DWORD{0};
        EXPECT_EQ(device_->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1,
                                         usage, format, pool, &t),
                  S_OK);
        return t;
    }
    Surface* Level0(Texture* t)
    {
        Surface* s = nullptr;
        EXPECT_EQ(t->GetSurfaceLevel(0, &s), S_OK);
        return s;
    }
    Surface* BackBuffer()
    {
        Surface* s = nullptr;
        EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s), S_OK);
        return s;
    }
    // Four quadrants of the rectangle: red, green over blue, white.
    void DrawQuadrants(float x0, float y0, float x1, float y1)
    {
        UseVertexColour();
        const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        DrawScreenQuad(x0, y0, mx, my, 0xFFFF0000);
        DrawScreenQuad(mx, y0, x1, my, 0xFF00FF00);
        DrawScreenQuad(x0, my, mx, y1, 0xFF0000FF);
        DrawScreenQuad(mx, my, x1, y1, 0xFFFFFFFF);
    }
    // A pixel of a locked texture, as the device's bytes.
    static Bgra At(const D3DLOCKED_RECT& lr, int x, int y)
    {
        const auto* p = static_cast<const uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch + x * 4;
        return Bgra{p[0], p[1], p[2], kAnyAlpha};
    }
    // The centres of the four quadrants of a locked texture of the given size.
    static void ExpectQuadrants(const D3DLOCKED_RECT& lr, int width, int height)
    {
        EXPECT_TRUE(Near(At(lr, width / 4, height / 4), Rgb(255, 0, 0))) << "top left red";
        EXPECT_TRUE(Near(At(lr, width * 3 / 4, height / 4), Rgb(0, 255, 0))) << "top right green";
        EXPECT_TRUE(Near(At(lr, width / 4, height * 3 / 4), Rgb(0, 0, 255))) << "bottom left blue";
        EXPECT_TRUE(Near(At(lr, width * 3 / 4, height * 3 / 4), Rgb(255, 255, 255))) << "bottom right white";
    }
};

TEST_F(ReadBackTest, StretchedRectanglesKeepTheirTopOnTopEitherWay)
{
    // From a rectangle of the back buffer into a smaller target, point-sampled and blended.
    Surface* back = BackBuffer();
    Texture* small = MakeTarget(16, 12);
    Surface* smallSurface = Level0(small);
    DrawQuadrants(8, 4, 40, 28);
    const RECT region{8, 4, 40, 28};
    for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        SCOPED_TRACE(filter == D3DTEXF_POINT ? "point" : "linear");
        ASSERT_EQ(device_->StretchRect(back, &region, smallSurface, nullptr, filter), S_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(small->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
        ExpectQuadrants(lr, 16, 12);
        ASSERT_EQ(small->UnlockRect(0), S_OK);
    }

    // And back, enlarged into another place of the back buffer.
    Clear(0xFF000000);
    const RECT place{32, 24, 64, 48};
    ASSERT_EQ(device_->StretchRect(smallSurface, nullptr, back, &place, D3DTEXF_POINT), S_OK);
    SavePng("stretch_target_to_backbuffer");
    EXPECT_TRUE(Near(Pixel(40, 30), Rgb(255, 0, 0))) << "top left red";
    EXPECT_TRUE(Near(Pixel(56, 30), Rgb(0, 255, 0))) << "top right green";
    EXPECT_TRUE(Near(Pixel(40, 42), Rgb(0, 0, 255))) << "bottom left blue";
    EXPECT_TRUE(Near(Pixel(56, 42), Rgb(255, 255, 255))) << "bottom right white";
    EXPECT_TRUE(Near(Pixel(16, 12), Rgb(0, 0, 0))) << "nothing outside the rectangle";
    smallSurface->Release();
    small->Release();
    back->Release();
}

TEST_F(ReadBackTest, LinearFilteringBlendsWhatPointSamplingPicks)
{
    // Columns of black and white, one pixel each, halved: point sampling keeps one of the two,
    // blending gives grey.
    UseVertexColour();
    for (int x = 0; x < kWidth; x += 2)
        DrawScreenQuad(static_cast<float>(x + 1), 0, static_cast<float>(x + 2), kHeight, 0xFFFFFFFF);
    Surface* back = BackBuffer();
    Texture* half = MakeTarget(kWidth / 2, kHeight / 2);
    Surface* halfSurface = Level0(half);
    for (const auto& [filter, low, high] :
         {std::tuple{D3DTEXF_POINT, 0, 255}, std::tuple{D3DTEXF_LINEAR, 100, 155}}) {
        ASSERT_EQ(device_->StretchRect(back, nullptr, halfSurface, nullptr, filter), S_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(half->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
        const int g = At(lr, 5, 5).g;
        EXPECT_TRUE(filter == D3DTEXF_POINT ? (g == low || g == high) : (g >= low && g <= high))
            << "filter " << filter << " gave " << g;
        ASSERT_EQ(half->UnlockRect(0), S_OK);
    }
    halfSurface->Release();
    half->Release();
    back->Release();
}

TEST_F(ReadBackTest, ReadBackHoldsTheTargetAsItWasWhenAsked)
{
    Texture* target = MakeTarget(16, 12);
    Surface* targetSurface = Level0(target);
    Surface* back = BackBuffer();
    Texture* first = MakeTarget(16, 12, D3DPOOL_SYSTEMMEM);
    Texture* second = MakeTarget(16, 12, D3DPOOL_SYSTEMMEM);
    Surface* firstSurface = Level0(first);
    Surface* secondSurface = Level0(second);

    // Frame 1: the quadrants; frame 2: all yellow. Each read back before the next is drawn and
    // locked only after both.
    DrawQuadrants(0, 0, kWidth, kHeight);
    ASSERT_EQ(device_->StretchRect(back, nullptr, targetSurface, nullptr, D3DTEXF_LINEAR), S_OK);
    ASSERT_EQ(device_->GetRenderTargetData(targetSurface, firstSurface), S_OK);
    ASSERT_EQ(device_->Present(), S_OK);
    Clear(0xFFFFFF00);
    ASSERT_EQ(device_->StretchRect(back, nullptr, targetSurface, nullptr, D3DTEXF_LINEAR), S_OK);
    ASSERT_EQ(device_->GetRenderTargetData(targetSurface, secondSurface), S_OK);
    Clear(0xFF00FFFF);

    D3DLOCKED_RECT lr;
    ASSERT_EQ(first->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    {
        SCOPED_TRACE("the first read-back");
        ExpectQuadrants(lr, 16, 12);
    }
    ASSERT_EQ(first->UnlockRect(0), S_OK);
    ASSERT_EQ(second->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 11}, std::pair{15, 11}})
        EXPECT_TRUE(Near(At(lr, x, y), Rgb(255, 255, 0))) << "the second read-back, at " << x << ", " << y;
    ASSERT_EQ(second->UnlockRect(0), S_OK);
    // Locked again without a new read-back: the same pixels.
    ASSERT_EQ(first->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    ExpectQuadrants(lr, 16, 12);
    ASSERT_EQ(first->UnlockRect(0), S_OK);

    for (Surface* s : {firstSurface, secondSurface, targetSurface, back})
        s->Release();
    for (Texture* t : {first, second, target})
        t->Release();
}

TEST_F(ReadBackTest, CopiesAgainstTheRulesAreRefused)
{
    Texture* target = MakeTarget(16, 12);
    Texture* other = MakeTarget(16, 12);
    Texture* memory = MakeTarget(16, 12, D3DPOOL_SYSTEMMEM);
    Texture* smaller = MakeTarget(8, 6, D3DPOOL_SYSTEMMEM);
    Texture* xrgb = MakeTarget(16, 12, D3DPOOL_SYSTEMMEM, D3DFMT_X8R8G8B8);
    Texture* plain = MakeTexture(16, 12, std::vector<uint32_t>(16 * 12, 0xFF102030));
    Surface* t = Level0(target);
    Surface* o = Level0(other);
    Surface* m = Level0(memory);
    Surface* s = Level0(smaller);
    Surface* x = Level0(xrgb);
    Surface* p = Level0(plain);
    Surface* back = BackBuffer();
    const RECT outside{0, 0, 17, 12}, empty{4, 4, 4, 8};
    struct Case {
        const char* what;
        std::function<Result()> call;
    } cases[] = {
        {"stretch from nothing",
         [&] { return device_->StretchRect(nullptr, nullptr, t, nullptr, D3DTEXF_POINT); }},
        {"stretch into itself", [&] { return device_->StretchRect(t, nullptr, t, nullptr, D3DTEXF_POINT); }},
        {"stretch from a plain texture",
         [&] { return device_->StretchRect(p, nullptr, t, nullptr, D3DTEXF_POINT); }},
        {"stretch into system memory",
         [&] { return device_->StretchRect(t, nullptr, m, nullptr, D3DTEXF_POINT); }},
        {"stretch from outside",
         [&] { return device_->StretchRect(t, &outside, o, nullptr, D3DTEXF_POINT); }},
        {"stretch into nothing",
         [&] { return device_->StretchRect(back, nullptr, o, &empty, D3DTEXF_LINEAR); }},
        {"stretch anisotropic",
         [&] { return device_->StretchRect(t, nullptr, o, nullptr, D3DTEXF_ANISOTROPIC); }},
        {"read back the back buffer", [&] { return device_->GetRenderTargetData(back, m); }},
        {"read back a plain texture", [&] { return device_->GetRenderTargetData(p, m); }},
        {"read back into a target", [&] { return device_->GetRenderTargetData(t, o); }},
        {"read back into a smaller texture", [&] { return device_->GetRenderTargetData(t, s); }},
        {"read back into another format", [&] { return device_->GetRenderTargetData(t, x); }},
        {"read back into nothing", [&] { return device_->GetRenderTargetData(t, nullptr); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), D3DERR_INVALIDCALL) << c.what;
    EXPECT_FALSE(memory->cardNewer) << "no read-back was started";
    EXPECT_FALSE(other->cardNewer) << "nothing was copied";
    for (Surface* surface : {t, o, m, s, x, p, back})
        surface->Release();
    for (Texture* texture : {target, other, memory, smaller, xrgb, plain})
        texture->Release();
}

} // namespace

// Textures and image captures on the headless OpenGL device: format choice, uploads into each
// format read back, drawn pictures the right way up, render targets, mip levels, cube maps.
#include "engine/load/ozmbytes.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmimagefile.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/texture/ozmtexture.h"
#include "imagetestutil.h"
#include "testsupport/enginedevice.h"
#include "testsupport/testsupport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using imgtest::MakeImage;
using imgtest::PixelAt;

// Quadrants: red top left, green top right, blue bottom left, white bottom right.
uint32_t Quadrants(int x, int y, int w, int h)
{
    // Integer halves split the picture: for w = 8, columns 0 to 3 are left and 4 to 7 right; for h
    // = 4, rows 0 and 1 are top. Colours are 0xAARRGGBB words, all opaque.
    const bool right = x >= w / 2;
    const bool bottom = y >= h / 2;
    return bottom ? (right ? 0xFFFFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
}

class TextureDevice : public zmtest::EngineDeviceTest {
protected:
    ozmEngineCore engine_; // textures upload only with an engine
};

TEST_F(TextureDevice, FormatFollowsAlphaAndRawRecords)
{
    auto opaque = MakeImage(8, 8, [](int x, int y) { return Quadrants(x, y, 8, 8); });
    ozmTexture plain;
    // release() makes the unique_ptr let go, so it does not delete the image the texture now
    // holds.
    plain.SetImage(opaque.release());
    ASSERT_TRUE(plain.Recreate(0, true));
    EXPECT_EQ(plain.GetFormat(), gfx::D3DFMT_X8R8G8B8);

    auto translucent = MakeImage(8, 8, [](int, int) { return 0x80FF0000u; });
    translucent->hasAlpha = true;
    ozmTexture alpha;
    alpha.SetImage(translucent.release());
    ASSERT_TRUE(alpha.Recreate(0, true));
    EXPECT_EQ(alpha.GetFormat(), gfx::D3DFMT_A8R8G8B8);

    // On a 16-bit display the 16-bit alpha format comes first.
    ozmGetTextureEnvironment().displayFormat = gfx::D3DFMT_R5G6B5;
    auto again = MakeImage(8, 8, [](int, int) { return 0x80FF0000u; });
    again->hasAlpha = true;
    ozmTexture sixteen;
    sixteen.SetImage(again.release());
    ASSERT_TRUE(sixteen.Recreate(0, true));
    EXPECT_EQ(sixteen.GetFormat(), gfx::D3DFMT_A1R5G5B5);
    // The texture environment is shared by every test, so the display format goes back to the
    // 32-bit default once the check is done.
    ozmGetTextureEnvironment().displayFormat = gfx::D3DFMT_X8R8G8B8;

    // DDS pictures keep their own layout: DXT5, and 32 bits without alpha as X8R8G8B8.
    struct Raw {
        ozmDdsCoding coding;
        gfx::D3DFORMAT format;
    } raws[] = {{ozmDdsCoding::DXT5, gfx::D3DFMT_DXT5},
                {ozmDdsCoding::DXT1, gfx::D3DFMT_DXT1},
                {ozmDdsCoding::X8R8G8B8, gfx::D3DFMT_X8R8G8B8},
                {ozmDdsCoding::A8R8G8B8, gfx::D3DFMT_A8R8G8B8}};
    for (const Raw& r : raws) {
        auto src = MakeImage(16, 8, imgtest::Busy);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteDds(*src, {r.coding, true}, file));
        ozmTexture t;
        t.SetImage(ozmDdsReader::Decode(file.data(), file.size()));
        ASSERT_NE(t.GetImage(), nullptr);
        ASSERT_TRUE(t.Recreate(0, true));
        EXPECT_EQ(t.GetFormat(), r.format);
        // Every device level received the image level of its size.
        auto* tex = static_cast<gfx::Texture*>(t.GetDeviceTexture());
        // A 16 x 8 picture with a full chain has five levels: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x
        // 1.
        ASSERT_EQ(tex->GetLevelCount(), 5u);
        for (uint32_t level = 0; level < tex->GetLevelCount(); ++level) {
            // The first argument of LevelData picks the face, 0 for a plain texture; the cube test
            // reads faces 0 to 5.
            const std::vector<uint8_t>& data = tex->LevelData(0, level);
            // Sizes and bytes must match exactly: raw DDS levels reach the device without any
            // conversion.
            ASSERT_EQ(data.size(), t.GetImage()->levelSize[level]) << "level " << level;
            EXPECT_EQ(
                std::memcmp(data.data(), t.GetImage()->GetLevelData(static_cast<int>(level)), data.size()),
                0);
        }
    }
}

TEST_F(TextureDevice, CopyImageIntoEachFormatReadsBack)
{
    auto src = MakeImage(4, 2, [](int x, int y) {
        const uint32_t v[8] = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF,
                               0xFF000000, 0xFF808080, 0xFFF0F0F0, 0xFF101010};
        return v[y * 4 + x];
    });
    const gfx::D3DFORMAT formats[] = {gfx::D3DFMT_A8R8G8B8, gfx::D3DFMT_X8R8G8B8, gfx::D3DFMT_R5G6B5,
                                      gfx::D3DFMT_X1R5G5B5, gfx::D3DFMT_A1R5G5B5, gfx::D3DFMT_A4R4G4B4,
                                      gfx::D3DFMT_X4R4G4B4, gfx::D3DFMT_R8G8B8};
    for (gfx::D3DFORMAT format : formats) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        ozmGetTextureEnvironment().displayFormat = format; // plain pictures take the display's format
        ozmTexture t;
        t.SetImage(src->Clone());
        // Recreate's second argument decides whether the image survives the upload: false here
        // drops it, while true in the test above kept it for comparing levels.
        ASSERT_TRUE(t.Recreate(0, false));
        ASSERT_EQ(t.GetFormat(), format);
        ASSERT_EQ(t.GetImage(), nullptr) << "dropped after upload";
        // Levels of 4 x 2, 2 x 1 and 1 x 1 give 32 + 8 + 4 = 44 bytes, the same figure expected
        // for every format in the list.
        EXPECT_EQ(t.GetVideoMemorySize(), 4u * 4 * 2 + 4u * 2 * 1 + 4u * 1 * 1) << "every level counted";
        // Level 0 back into a new 32-bit image.
        ASSERT_TRUE(t.ReadBack());
        ASSERT_NE(t.GetImage(), nullptr);
        const ozmPixelFormat f = ozmDescribeFormat(format);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t in = PixelAt(*src, x, y);
                uint32_t a, r, g, b;
                // Packing the source channels into the format and unpacking them again gives
                // exactly the precision that format keeps, so the read-back must match that rather
                // than the source.
                f.Unpack(f.Pack(in >> 24, (in >> 16) & 255, (in >> 8) & 255, in & 255), a, r, g, b);
                const uint32_t want = a << 24 | r << 16 | g << 8 | b;
                EXPECT_EQ(PixelAt(*t.GetImage(), x, y), want) << x << ", " << y;
            }
    }
    ozmGetTextureEnvironment().displayFormat = gfx::D3DFMT_X8R8G8B8;
}

TEST_F(TextureDevice, DrawnTexturesAreTheRightWayUp)
{
    // A plain texture, a flipped upload, a colour-keyed one and a DXT1 one side by side.
    auto quads = MakeImage(8, 8, [](int x, int y) { return Quadrants(x, y, 8, 8); });
    std::vector<uint8_t> dds;
    ASSERT_TRUE(ozmWriteDds(*quads, {ozmDdsCoding::DXT1, false}, dds));
    // Each texture is drawn 16 pixels wide at x0, so the four sit at 0, 16, 32 and 48, each 8 x 8
    // texture stretched to two pixels a texel.
    struct Shown {
        ozmImage* image;
        uint32_t flags;
        float x0;
    } shown[] = {{quads->Clone(), 0, 0},
                 {quads->Clone(), OZM_TEX_FLIP, 16},
                 {quads->Clone(), OZM_TEX_KEY_WHITE, 32},
                 {ozmDdsReader::Decode(dds.data(), dds.size()), 0, 48}};
    std::vector<std::unique_ptr<ozmTexture>> textures;
    ASSERT_EQ(device_->BeginScene(), gfx::S_OK);
    for (const Shown& s : shown) {
        auto t = std::make_unique<ozmTexture>();
        t->AssignImage(s.image, 0, s.flags, -1);
        // hasAlpha is set between AssignImage and Recreate; the keyed texture's A8R8G8B8 format is
        // checked further down.
        if (s.flags & OZM_TEX_KEY_WHITE)
            s.image->hasAlpha = true;
        ASSERT_TRUE(t->Recreate(0, true));
        DrawTexturedQuad(t->GetDeviceTexture(), s.x0, 0, s.x0 + 16, 16);
        textures.push_back(std::move(t));
    }
    ASSERT_EQ(device_->EndScene(), gfx::S_OK);
    SavePng("texture_orientation");
    const std::vector<uint8_t> px = ReadAll();
    // Plain: red top left, green top right, blue bottom left, white bottom right.
    EXPECT_EQ(RgbAt(px, 2, 2), 0xFF0000u);
    EXPECT_EQ(RgbAt(px, 13, 2), 0x00FF00u);
    EXPECT_EQ(RgbAt(px, 2, 13), 0x0000FFu);
    EXPECT_EQ(RgbAt(px, 13, 13), 0xFFFFFFu);
    // Flipped rows: blue on top.
    EXPECT_EQ(RgbAt(px, 18, 2), 0x0000FFu);
    EXPECT_EQ(RgbAt(px, 18, 13), 0xFF0000u);
    // The colour-keyed texture keeps its colours (no blending here) and is upright.
    EXPECT_EQ(RgbAt(px, 34, 2), 0xFF0000u);
    EXPECT_EQ(textures[2]->GetFormat(), gfx::D3DFMT_A8R8G8B8);
    // DXT1: block-compressed but flat quadrants come through exactly.
    EXPECT_EQ(RgbAt(px, 50, 2), 0xFF0000u);
    EXPECT_EQ(RgbAt(px, 61, 13), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(px, 50, 13), 0x0000FFu);
    // The same frame captured into an image: top row first, channels in their places.
    ozmImage capture;
    // nullptr reads the whole render target; the alpha byte is masked off since only colour is
    // compared.
    ASSERT_TRUE(capture.ReadSurface(device_, nullptr));
    EXPECT_EQ(PixelAt(capture, 2, 2) & 0x00FFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(capture, 13, 2) & 0x00FFFFFF, 0x00FF00u);
    EXPECT_EQ(PixelAt(capture, 2, 13) & 0x00FFFFFF, 0x0000FFu);
    EXPECT_EQ(PixelAt(capture, 18, 2) & 0x00FFFFFF, 0x0000FFu);
}

TEST_F(TextureDevice, ColourKeyAlphaInTheTexture)
{
    auto img = MakeImage(2, 1, [](int x, int) { return x ? 0x80FFFFFFu : 0x20102030u; });
    img->hasAlpha = true;
    ozmTexture t;
    t.AssignImage(img.release(), 0, OZM_TEX_KEY_WHITE, -1);
    ASSERT_TRUE(t.Recreate(0, true));
    const std::vector<uint8_t>& level = static_cast<gfx::Texture*>(t.GetDeviceTexture())->LevelData(0, 0);
    uint32_t texel[2];
    std::memcpy(texel, level.data(), 8);
    // The stored alphas do not survive: 0x20 on the dark pixel becomes 0xFF and 0x80 on white
    // becomes 0x00.
    EXPECT_EQ(texel[0], 0xFF102030u) << "other colours fully opaque";
    EXPECT_EQ(texel[1], 0x00FFFFFFu) << "white fully transparent";
}

TEST_F(TextureDevice, RenderTargetTexture)
{
    ozmTexture target;
    ASSERT_TRUE(target.Create(32, 16, OZM_TEX_RENDER_TARGET, 0, false, nullptr));
    ASSERT_TRUE(target.GetDeviceTexture()->IsRenderTarget());
    // GetRenderTarget and GetSurfaceLevel each hand back a reference, released once the back
    // buffer is set again.
    gfx::Surface* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), gfx::S_OK);
    gfx::Surface* surface = nullptr;
    ASSERT_EQ(static_cast<gfx::Texture*>(target.GetDeviceTexture())->GetSurfaceLevel(0, &surface), gfx::S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, surface), gfx::S_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0), gfx::S_OK);
    gfx::RECT corner{0, 0, 4, 2};
    // RECT edges are exclusive on the right and bottom, so the yellow corner covers columns 0 to 3
    // and rows 0 and 1.
    ASSERT_EQ(device_->Clear(1, &corner, gfx::D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0), gfx::S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer), gfx::S_OK);
    surface->Release();
    backBuffer->Release();
    ASSERT_TRUE(target.ReadBack());
    ASSERT_NE(target.GetImage(), nullptr);
    EXPECT_EQ(target.GetImage()->width[0], 32);
    // 31, 15 is the pixel farthest from the corner and keeps the first clear colour.
    EXPECT_EQ(PixelAt(*target.GetImage(), 31, 15) & 0x00FFFFFF, 0x204080u);
    EXPECT_EQ(PixelAt(*target.GetImage(), 0, 0) & 0x00FFFFFF, 0xFFFF00u)
        << "the top-left corner reads back at the top";
}

TEST_F(TextureDevice, SizesFollowTheDevice)
{
    ozmGetTextureEnvironment().maxTextureWidth = 16;
    ozmGetTextureEnvironment().maxTextureHeight = 16;
    auto wide = MakeImage(100, 30, imgtest::Busy);
    ozmTexture t;
    t.SetImage(wide.release());
    ASSERT_TRUE(t.Recreate(0, true));
    // Each side is limited on its own: 100 x 30 becomes 16 x 16, so the aspect ratio is not kept.
    EXPECT_EQ(t.GetWidth(), 16);
    EXPECT_EQ(t.GetHeight(), 16);
    // Level 0 samples the 100 x 30 picture by nearest neighbour.
    const std::vector<uint8_t>& level = static_cast<gfx::Texture*>(t.GetDeviceTexture())->LevelData(0, 0);
    uint32_t texel;
    // Texel (7, 5) of level 0: rows of 16 texels at four bytes each give offset (5 * 16 + 7) * 4 =
    // 348.
    std::memcpy(&texel, level.data() + (5 * 16 + 7) * 4, 4);
    // Nearest neighbour by integer scaling: x = 7 * 100 / 16 = 43 and y = 5 * 30 / 16 = 9 in the
    // source.
    EXPECT_EQ(texel & 0x00FFFFFF, imgtest::Busy(7 * 100 / 16, 5 * 30 / 16) & 0x00FFFFFF);
}

TEST_F(TextureDevice, ReadSurfaceOrientationAndChannelOrder)
{
    // Red on the top half, blue on the bottom half, a green column at x = 10.
    ASSERT_EQ(device_->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), gfx::S_OK);
    gfx::RECT top{0, 0, kWidth, kHeight / 2};
    ASSERT_EQ(device_->Clear(1, &top, gfx::D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), gfx::S_OK);
    gfx::RECT column{10, 0, 11, kHeight};
    ASSERT_EQ(device_->Clear(1, &column, gfx::D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), gfx::S_OK);
    SavePng("read_surface_source");

    ozmImage whole;
    ASSERT_TRUE(whole.ReadSurface(device_, nullptr));
    ASSERT_EQ(whole.width[0], kWidth);
    ASSERT_EQ(whole.height[0], kHeight);
    EXPECT_EQ(PixelAt(whole, 0, 0) & 0x00FFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(whole, 0, kHeight - 1) & 0x00FFFFFF, 0x0000FFu);
    EXPECT_EQ(PixelAt(whole, 10, 5) & 0x00FFFFFF, 0x00FF00u);

    // A region of 10 x 7 is cut to 8 x 4; a smaller 24-bit image is scaled into.
    ozmImage cut;
    ozmRegion region{6, 15, 22, 28};
    ASSERT_TRUE(cut.ReadSurface(device_, &region));
    EXPECT_EQ(cut.width[0], 8);
    EXPECT_EQ(cut.height[0], 4);
    EXPECT_EQ(PixelAt(cut, 4, 0) & 0x00FFFFFF, 0x00FF00u) << "column 10 is the region's fifth";
    EXPECT_EQ(PixelAt(cut, 0, 1) & 0x00FFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(cut, 0, 2) & 0x00FFFFFF, 0x0000FFu);

    ozmImage small;
    ASSERT_TRUE(small.Create(32, 24, 24, 1.0f, false));
    // The image already exists at 32 x 24 and 24 bits, so the capture is scaled into that size and
    // layout instead of taking the target's.
    ASSERT_TRUE(small.ReadSurface(device_, nullptr));
    const uint8_t* p = small.GetLevelData(0);
    EXPECT_EQ(p[2], 0xFF) << "red first row, as blue, green, red bytes";
    EXPECT_EQ(p[0], 0x00);
    EXPECT_EQ(p[5 * 3 + 1], 0xFF) << "column 5 of 32 samples column 10 of 64";
}

TEST_F(TextureDevice, DrawToSurfaceStaysInside)
{
    // With h = 4 the picture has two rows per quadrant, so drawn at (20, 10) it covers columns 20
    // to 27 and rows 10 to 13.
    auto img = MakeImage(8, 4, [](int x, int y) { return Quadrants(x, y, 8, 4); });
    ASSERT_TRUE(img->DrawToSurface(device_, 20, 10));
    SavePng("draw_to_surface");
    const std::vector<uint8_t> px = ReadAll();
    EXPECT_EQ(RgbAt(px, 20, 10), 0xFF0000u);
    EXPECT_EQ(RgbAt(px, 27, 13), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(px, 20, 13), 0x0000FFu);
    EXPECT_EQ(RgbAt(px, 19, 10), 0x000000u);
    // Each refused call would spill over an edge: 7 columns left for an 8-wide picture, 3 rows
    // left for a 4-high one, or a negative x.
    EXPECT_FALSE(img->DrawToSurface(device_, kWidth - 7, 0));
    EXPECT_FALSE(img->DrawToSurface(device_, 0, kHeight - 3));
    EXPECT_FALSE(img->DrawToSurface(device_, -1, 0));
    // The draw at (-1, 0) would have covered pixel (0, 0), so black there shows no refused draw
    // was done in part.
    EXPECT_EQ(RgbAt(ReadAll(), 0, 0), 0x000000u) << "a refused draw leaves the target alone";
    // A 24-bit picture is read as three bytes a pixel.
    ozmImage rgb;
    ASSERT_TRUE(rgb.Create(2, 1, 24, 1.0f, false));
    const uint8_t bytes[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(rgb.GetLevelData(0), bytes, 6);
    ASSERT_TRUE(rgb.DrawToSurface(device_, 0, 40));
    const std::vector<uint8_t> after = ReadAll();
    // Bytes 10 20 30 are read as blue, green, red, giving RGB 0x302010; the second pixel likewise
    // gives 0x605040.
    EXPECT_EQ(RgbAt(after, 0, 40), 0x302010u);
    EXPECT_EQ(RgbAt(after, 1, 40), 0x605040u);
}

// A cube-map DDS: six 4 x 4 A8R8G8B8 faces of one colour each, one level.
std::vector<uint8_t> CubeFile()
{
    std::vector<uint8_t> f = {'D', 'D', 'S', ' '};
    ozmPutU32(f, 124);
    ozmPutU32(f, 0x100F);
    ozmPutU32(f, 4);
    ozmPutU32(f, 4);
    ozmPutU32(f, 16);
    ozmPutU32(f, 0);
    ozmPutU32(f, 1);
    f.insert(f.end(), 44, 0);
    ozmPutU32(f, 32);
    ozmPutU32(f, 0x41);
    ozmPutU32(f, 0);
    for (uint32_t v : {32u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u})
        ozmPutU32(f, v);
    ozmPutU32(f, 0x1008);
    ozmPutU32(f, 0xFE00);
    f.insert(f.end(), 12, 0);
    // The header written above takes 128 bytes; then come six faces of 16 texels at four bytes
    // each, face k grey at (k + 1) * 0x10 per channel, e.g. face 0 0xFF101010, face 5 0xFF606060.
    for (uint32_t face = 0; face < 6; ++face)
        for (int i = 0; i < 16; ++i)
            ozmPutU32(f, 0xFF000000u | (face + 1) * 0x101010u);
    return f;
}

TEST_F(TextureDevice, CubeMapFromItsFile)
{
    ozmRegisterStandardImageReaders();
    zmtest::TempDir dir;
    const std::vector<uint8_t> file = CubeFile();
    zmtest::WriteBytes(dir / "sky.dds", file.data(), file.size());
    ozmTexture cube;
    ASSERT_TRUE(cube.LoadFromFile((dir / "sky.dds").c_str(), 0, OZM_TEX_CUBE_MAP, -1));
    EXPECT_EQ(cube.GetImage(), nullptr);
    ASSERT_TRUE(cube.Recreate(0, false));
    ASSERT_NE(cube.GetDeviceTexture(), nullptr);
    EXPECT_EQ(cube.GetDeviceTexture()->GetType(), gfx::D3DRTYPE_CUBETEXTURE);
    for (uint32_t face = 0; face < 6; ++face) {
        uint32_t texel;
        // Offset 20 is texel 5 of the face's first level; every texel of a face has the same
        // colour, so any one would do.
        std::memcpy(&texel, cube.GetDeviceTexture()->LevelData(face, 0).data() + 20, 4);
        EXPECT_EQ(texel, 0xFF000000u | (face + 1) * 0x101010u) << "face " << face;
    }
    EXPECT_EQ(cube.Lock(0, nullptr), nullptr) << "cube maps are not locked as plain textures";

    // A plain picture is not a cube map.
    std::vector<uint8_t> flat(file.begin(), file.end());
    // Byte 113 lies in the 0xFE00 value CubeFile writes at bytes 112 to 115; the copy differs from
    // the cube file only there.
    flat[113] = 0;
    zmtest::WriteBytes(dir / "flat.dds", flat.data(), flat.size());
    ozmTexture notCube;
    ASSERT_TRUE(notCube.LoadFromFile((dir / "flat.dds").c_str(), 0, OZM_TEX_CUBE_MAP, -1));
    // Loading still succeeds with OZM_TEX_CUBE_MAP; the mismatch is only refused when Recreate
    // builds the device texture.
    EXPECT_FALSE(notCube.Recreate(0, false));
}

} // namespace

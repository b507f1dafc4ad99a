// The movie's texture renderer on the headless device: which media types it takes, the size and
// row length it takes from them, and pictures of either row order copied the right way up.
#include "app/movie/texturerenderer.h"

#include "movietestsupport.h"
#include "testsupport/enginedevice.h"

#include <vector>

namespace {

using platform::MovieFormatType;
using platform::MovieMajorType;
using platform::MovieMediaType;
using platform::MovieSubtype;

// Tests that make textures need the headless device and an engine; the two plain TESTs below need
// neither.
class TextureRendererTest : public zmtest::EngineDeviceTest {
protected:
    ozmEngineCore engine_; // textures upload only with an engine
};

// Builds a media type for the cases, 8 wide and -4 high by default; a negative height is a
// top-row-first picture of that many rows, as the row-order test shows.
MovieMediaType Type(MovieFormatType format, MovieMajorType major, MovieSubtype subtype, int32_t w = 8,
                    int32_t h = -4)
{
    MovieMediaType t;
    t.formatType = format;
    t.majorType = major;
    t.subtype = subtype;
    t.width = w;
    t.height = h;
    return t;
}

// With no VideoInfo header the answer is kMovieInvalidArgument even for audio; with the header
// present, any other kind or layout than 24-bit RGB video gives kMovieFailed.
TEST(TextureRenderer, TakesOnlyVideoOfAKnownSizeAs24BitRgbCheckedInOrder)
{
    struct Case {
        MovieMediaType type;
        int32_t result;
    } cases[] = {
        {Type(MovieFormatType::VideoInfo, MovieMajorType::Video, MovieSubtype::Rgb24), kMovieOk},
        {Type(MovieFormatType::None, MovieMajorType::Video, MovieSubtype::Rgb24), kMovieInvalidArgument},
        // The picture header is checked first, then the kind, then the layout.
        {Type(MovieFormatType::None, MovieMajorType::Audio, MovieSubtype::Other), kMovieInvalidArgument},
        {Type(MovieFormatType::VideoInfo, MovieMajorType::Audio, MovieSubtype::Rgb24), kMovieFailed},
        {Type(MovieFormatType::VideoInfo, MovieMajorType::Other, MovieSubtype::Other), kMovieFailed},
        {Type(MovieFormatType::VideoInfo, MovieMajorType::Video, MovieSubtype::Other), kMovieFailed},
    };
    TextureRenderer renderer;
    for (const Case& c : cases)
        EXPECT_EQ(renderer.CheckMediaType(c.type), c.result)
            << static_cast<int>(c.type.formatType) << "/" << static_cast<int>(c.type.majorType) << "/"
            << static_cast<int>(c.type.subtype);
    EXPECT_EQ(renderer.GetTexture(), nullptr) << "checking makes no texture";
}

TEST_F(TextureRendererTest, SizeAndRowLengthComeFromTheTypeAndTheTextureIsRemadeAtANewSize)
{
    TextureRenderer renderer;
    struct Case {
        int32_t width, height;
        int32_t wantHeight, wantPitch;
    } cases[] = {{321, 7, 7, 964}, {320, -5, 5, 960}, {1, 1, 1, 4}, {6, -2, 2, 20}};
    ozmTexture* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        ASSERT_EQ(renderer.SetMediaType(Type(MovieFormatType::VideoInfo, MovieMajorType::Video,
                                             MovieSubtype::Rgb24, c.width, c.height)),
                  kMovieOk);
        EXPECT_EQ(renderer.GetWidth(), c.width);
        EXPECT_EQ(renderer.GetHeight(), c.wantHeight);
        EXPECT_EQ(renderer.GetPitch(), c.wantPitch);
        ASSERT_NE(renderer.GetTexture(), nullptr);
        // The first texture is kept so every later size can be checked against that same object.
        if (!first)
            first = renderer.GetTexture();
        EXPECT_EQ(renderer.GetTexture(), first) << "the same texture object, made again";
        EXPECT_EQ(first->GetWidth(), c.width);
        EXPECT_EQ(first->GetHeight(), c.wantHeight);
        EXPECT_TRUE(first->HasDeviceTexture());
    }
}

TEST_F(TextureRendererTest, ATextureThatCannotBeMadeRefusesTheType)
{
    TextureRenderer renderer;
    // With no device in the texture environment no texture can be made, so the type is refused and
    // a later sample has nowhere to go.
    ozmGetTextureEnvironment().device = nullptr;
    EXPECT_EQ(
        renderer.SetMediaType(Type(MovieFormatType::VideoInfo, MovieMajorType::Video, MovieSubtype::Rgb24)),
        kMovieTypeNotAccepted);
    platform::MovieSample sample;
    std::vector<uint8_t> pixels(64 * 4, 0);
    sample.pixels = pixels.data();
    sample.size = pixels.size();
    EXPECT_EQ(renderer.DoRenderSample(sample), kMovieFailed);
}

TEST_F(TextureRendererTest, PicturesOfEitherRowOrderReachTheTextureTheRightWayUp)
{
    // A 5 x 4 picture: rows red, green, blue, white from the top.
    const int w = 5, h = 4;
    const uint32_t rows[h] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const int pitch = 16; // 15 bytes a row, padded to 16
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom row first" : "top row first");
        // Each pixel's bytes are stored blue, green, red by the shifts below; bottom-up order puts
        // the top row last in the buffer.
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int row = bottomUp ? h - 1 - y : y;
                uint8_t* p = &pixels[static_cast<size_t>(row) * pitch + static_cast<size_t>(x) * 3];
                p[0] = static_cast<uint8_t>(rows[y]);
                p[1] = static_cast<uint8_t>(rows[y] >> 8);
                p[2] = static_cast<uint8_t>(rows[y] >> 16);
            }
        TextureRenderer renderer;
        ASSERT_EQ(renderer.SetMediaType(Type(MovieFormatType::VideoInfo, MovieMajorType::Video,
                                             MovieSubtype::Rgb24, w, bottomUp ? h : -h)),
                  kMovieOk);
        ASSERT_EQ(renderer.GetPitch(), pitch);
        platform::MovieSample sample;
        sample.pixels = pixels.data();
        // pitch*h is 64 bytes: 63 is refused, 64 accepted.
        sample.size = pixels.size() - 1;
        EXPECT_EQ(renderer.DoRenderSample(sample), kMovieFailed) << "a picture one byte short is refused";
        sample.size = pixels.size();
        ASSERT_EQ(renderer.DoRenderSample(sample), kMovieOk);
        // Every texture row must carry its row's colour counted from the top, whichever order the
        // buffer used.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(movietest::TexturePixel(*renderer.GetTexture(), x, y), rows[y]) << x << ", " << y;
    }
}

TEST(TextureRenderer, NoPictureIsTakenBeforeAType)
{
    TextureRenderer renderer;
    std::vector<uint8_t> pixels(64, 0);
    platform::MovieSample sample;
    sample.pixels = pixels.data();
    sample.size = pixels.size();
    // No SetMediaType came first, so the renderer has no size for the sample and refuses it.
    EXPECT_EQ(renderer.DoRenderSample(sample), kMovieFailed);
}

} // namespace

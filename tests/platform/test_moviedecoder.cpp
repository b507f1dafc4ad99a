// The movie decode chain: movies made here in each container the player reads come out as
// 24-bit RGB pictures in order, top row first, at the movie's size and on time; files that are
// no movie are refused; a picture stored bottom-up is turned the right way up.
#include "platform/movie/moviedecoder.h"

#include "testsupport/pictureoutput.h"
#include "testsupport/songfiles.h"
#include "testsupport/testmovies.h"
#include "testsupport/testsupport.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::MovieDecoder;
using platform::MovieRead;
using platform::MovieSample;

// The sample's pixel as 0xRRGGBB (rows of blue-green-red bytes, top row first).
uint32_t SamplePixel(const MovieSample& s, int pitch, int x, int y)
{
    // Each row is 3 bytes a pixel plus padding up to the pitch. For example pitch 964, x 2 and y 1
    // give offset 970. The size_t casts keep the product out of int arithmetic.
    const uint8_t* p = s.pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3;
    // The bytes run blue, green, red, so p[2] becomes the top byte; this lets the result be
    // compared directly with 0xRRGGBB constants.
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// The file name's extension picks the container. The codec is handed to WriteTestMovie, and sound
// both adds a sound track and is the expected answer of HasAudio.
struct MovieCase {
    const char* name;
    const char* codec;
    bool sound;
};
const MovieCase kMovies[] = {{"mpeg4.avi", "mpeg4", false},
                             {"mpeg1.mpg", "mpeg1video", true},
                             {"mpeg2.mpg", "mpeg2video", false},
                             {"mpeg4.mp4", "mpeg4", false}};

// Thread count of this process.
size_t Threads()
{
    // Counts the entries of /proc/self/task, where Linux lists one entry per thread of the
    // process.
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST(MovieDecoder, EveryContainerGivesItsPicturesInOrderTopRowFirstAndOnTime)
{
    zmtest::TempDir dir;
    for (const MovieCase& c : kMovies) {
        SCOPED_TRACE(c.name);
        zmtest::TestMovieSpec spec;
        spec.codec = c.codec;
        spec.withSound = c.sound;
        std::string error;
        ASSERT_TRUE(zmtest::WriteTestMovie(dir / c.name, spec, &error)) << error;

        MovieDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(dir / c.name, error)) << error;
        const platform::MovieMediaType& type = decoder.GetMediaType();
        EXPECT_EQ(type.formatType, platform::MovieFormatType::VideoInfo);
        EXPECT_EQ(type.majorType, platform::MovieMajorType::Video);
        EXPECT_EQ(type.subtype, platform::MovieSubtype::Rgb24);
        EXPECT_EQ(type.width, spec.width);
        EXPECT_EQ(type.height, -spec.height) << "handed on top row first";
        EXPECT_EQ(decoder.HasAudio(), c.sound);

        // The row pitch is padded to four bytes, and a frame's sample holds pitch times height
        // bytes.
        const int pitch = platform::MoviePicture::RowPitch(spec.width);
        // The second pass runs after Rewind and must give the same pictures, with times starting
        // from 0 again.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < spec.frames; ++i) {
                MovieSample s;
                ASSERT_EQ(decoder.ReadFrame(s), MovieRead::Frame) << "pass " << pass << " frame " << i;
                EXPECT_EQ(s.size, static_cast<size_t>(pitch) * spec.height);
                // 40 ms a picture, that is 25 a second: frame 3 is due at 120 ms.
                EXPECT_EQ(s.timeMs, i * 40) << "frame " << i;
                EXPECT_EQ(s.durationMs, 40);
                // The top band is white in every picture, and the bottom band changes colour with
                // the frame number. Reading both rows 4 from the edges shows a picture turned
                // upside down, a frame skipped or repeated; NearColour allows for lossy codecs.
                EXPECT_TRUE(zmtest::NearColour(SamplePixel(s, pitch, spec.width / 2, 4), 0xFFFFFF))
                    << "top band, frame " << i;
                EXPECT_TRUE(zmtest::NearColour(SamplePixel(s, pitch, spec.width / 2, spec.height - 4),
                                               zmtest::TestMovieColour(i)))
                    << "frame " << i;
            }
            MovieSample end;
            EXPECT_EQ(decoder.ReadFrame(end), MovieRead::End);
            // Reading past the end keeps answering End, not Error.
            EXPECT_EQ(decoder.ReadFrame(end), MovieRead::End) << "the end stays the end";
            // An assertion, because the second pass depends on the decoder being back at the first
            // picture.
            ASSERT_TRUE(decoder.Rewind()) << "back to the first picture";
        }
    }
}

TEST(MovieDecoder, DecodesOnTheCallersThreadOnly)
{
    zmtest::TempDir dir;
    zmtest::TestMovieSpec spec;
    spec.width = 320;
    spec.height = 240;
    ASSERT_TRUE(zmtest::WriteTestMovie(dir / "big.avi", spec));
    // Counted before opening and again after the first picture, so a thread started by either the
    // open or the decode shows up.
    const size_t before = Threads();
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.OpenFile(dir / "big.avi", error)) << error;
    MovieSample s;
    ASSERT_EQ(decoder.ReadFrame(s), MovieRead::Frame);
    EXPECT_EQ(Threads(), before) << "no decoding thread may run beside the one that draws";
}

TEST(MovieDecoder, MemoryBlockDecodesLikeTheFile)
{
    zmtest::TempDir dir;
    zmtest::TestMovieSpec spec;
    spec.codec = "mpeg1video";
    ASSERT_TRUE(zmtest::WriteTestMovie(dir / "m.mpg", spec));
    const std::vector<uint8_t> bytes = zmtest::ReadBytes(dir / "m.mpg");
    MovieDecoder fromFile;
    MovieDecoder fromMemory;
    std::string error;
    ASSERT_TRUE(fromFile.OpenFile(dir / "m.mpg", error)) << error;
    ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), bytes.size(), error)) << error;
    const int pitch = platform::MoviePicture::RowPitch(spec.width);
    for (int i = 0; i < spec.frames; ++i) {
        MovieSample a, b;
        ASSERT_EQ(fromFile.ReadFrame(a), MovieRead::Frame);
        ASSERT_EQ(fromMemory.ReadFrame(b), MovieRead::Frame);
        // Both decoders read the same bytes, so pixels and times must match exactly, not just
        // nearly.
        EXPECT_EQ(std::vector<uint8_t>(a.pixels, a.pixels + a.size),
                  std::vector<uint8_t>(b.pixels, b.pixels + b.size));
        EXPECT_EQ(a.timeMs, b.timeMs);
        // Writes picture 2 out as a PNG for a person to look at. The loop drops the row padding
        // and turns the blue-green-red pixels into BGRA with full alpha.
        if (i == 2) {
            std::vector<uint8_t> bgra;
            for (int y = 0; y < spec.height; ++y)
                for (int x = 0; x < spec.width; ++x) {
                    const uint8_t* p = b.pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3;
                    bgra.insert(bgra.end(), {p[0], p[1], p[2], 255});
                }
            zmtest::WritePng(zmtest::OutputPath("decoded_frame2.png", "movie"), bgra.data(), spec.width,
                             spec.height);
        }
    }
}

TEST(MovieDecoder, FilesThatAreNoMovieAreRefused)
{
    zmtest::TempDir dir;
    zmtest::TestMovieSpec spec;
    ASSERT_TRUE(zmtest::WriteTestMovie(dir / "good.avi", spec));
    ASSERT_TRUE(zmtest::WriteTestMovie(dir / "good.mp4", spec));
    const std::vector<uint8_t> avi = zmtest::ReadBytes(dir / "good.avi");
    const std::vector<uint8_t> mp4 = zmtest::ReadBytes(dir / "good.mp4");
    zmtest::WriteBytes(dir / "header.avi", avi.data(), 200);          // cut inside the stream headers
    zmtest::WriteBytes(dir / "half.mp4", mp4.data(), mp4.size() / 2); // the index comes last
    zmtest::WriteBytes(dir / "empty.avi", "", 0);
    zmtest::WriteText(dir / "text.mpg", "not a movie at all\n");
    zmtest::WriteToneWav(dir / "tone.wav", 8000, 1, 8000);
    // Making the MP3 needs the ffmpeg tool. If that fails, the loop skips the MP3 case and the
    // check at the end still fails the test.
    const bool mp3 = zmtest::MakeToneMp3(dir / "tone.mp3", 0.5);

    const char* names[] = {"missing.avi", "header.avi", "half.mp4", "empty.avi",
                           "text.mpg",    "tone.wav",   "tone.mp3"};
    for (const char* name : names) {
        if (std::string(name) == "tone.mp3" && !mp3)
            continue;
        SCOPED_TRACE(name);
        MovieDecoder decoder;
        std::string error;
        // A refused file must give a reason and leave the decoder closed. Afterwards ReadFrame
        // answers Error and Rewind answers false.
        EXPECT_FALSE(decoder.OpenFile(dir / name, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(decoder.IsOpen());
        MovieSample s;
        EXPECT_EQ(decoder.ReadFrame(s), MovieRead::Error);
        EXPECT_FALSE(decoder.Rewind());
    }
    EXPECT_TRUE(mp3) << "the ffmpeg tool makes the MP3 case";
}

TEST(MoviePicture, RowsStoredBottomUpComeOutTopRowFirst)
{
    // A 4 x 3 RGB picture whose rows are red, green, blue from the top, stored bottom row first:
    // the frame points at the top row, which is the last in memory, and steps back.
    const int w = 4, h = 3, stride = 16;
    const uint32_t rows[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<uint8_t> memory(static_cast<size_t>(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row y is stored at row h-1-y, so the top row (red) is the last in memory.
            uint8_t* p = &memory[static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3];
            // The frame is RGB24, red first. SamplePixel reads blue first, so the comparison also
            // proves that Convert reorders the bytes.
            p[0] = static_cast<uint8_t>(rows[y] >> 16);
            p[1] = static_cast<uint8_t>(rows[y] >> 8);
            p[2] = static_cast<uint8_t>(rows[y]);
        }
    AVFrame* frame = av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = w;
    frame->height = h;
    // data[0] points at the top row, 32 bytes in. With linesize -16, row y starts 16*y bytes
    // before it.
    frame->data[0] = &memory[static_cast<size_t>(h - 1) * stride];
    frame->linesize[0] = -stride;

    platform::MoviePicture picture;
    // Resize sets the output size before Convert fills it.
    ASSERT_TRUE(picture.Resize(w, h));
    ASSERT_TRUE(picture.Convert(frame));
    MovieSample s;
    s.pixels = picture.Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(SamplePixel(s, picture.Pitch(), x, y), rows[y]) << x << ", " << y;
    av_frame_free(&frame);
}

TEST(MoviePicture, RowsArePaddedToFourBytes)
{
    // 321 pixels take 963 bytes, rounded up to 964. 320 pixels take 960, already a multiple of
    // four.
    EXPECT_EQ(platform::MoviePicture::RowPitch(321), 964);
    EXPECT_EQ(platform::MoviePicture::RowPitch(320), 960);
    platform::MoviePicture picture;
    ASSERT_TRUE(picture.Resize(321, 2));
    EXPECT_EQ(picture.Size(), 964u * 2);
    // A side over the limit is refused, and the picture is left empty rather than keeping its
    // earlier 1928 bytes.
    EXPECT_FALSE(picture.Resize(platform::kLargestMovieSide + 1, 2));
    EXPECT_EQ(picture.Size(), 0u);
}

} // namespace

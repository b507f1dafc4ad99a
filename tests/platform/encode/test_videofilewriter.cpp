// The video file writer: pictures and sound blocks in, a file the movie decoder reads back with
// the pictures in order and the right colours; each refused step says which it was and leaves
// no file behind.
#include "platform/encode/videofilewriter.h"

#include "platform/movie/moviedecoder.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::VideoFileError;
using platform::VideoFileSettings;
using platform::VideoFileWriter;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFps = 24;

VideoFileSettings Settings(int width, int height)
{
    VideoFileSettings s;
    // The source size is always 64 by 48; width and height only set the encoded size.
    s.sourceWidth = kWidth;
    s.sourceHeight = kHeight;
    s.channelOrder = 0; // the capture's bytes are blue, green, red
    s.width = width;
    s.height = height;
    s.bitRate = 448000;
    s.framesPerSecond = kFps;
    s.soundRate = 44100;
    s.soundBitRate = 128000;
    return s;
}

// A captured frame of one colour (0xRRGGBB) in blue-green-red bytes.
std::vector<uint8_t> SolidFrame(uint32_t rgb)
{
    // Three bytes per pixel gives 9216 bytes for one frame.
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0; i < frame.size(); i += 3) {
        // The low byte goes first: 0xE01010 is stored as 0x10, 0x10, 0xE0.
        frame[i] = static_cast<uint8_t>(rgb);
        frame[i + 1] = static_cast<uint8_t>(rgb >> 8);
        frame[i + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    return frame;
}

// Silence up to `seconds` of sound.
bool WriteSilence(VideoFileWriter& file, double seconds)
{
    // Whole blocks are written until the sample count reaches seconds times rate, so it can run
    // past that by up to one block.
    while (static_cast<double>(file.SoundWritten()) < seconds * file.SoundRate()) {
        const platform::SoundFrame block = file.Sound();
        // null planes means no block is available, as with a writer that was never opened.
        if (!block.planes)
            return false;
        platform::SilenceSound(block, 0, block.samples);
        if (!file.WriteSound())
            return false;
    }
    return true;
}

// A file created and opened, ready for pictures and sound.
bool Opened(VideoFileWriter& file, const std::string& path, const VideoFileSettings& settings)
{
    // Create must come first; if it fails, Open is never called.
    return file.Create(path) && file.Open(settings);
}

TEST(VideoFileWriter, AviPicturesComeBackInOrderWithTheirColours)
{
    zmtest::TempDir dir;
    const std::string path = dir / "clip.avi";
    VideoFileWriter file;
    ASSERT_TRUE(Opened(file, path, Settings(kWidth, kHeight)));
    EXPECT_EQ(file.SoundRate(), 44100);
    EXPECT_EQ(file.SoundFormat().channels, 2);

    // Half a second of red, then half a second of blue, the sound kept beside the pictures.
    const auto red = SolidFrame(0xE01010), blue = SolidFrame(0x1010E0);
    for (int i = 0; i < kFps; ++i) {
        // Before picture i, sound is filled up to i/24 seconds: at i 12 that is 0.5 s, which is
        // 22050 samples.
        ASSERT_TRUE(WriteSilence(file, static_cast<double>(i) / kFps));
        ASSERT_TRUE(file.WritePicture(i < kFps / 2 ? red.data() : blue.data()));
    }
    // After the last picture, sound is topped up to the full second.
    ASSERT_TRUE(WriteSilence(file, 1.0));
    EXPECT_EQ(file.PicturesWritten(), kFps);
    ASSERT_TRUE(file.Finish());
    ASSERT_TRUE(file.Close());

    platform::MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.OpenFile(path, error)) << error;
    EXPECT_TRUE(decoder.HasAudio());
    EXPECT_EQ(decoder.GetMediaType().width, kWidth);
    // The height is compared as an absolute value, so a negative height reads the same as a
    // positive one.
    EXPECT_EQ(std::abs(decoder.GetMediaType().height), kHeight);
    // Rows are padded to 4 bytes; 64 times 3 is 192, which needs no padding.
    const int pitch = (kWidth * 3 + 3) & ~3;
    int pictures = 0;
    platform::MovieSample sample;
    while (decoder.ReadFrame(sample) == platform::MovieRead::Frame) {
        // This is the centre pixel (32, 24), at offset 24 times 192 plus 96.
        const uint8_t* p = sample.pixels + static_cast<size_t>(kHeight / 2) * pitch + (kWidth / 2) * 3;
        const bool wantRed = pictures < kFps / 2;
        SCOPED_TRACE(pictures);
        // Byte 2 is red and byte 0 is blue, matching the blue-green-red order.
        EXPECT_GT(wantRed ? p[2] : p[0], 180) << "the picture's main colour";
        EXPECT_LT(wantRed ? p[0] : p[2], 60) << "the picture's other colour";
        ++pictures;
    }
    EXPECT_EQ(pictures, kFps);
}

TEST(VideoFileWriter, ThreeGpSoundIsEightKilohertzMonoInAmrFrames)
{
    zmtest::TempDir dir;
    const std::string path = dir / "clip.3gp";
    VideoFileWriter file;
    ASSERT_TRUE(Opened(file, path, Settings(128, 96)));
    const platform::SoundFrame format = file.SoundFormat();
    EXPECT_EQ(file.SoundRate(), 8000);
    EXPECT_EQ(format.channels, 1);
    // At 8000 Hz, 160 samples last 20 ms.
    EXPECT_EQ(format.samples, 160);
    const auto grey = SolidFrame(0x808080);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(file.WritePicture(grey.data()));
    // Four pictures last 1/6 s, or about 1333 samples, so 9 blocks of 160 are written, giving
    // 1440.
    ASSERT_TRUE(WriteSilence(file, 4.0 / kFps));
    EXPECT_EQ(file.SoundWritten() % 160, 0);
    ASSERT_TRUE(file.Finish());
    ASSERT_TRUE(file.Close());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST(VideoFileWriter, RefusedStepsSayWhichAndLeaveNoFile)
{
    zmtest::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        int width, height;
        bool created;
        VideoFileError error;
    } cases[] = {
        {"a container without pictures", dir / "sound.wav", kWidth, kHeight, false,
         VideoFileError::UnknownFileType},
        {"a missing folder", dir / "none/clip.avi", kWidth, kHeight, true, VideoFileError::CannotCreate},
        {"a size H.263 cannot code", dir / "odd.3gp", 320, 240, true, VideoFileError::VideoEncoder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoFileWriter file;
        // The .wav case fails in Create itself, while the other cases create the file and then
        // fail in Open.
        EXPECT_EQ(file.Create(c.path), c.created);
        if (c.created) {
            EXPECT_FALSE(file.Open(Settings(c.width, c.height)));
        }
        // Error names the step that was refused.
        EXPECT_EQ(file.Error(), c.error);
        file.Discard();
        // Whichever step failed, nothing is left at the path after Discard.
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }

    // Nothing is written before the file is open.
    VideoFileWriter unopened;
    const auto grey = SolidFrame(0x808080);
    EXPECT_EQ(unopened.Sound().planes, nullptr);
    EXPECT_FALSE(unopened.WriteSound());
    EXPECT_FALSE(unopened.WritePicture(grey.data()));
    EXPECT_FALSE(unopened.Finish());
}

TEST(VideoFileWriter, DiscardRemovesAnUnfinishedFile)
{
    zmtest::TempDir dir;
    const std::string path = dir / "gone.avi";
    VideoFileWriter file;
    ASSERT_TRUE(Opened(file, path, Settings(kWidth, kHeight)));
    ASSERT_TRUE(file.WritePicture(SolidFrame(0x808080).data()));
    EXPECT_TRUE(std::filesystem::exists(path));
    file.Discard();
    EXPECT_FALSE(std::filesystem::exists(path));
    // The writer also refuses pictures once it has been discarded.
    EXPECT_FALSE(file.WritePicture(SolidFrame(0x808080).data())) << "writing after the discard";
}

} // namespace

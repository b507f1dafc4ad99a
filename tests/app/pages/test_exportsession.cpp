// An export session drawn frame by frame on a headless device, as the export screen drives it:
// the clock steps one video frame for each picture read and the project's clock follows it, the
// first two frames read nothing, the export reads up to the end point, and the video holds every
// picture read, in the order drawn, the last ones written when the session stops.
#include "app/pages/exportsession.h"

#include "app/export/exporttestsupport.h"
#include "app/exportscreenfixture.h"
#include "app/project/videoproject.h"
#include "testsupport/headlessdevice.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48, kFps = 24;
constexpr double kStart = 1.0, kEnd = 1.5;
// Pictures from the start to the end point, one a video frame.
constexpr int kPictures = 12;

// The colour drawn at a frame (counted from 1), different for every frame.
std::array<int, 3> FrameColour(int frame)
{
    return {20 * frame % 256, 240 - 10 * frame, 128};
}

uint32_t Argb(const std::array<int, 3>& rgb)
{
    return 0xFF000000u | static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

TEST(ExportSession, PicturesFollowTheStepClockInOrderAndStopWritesTheLastOnes)
{
    zmtest::HeadlessDevice screen;
    ASSERT_TRUE(screen.Open(kWidth, kHeight));
    zmtest::TempDir dir;
    const std::string song = dir / "tone.wav";
    const std::string video = dir / "session.avi";
    exporttest::WriteToneWav(song, 3.0, 44100, 2, 440.0);

    VideoProject project;
    ExportSession session;
    session.Begin(screen.device(), {kWidth, kHeight}, kFps);
    ASSERT_TRUE(session.CaptureOpen());
    session.StartClock(project, kStart, kEnd);
    EXPECT_FALSE(project.transport.SongDriven()) << "the export's clock drives the project";
    EXPECT_EQ(project.transport.Seconds(), static_cast<float>(kStart));

    ExportSettings settings;
    settings.songPath = song;
    settings.outputPath = video;
    settings.source = settings.video = {kWidth, kHeight};
    settings.bitRate = 448000;
    settings.framesPerSecond = kFps;
    settings.durationSeconds = 1;
    ASSERT_TRUE(session.OpenFile(settings));

    // Frames drawn until the end point, and two more that must read nothing.
    std::vector<int> framesRead; // the frame each picture was read at
    int afterEnd = 0;
    for (int frame = 1; frame < 40 && afterEnd < 2; ++frame) {
        SCOPED_TRACE(frame);
        session.Tick(project);
        EXPECT_EQ(project.transport.Seconds(), static_cast<float>(session.Clock()));
        EXPECT_DOUBLE_EQ(session.Clock(), kStart + static_cast<double>(framesRead.size()) / kFps);
        afterEnd += session.ClockAtEnd() ? 1 : 0;
        screen.Clear(Argb(FrameColour(frame)));
        const int64_t before = session.FramesRead();
        session.CaptureFrame(0, 0, kWidth, kHeight);
        if (session.FramesRead() != before)
            framesRead.push_back(frame);
        session.CountFrame();
        ASSERT_EQ(screen.device()->Present(), gfx::S_OK);
    }
    ASSERT_EQ(static_cast<int>(framesRead.size()), kPictures);
    EXPECT_EQ(framesRead.front(), 3) << "the first two frames read nothing";
    EXPECT_EQ(framesRead.back(), 2 + kPictures) << "a picture every frame after them";
    EXPECT_FALSE(session.WriteFailed());
    EXPECT_LT(session.FramesWritten(), kPictures) << "the last pictures are still under way";

    EXPECT_TRUE(session.Stop());
    EXPECT_EQ(session.FramesWritten(), kPictures);
    EXPECT_FALSE(session.Writing());
    session.SetProjectClock(project, ExportSession::ClockPoint::Stop);
    EXPECT_TRUE(project.transport.SongDriven()) << "the song drives the project again";

    const std::vector<std::array<int, 3>> colours = zmtest::MeanColours(video);
    ASSERT_EQ(static_cast<int>(colours.size()), kPictures);
    for (int i = 0; i < kPictures; ++i) {
        const std::array<int, 3> drawn = FrameColour(framesRead[static_cast<size_t>(i)]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(colours[static_cast<size_t>(i)][static_cast<size_t>(c)],
                        drawn[static_cast<size_t>(c)], 8)
                << "picture " << i << " channel " << c;
    }
}

// A file stopped before any picture reached it is no video: the stop says it failed.
TEST(ExportSession, AFileThatGotNoPictureIsNotFinishedAsAVideo)
{
    zmtest::HeadlessDevice screen;
    ASSERT_TRUE(screen.Open(kWidth, kHeight));
    zmtest::TempDir dir;
    const std::string song = dir / "tone.wav";
    exporttest::WriteToneWav(song, 3.0, 44100, 2, 440.0);
    VideoProject project;
    ExportSession session;
    session.Begin(screen.device(), {kWidth, kHeight}, kFps);
    session.StartClock(project, kStart, kEnd);
    ExportSettings settings;
    settings.songPath = song;
    settings.outputPath = dir / "session.avi";
    settings.source = settings.video = {kWidth, kHeight};
    settings.bitRate = 448000;
    settings.framesPerSecond = kFps;
    settings.durationSeconds = 1;
    ASSERT_TRUE(session.OpenFile(settings));
    EXPECT_FALSE(session.Stop());
    EXPECT_EQ(session.FramesWritten(), 0);
}

} // namespace

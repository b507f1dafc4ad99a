// The export's pictures from the device: a rectangle of the back buffer comes out at the
// picture's size, three bytes blue, green, red a pixel with the top row first (as the video
// module takes it), each picture as the back buffer was when it was read however much is drawn
// afterwards, in the order read, each once; at most three wait.
#include "app/export/framecapture.h"

#include "testsupport/headlessdevice.h"

#include <gtest/gtest.h>

namespace {

using namespace gfx;
using zmtest::HeadlessDevice;

struct Bgr {
    int b, g, r;
};

// The pixel at (x, y) counted from the picture's top-left of a top-down picture.
Bgr At(const uint8_t* picture, int width, int x, int y)
{
    const uint8_t* p = picture + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

void ExpectNear(const Bgr& got, const Bgr& want, const char* what)
{
    EXPECT_NEAR(got.b, want.b, 2) << what;
    EXPECT_NEAR(got.g, want.g, 2) << what;
    EXPECT_NEAR(got.r, want.r, 2) << what;
}

TEST(FrameCapture, PicturesComeOutScaledTopDownOnceEachInTheOrderRead)
{
    HeadlessDevice screen;
    ASSERT_TRUE(screen.Open(64, 48));
    constexpr int kWidth = 16, kHeight = 12;
    FrameCapture capture;
    ASSERT_TRUE(capture.Open(screen.device(), kWidth, kHeight));

    // Frame 1: red, green over blue, white in the rectangle (8, 4) to (40, 28); frames 2 and 3:
    // yellow and cyan.
    screen.Clear(0xFF000000);
    screen.UseVertexColour();
    screen.DrawScreenQuad(8, 4, 24, 16, 0xFFFF0000);
    screen.DrawScreenQuad(24, 4, 40, 16, 0xFF00FF00);
    screen.DrawScreenQuad(8, 16, 24, 28, 0xFF0000FF);
    screen.DrawScreenQuad(24, 16, 40, 28, 0xFFFFFFFF);
    ASSERT_TRUE(capture.Read(8, 4, 32, 24));
    for (uint32_t colour : {0xFFFFFF00u, 0xFF00FFFFu}) {
        EXPECT_FALSE(capture.OldestDone()) << "the oldest copy was not started a read ago";
        ASSERT_EQ(screen.device()->Present(), S_OK);
        screen.Clear(colour);
        ASSERT_TRUE(capture.Read(8, 4, 32, 24));
    }
    EXPECT_EQ(capture.Waiting(), 3);
    EXPECT_TRUE(capture.OldestDone());
    EXPECT_FALSE(capture.Read(8, 4, 32, 24)) << "a fourth picture has no place while three wait";
    screen.Clear(0xFFFF00FF);

    const uint8_t* first = capture.TakeOldest();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(capture.Waiting(), 2);
    ExpectNear(At(first, kWidth, 4, 3), {0, 0, 255}, "top left red");
    ExpectNear(At(first, kWidth, 12, 3), {0, 255, 0}, "top right green");
    ExpectNear(At(first, kWidth, 4, 9), {255, 0, 0}, "bottom left blue");
    ExpectNear(At(first, kWidth, 12, 9), {255, 255, 255}, "bottom right white");

    // The last two, one of them still in the scaled target, at the end.
    for (const Bgr want : {Bgr{0, 255, 255}, Bgr{255, 255, 0}}) {
        const uint8_t* picture = capture.TakeOldest();
        ASSERT_NE(picture, nullptr);
        for (int y : {0, kHeight - 1})
            for (int x : {0, kWidth - 1})
                ExpectNear(At(picture, kWidth, x, y), want, "yellow, then cyan, everywhere");
    }
    EXPECT_EQ(capture.Waiting(), 0);
    EXPECT_EQ(capture.TakeOldest(), nullptr) << "each picture is taken once";

    // Closed, it reads nothing.
    capture.Close();
    EXPECT_FALSE(capture.Read(8, 4, 32, 24));
    EXPECT_EQ(capture.TakeOldest(), nullptr);
}

TEST(FrameCapture, NoDeviceNoCapture)
{
    FrameCapture capture;
    EXPECT_FALSE(capture.Open(nullptr, 16, 12));
    EXPECT_FALSE(capture.IsOpen());
    EXPECT_FALSE(capture.Read(0, 0, 4, 4));
}

} // namespace

#include "platform/encode/videopicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using platform::VideoPicture;

// A bottom-up source whose pixels name their own place: bytes (column low, column high, memory row).
std::vector<uint8_t> PositionFrame(int width, int height)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3);
    for (int m = 0; m < height; ++m)
        for (int c = 0; c < width; ++c) {
            uint8_t* p = &frame[(static_cast<size_t>(m) * width + c) * 3];
            p[0] = static_cast<uint8_t>(c & 0xFF);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(m);
        }
    return frame;
}

struct Pick {
    int column;    // source column
    int memoryRow; // source row in memory (bottom-up)
};

Pick PickAt(const VideoPicture& picture, int x, int y)
{
    const uint8_t* p = picture.Rgb() + (static_cast<size_t>(y) * picture.OutputWidth() + x) * 3;
    return {p[0] | (p[1] << 8), p[2]};
}

TEST(VideoPicture, SameSizeUsesEveryPixelOnceAndTurnsRowsTopDown)
{
    VideoPicture picture;
    ASSERT_TRUE(picture.Init(320, 240, 320, 240, 1));
    auto source = PositionFrame(320, 240);
    picture.Reorder(source.data());
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            Pick pick = PickAt(picture, x, y);
            ASSERT_EQ(pick.column, x) << "output " << x << "," << y;
            ASSERT_EQ(pick.memoryRow, 239 - y) << "output " << x << "," << y;
        }
}

TEST(VideoPicture, DownscaleTakesTheNearestLowerSourcePixel)
{
    VideoPicture picture;
    ASSERT_TRUE(picture.Init(320, 240, 128, 96, 1));
    auto source = PositionFrame(320, 240);
    picture.Reorder(source.data());

    // sx = sy = 2.5: output 0, 1, 2, 3 take source 0, 2, 5, 7; the last takes 317.
    struct Case {
        int output;
        int source;
    } columns[] = {{0, 0}, {1, 2}, {2, 5}, {3, 7}, {127, 317}}, rows[] = {{0, 0}, {1, 2}, {2, 5}, {95, 237}};
    for (const auto& c : columns)
        EXPECT_EQ(PickAt(picture, c.output, 10).column, c.source) << "output column " << c.output;
    for (const auto& r : rows) // picture row r sits at memory row 239 - r
        EXPECT_EQ(PickAt(picture, 10, r.output).memoryRow, 239 - r.source) << "output row " << r.output;
}

TEST(VideoPicture, UpscaleRepeatsSourcePixels)
{
    VideoPicture picture;
    ASSERT_TRUE(picture.Init(2, 2, 4, 4, 1));
    auto source = PositionFrame(2, 2);
    picture.Reorder(source.data());
    const int expectedColumn[4] = {0, 0, 1, 1};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(PickAt(picture, x, 0).column, expectedColumn[x]);
        EXPECT_EQ(PickAt(picture, x, 0).memoryRow, 1); // the top of the picture is the last row
        EXPECT_EQ(PickAt(picture, x, 3).memoryRow, 0);
    }
}

TEST(VideoPicture, ChannelOrderTable)
{
    struct Case {
        int order;
        uint8_t out[3];
    } cases[] = {
        {0, {30, 20, 10}},
        {1, {10, 20, 30}},
        {2, {30, 10, 20}},
        {3, {20, 30, 10}},
        {4, {10, 30, 20}},
        {5, {20, 10, 30}},
        // Orders outside the table are order 0: blue-green-red capture bytes give red, green, blue.
        {-1, {30, 20, 10}},
        {6, {30, 20, 10}},
        {1000, {30, 20, 10}},
    };
    const uint8_t source[3] = {10, 20, 30};
    for (const auto& c : cases) {
        VideoPicture picture;
        ASSERT_TRUE(picture.Init(1, 1, 1, 1, c.order));
        picture.Reorder(source);
        EXPECT_EQ(picture.Rgb()[0], c.out[0]) << "order " << c.order;
        EXPECT_EQ(picture.Rgb()[1], c.out[1]) << "order " << c.order;
        EXPECT_EQ(picture.Rgb()[2], c.out[2]) << "order " << c.order;
    }
}

// A YUV 4:2:0 picture of the given size.
AVFrame* YuvFrame(int width, int height)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    return frame;
}

// The largest difference between two pictures in one plane (0 luma, 1 and 2 chroma).
int LargestDifference(const AVFrame* a, const AVFrame* b, int plane)
{
    const int w = plane == 0 ? a->width : (a->width + 1) / 2;
    const int h = plane == 0 ? a->height : (a->height + 1) / 2;
    int largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            largest = std::max(largest, std::abs(a->data[plane][y * a->linesize[plane] + x] -
                                                 b->data[plane][y * b->linesize[plane] + x]));
    return largest;
}

TEST(VideoPicture, FramesAtTheOutputSizeConvertAsThroughTheRgbPicture)
{
    // Colours that change across and down the picture, so that a picture turned over or with
    // swapped channels differs everywhere.
    constexpr int kWidth = 320, kHeight = 240;
    std::vector<uint8_t> source(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int m = 0; m < kHeight; ++m)
        for (int c = 0; c < kWidth; ++c) {
            uint8_t* p = &source[(static_cast<size_t>(m) * kWidth + c) * 3];
            p[0] = static_cast<uint8_t>(c * 255 / kWidth);
            p[1] = static_cast<uint8_t>(m * 255 / kHeight);
            p[2] = static_cast<uint8_t>(((c / 40 + m / 30) % 2) * 200 + 20);
        }
    for (int order : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "channel order " << order);
        VideoPicture picture;
        ASSERT_TRUE(picture.Init(kWidth, kHeight, kWidth, kHeight, order));
        AVFrame* viaRgb = YuvFrame(kWidth, kHeight);
        AVFrame* frame = YuvFrame(kWidth, kHeight);
        picture.Reorder(source.data());
        picture.Convert(viaRgb);
        picture.ConvertFrame(source.data(), frame);
        // swscale's own conversion of blue-green-red rounds a little differently, and averages
        // the colour of two rows at a hard edge where the other weighs more rows.
        EXPECT_LE(LargestDifference(viaRgb, frame, 0), 2) << "luma";
        EXPECT_LE(LargestDifference(viaRgb, frame, 1), 8) << "blue difference";
        EXPECT_LE(LargestDifference(viaRgb, frame, 2), 8) << "red difference";
        av_frame_free(&viaRgb);
        av_frame_free(&frame);
    }
}

// A top-down frame holds the rows of its bottom-up mirror in the other order: both make the
// same picture, scaled through the RGB picture and converted straight at the output size.
TEST(VideoPicture, TopDownRowsMakeThePictureOfTheirBottomUpMirror)
{
    constexpr int kWidth = 320, kHeight = 240;
    const auto bottomUp = PositionFrame(kWidth, kHeight);
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(kWidth) * 3;
    for (int m = 0; m < kHeight; ++m)
        std::copy_n(&bottomUp[static_cast<size_t>(kHeight - 1 - m) * rowBytes], rowBytes,
                    &topDown[static_cast<size_t>(m) * rowBytes]);
    struct Case {
        const char* what;
        int outputWidth, outputHeight, order;
    } cases[] = {
        {"scaled", 128, 96, 1},
        {"straight, blue-green-red", kWidth, kHeight, 0},
        {"at the output size, reordered", kWidth, kHeight, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoPicture fromBottomUp, fromTopDown;
        ASSERT_TRUE(fromBottomUp.Init(kWidth, kHeight, c.outputWidth, c.outputHeight, c.order));
        ASSERT_TRUE(fromTopDown.Init(kWidth, kHeight, c.outputWidth, c.outputHeight, c.order,
                                     platform::RowOrder::TopDown));
        AVFrame* expected = YuvFrame(c.outputWidth, c.outputHeight);
        AVFrame* frame = YuvFrame(c.outputWidth, c.outputHeight);
        fromBottomUp.ConvertFrame(bottomUp.data(), expected);
        fromTopDown.ConvertFrame(topDown.data(), frame);
        for (int plane = 0; plane < 3; ++plane)
            EXPECT_EQ(LargestDifference(expected, frame, plane), 0) << "plane " << plane;
        av_frame_free(&expected);
        av_frame_free(&frame);
    }
}

TEST(VideoPicture, RefusesEmptySizes)
{
    VideoPicture picture;
    EXPECT_FALSE(picture.Init(0, 240, 320, 240, 0));
    EXPECT_FALSE(picture.Init(320, 240, 320, -1, 0));
}

} // namespace

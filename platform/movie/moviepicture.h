// One movie picture as the renderer takes it: blue-green-red bytes (24-bit RGB), top row first,
// each row padded to a multiple of four bytes.
//
// Convert scales and converts a decoded picture of any size and pixel layout the converter reads
// into it. The decoded picture may store its rows either way round (a negative stride walks them
// bottom-up); the result is always top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace platform {

class MoviePicture {
public:
    MoviePicture() = default;
    ~MoviePicture();
    MoviePicture(const MoviePicture&) = delete;
    MoviePicture& operator=(const MoviePicture&) = delete;

    // Bytes of a row of width pixels: three a pixel, rounded up to a multiple of four.
    static int32_t RowPitch(int32_t width) { return (3 * width + 3) & ~3; }
    // Whether pictures in that pixel layout (the library's number) can be converted.
    static bool CanConvert(int pixelFormat);

    // Sizes the picture (1..kLargestMovieSide each way); false leaves it empty.
    bool Resize(int32_t width, int32_t height);
    // False (picture unchanged) for an empty picture or a frame the converter cannot read.
    bool Convert(const AVFrame* frame);

    const uint8_t* Pixels() const { return pixels_.data(); }
    size_t Size() const { return static_cast<size_t>(pitch_) * static_cast<size_t>(height_); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Pitch() const { return pitch_; }

private:
    std::vector<uint8_t> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t pitch_ = 0;
    SwsContext* scaler_ = nullptr;
};

} // namespace platform

#include "platform/movie/moviepicture.h"

#include "platform/movie/movieinput.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// The converter's vector code may write a little past the last row's end.
constexpr size_t kSlack = 64;

} // namespace

MoviePicture::~MoviePicture()
{
    sws_freeContext(scaler_);
}

bool MoviePicture::CanConvert(int pixelFormat)
{
    return pixelFormat >= 0 && sws_isSupportedInput(static_cast<AVPixelFormat>(pixelFormat)) > 0;
}

bool MoviePicture::Resize(int32_t width, int32_t height)
{
    pixels_.clear();
    width_ = height_ = pitch_ = 0;
    if (width < 1 || height < 1 || width > kLargestMovieSide || height > kLargestMovieSide)
        return false;
    width_ = width;
    height_ = height;
    pitch_ = RowPitch(width);
    pixels_.assign(Size() + kSlack, 0);
    return true;
}

bool MoviePicture::Convert(const AVFrame* frame)
{
    if (pixels_.empty() || !frame || frame->width < 1 || frame->height < 1 || !CanConvert(frame->format))
        return false;
    // The decoder may change the picture's size or layout midway; the result keeps the movie's.
    scaler_ =
        sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             width_, height_, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_)
        return false;
    uint8_t* const planes[4] = {pixels_.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch_, 0, 0, 0};
    return sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) == height_;
}

} // namespace platform

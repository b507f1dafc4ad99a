#include "platform/encode/videopicture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Output byte k of a pixel is source byte kChannelOrders[order][k].
constexpr std::array<std::array<int, 3>, 6> kChannelOrders = {{
    {2, 1, 0},
    {0, 1, 2},
    {2, 0, 1},
    {1, 2, 0},
    {0, 2, 1},
    {1, 0, 2},
}};

// Source index of each output position: the truncated running sum of the step, as the capture
// has always been sampled (a float sum, so long rows keep the same picks).
std::vector<int> NearestLowerIndices(int sourceSize, int outputSize)
{
    const float step = static_cast<float>(sourceSize) / static_cast<float>(outputSize);
    std::vector<int> indices(static_cast<size_t>(outputSize));
    float accumulated = 0.0f;
    for (int i = 0; i < outputSize; ++i) {
        int index = static_cast<int>(accumulated);
        indices[static_cast<size_t>(i)] = index < sourceSize ? index : sourceSize - 1;
        accumulated += step;
    }
    return indices;
}

} // namespace

namespace platform {

int VideoPicture::NormalizeChannelOrder(int channelOrder)
{
    return (channelOrder >= 0 && channelOrder <= 5) ? channelOrder : 0;
}

bool VideoPicture::Init(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                        int channelOrder, RowOrder rows)
{
    Release();
    if (sourceWidth <= 0 || sourceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return false;
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    rows_ = rows;
    order_ = kChannelOrders[static_cast<size_t>(NormalizeChannelOrder(channelOrder))];

    const size_t sourceRowBytes = static_cast<size_t>(sourceWidth) * 3;
    rowOffset_.clear();
    for (int r : NearestLowerIndices(sourceHeight, outputHeight)) {
        const int memoryRow = rows == RowOrder::TopDown ? r : sourceHeight - 1 - r;
        rowOffset_.push_back(static_cast<size_t>(memoryRow) * sourceRowBytes);
    }
    columnOffset_.clear();
    for (int c : NearestLowerIndices(sourceWidth, outputWidth))
        columnOffset_.push_back(static_cast<size_t>(c) * 3);

    rgb_.assign(static_cast<size_t>(outputWidth) * static_cast<size_t>(outputHeight) * 3, 0);
    // Same size in and out: swscale only converts the colours.
    sws_ = sws_getContext(outputWidth, outputHeight, AV_PIX_FMT_RGB24, outputWidth, outputHeight,
                          AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // Orders 0 and 1 are packed formats swscale reads itself (blue-green-red has its own fast
    // conversion); a source at the output size then needs no copy.
    const int order = NormalizeChannelOrder(channelOrder);
    if (sourceWidth == outputWidth && sourceHeight == outputHeight && order <= 1)
        direct_ = sws_getContext(outputWidth, outputHeight, order == 0 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB24,
                                 outputWidth, outputHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr);
    return sws_ != nullptr;
}

void VideoPicture::Release()
{
    sws_freeContext(sws_);
    sws_ = nullptr;
    sws_freeContext(direct_);
    direct_ = nullptr;
    rgb_.clear();
    rgb_.shrink_to_fit();
}

void VideoPicture::Reorder(const uint8_t* source)
{
    const int o0 = order_[0], o1 = order_[1], o2 = order_[2];
    uint8_t* out = rgb_.data();
    for (size_t rowOffset : rowOffset_) {
        const uint8_t* row = source + rowOffset;
        for (size_t columnOffset : columnOffset_) {
            const uint8_t* pixel = row + columnOffset;
            out[0] = pixel[o0];
            out[1] = pixel[o1];
            out[2] = pixel[o2];
            out += 3;
        }
    }
}

void VideoPicture::ConvertFrame(const uint8_t* source, AVFrame* yuv)
{
    if (!direct_) {
        Reorder(source);
        Convert(yuv);
        return;
    }
    // Bottom-up rows are read from the last row in memory, stepping back.
    const int rowBytes = outputWidth_ * 3;
    const bool topDown = rows_ == RowOrder::TopDown;
    const uint8_t* planes[1] = {
        topDown ? source : source + static_cast<size_t>(outputHeight_ - 1) * static_cast<size_t>(rowBytes)};
    const int strides[1] = {topDown ? rowBytes : -rowBytes};
    sws_scale(direct_, planes, strides, 0, outputHeight_, yuv->data, yuv->linesize);
}

void VideoPicture::Convert(AVFrame* yuv) const
{
    const uint8_t* planes[1] = {rgb_.data()};
    const int strides[1] = {outputWidth_ * 3};
    sws_scale(sws_, planes, strides, 0, outputHeight_, yuv->data, yuv->linesize);
}

} // namespace platform

// The picture path of a video file: one captured frame in, one YUV 4:2:0 picture out.
//
// Captured frames are sourceWidth x sourceHeight pixels of three bytes, no row padding, their
// rows bottom-up (the last row in memory is the top of the picture) or top-down as the row order
// says. Each output pixel takes the nearest lower source pixel (no filtering), its three bytes
// reordered by the channel order table into red, green, blue; the RGB24 picture is then converted
// to YUV 4:2:0 by libswscale. A source already at the output size in blue-green-red or
// red-green-blue order (what the export screen hands over) is converted straight, without the
// RGB24 picture.
//
// Init computes the source offset of every output row and column once, so the per-frame work
// is lookups and copies; Release frees the converter and the RGB picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace platform {

// Which picture row comes first in a captured frame's memory.
enum class RowOrder { BottomUp, TopDown };

class VideoPicture {
public:
    VideoPicture() = default;
    ~VideoPicture() { Release(); }
    VideoPicture(const VideoPicture&) = delete;
    VideoPicture& operator=(const VideoPicture&) = delete;

    // Channel orders outside 0 to 5 become 0.
    static int NormalizeChannelOrder(int channelOrder);

    bool Init(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int channelOrder,
              RowOrder rows = RowOrder::BottomUp);
    void Release();

    // Scales and reorders the source pixels into the RGB24 picture (top row first).
    void Reorder(const uint8_t* source);
    // Converts the RGB24 picture into `yuv` (YUV 4:2:0 at the output size, writable).
    void Convert(AVFrame* yuv) const;
    // One captured frame into `yuv`: Reorder and Convert, or straight from the source when it
    // needs neither scaling nor a reorder libswscale cannot do (the RGB24 picture is then left
    // as it was).
    void ConvertFrame(const uint8_t* source, AVFrame* yuv);

    const uint8_t* Rgb() const { return rgb_.data(); }
    int OutputWidth() const { return outputWidth_; }
    int OutputHeight() const { return outputHeight_; }

private:
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    RowOrder rows_ = RowOrder::BottomUp;
    std::array<int, 3> order_{2, 1, 0}; // the source byte that lands in output byte 0, 1, 2
    std::vector<size_t> rowOffset_;     // byte offset of each output row's source row
    std::vector<size_t> columnOffset_;  // byte offset of each output column within a row
    std::vector<uint8_t> rgb_;
    SwsContext* sws_ = nullptr;
    SwsContext* direct_ = nullptr; // from the source itself; null when it must be reordered first
};

} // namespace platform

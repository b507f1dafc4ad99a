// Owning holders for the FFmpeg objects the song decoder and encoder and the video file writer use.
#pragma once

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform {

struct CodecFreer {
    void operator()(AVCodecContext* c) const;
};
struct PacketFreer {
    void operator()(AVPacket* p) const;
};
struct FrameFreer {
    void operator()(AVFrame* f) const;
};

using CodecHolder = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketHolder = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHolder = std::unique_ptr<AVFrame, FrameFreer>;

} // namespace platform

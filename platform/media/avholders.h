// Owning holders for the FFmpeg objects the song decoder and encoder both use.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

namespace platform {

struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

using CodecHolder = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketHolder = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHolder = std::unique_ptr<AVFrame, FrameFreer>;

} // namespace platform

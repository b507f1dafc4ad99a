/*
 * Defines the deleters behind the FFmpeg holders; each passes the address of its own copy of the
 * pointer to the matching FFmpeg free function.
 */
#include "platform/media/avholders.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform {

void CodecFreer::operator()(AVCodecContext* c) const
{
    avcodec_free_context(&c);
}

void PacketFreer::operator()(AVPacket* p) const
{
    av_packet_free(&p);
}

void FrameFreer::operator()(AVFrame* f) const
{
    av_frame_free(&f);
}

} // namespace platform

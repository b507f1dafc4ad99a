/*
 * Encodes interleaved 16-bit stereo into an MP3 file through FFmpeg's libmp3lame encoder and the
 * mp3 muxer. Encoder::Run sets up the muxer, the stream and the codec, writes the header, then
 * feeds the samples one codec frame at a time. SendFrame splits each block into planar left and
 * right channels, and Drain writes every packet the encoder returns. A flush and the trailer
 * finish the file. Any failing step sets error and returns false, and the holders free whatever
 * was allocated.
 */
#include "platform/media/songencoder.h"

#include "platform/media/avholders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <memory>

namespace platform {

namespace {

struct OutputCloser {
    void operator()(AVFormatContext* c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

class Encoder {
public:
    bool Run(const std::string& path, const std::vector<int16_t>& stereo, int rate, int bitRate,
             std::string& error)
    {
        const AVCodec* lame = avcodec_find_encoder_by_name("libmp3lame");
        if (!lame)
            return Fail(error, "no MP3 encoder (libmp3lame) in this FFmpeg");
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, "mp3", path.c_str()) < 0 || !raw)
            return Fail(error, "no MP3 muxer");
        output_.reset(raw);
        raw->flags |= AVFMT_FLAG_BITEXACT;
        AVStream* stream = avformat_new_stream(raw, nullptr);
        codec_.reset(avcodec_alloc_context3(lame));
        if (!stream || !codec_)
            return Fail(error, "out of memory");
        AVCodecContext* c = codec_.get();
        c->sample_rate = rate;
        c->bit_rate = bitRate;
        // The planar format is what SendFrame fills: one plane per channel, not interleaved pairs.
        c->sample_fmt = AV_SAMPLE_FMT_S16P;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
        c->time_base = AVRational{1, rate};
        const AVChannelLayout stereoLayout = AV_CHANNEL_LAYOUT_STEREO;
        if (av_channel_layout_copy(&c->ch_layout, &stereoLayout) < 0)
            return Fail(error, "out of memory");
        if (avcodec_open2(c, lame, nullptr) < 0)
            return Fail(error, "cannot open the MP3 encoder");
        if (avcodec_parameters_from_context(stream->codecpar, c) < 0)
            return Fail(error, "cannot describe the MP3 stream");
        // The stream's time base starts as the codec's 1/rate. Drain reads it again at each write,
        // after the header, so packets follow whatever base the muxer settled on.
        stream->time_base = c->time_base;
        stream_ = stream;
        if (avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return Fail(error, "cannot create " + path);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "id3v2_version", "0", 0);
        av_dict_set(&options, "write_xing", "0", 0);
        const int header = avformat_write_header(raw, &options);
        av_dict_free(&options);
        if (header < 0)
            return Fail(error, "cannot write the MP3 header of " + path);

        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_)
            return Fail(error, "out of memory");
        // 1152 samples per channel is the MPEG-1 Layer III frame length, used when the opened
        // encoder reports no frame size.
        const int frameSize = c->frame_size > 0 ? c->frame_size : 1152;
        const int64_t total = static_cast<int64_t>(stereo.size() / 2);
        for (int64_t at = 0; at < total; at += frameSize) {
            // Example: 2500 frames with a frame size of 1152 give blocks at 0, 1152 and 2304, the
            // last with n = 196.
            const int n = static_cast<int>(std::min<int64_t>(frameSize, total - at));
            if (!SendFrame(stereo.data() + at * 2, n, at, frameSize))
                return Fail(error, "MP3 encoding failed");
        }
        // Sending null starts the encoder's flush, so Drain then collects its delayed packets
        // until it reports end of stream.
        if (avcodec_send_frame(c, nullptr) < 0 || !Drain())
            return Fail(error, "MP3 encoding failed");
        if (av_write_trailer(raw) < 0)
            return Fail(error, "cannot finish " + path);
        if (avio_closep(&raw->pb) < 0)
            return Fail(error, "cannot close " + path);
        return true;
    }

private:
    bool SendFrame(const int16_t* samples, int n, int64_t pts, int frameSize)
    {
        AVFrame* f = frame_.get();
        av_frame_unref(f);
        f->format = AV_SAMPLE_FMT_S16P;
        f->nb_samples = frameSize; // the last frame is padded with silence
        f->sample_rate = codec_->sample_rate;
        if (av_channel_layout_copy(&f->ch_layout, &codec_->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
            return false;
        auto* left = reinterpret_cast<int16_t*>(f->data[0]);
        auto* right = reinterpret_cast<int16_t*>(f->data[1]);
        for (int i = 0; i < frameSize; ++i) {
            left[i] = i < n ? samples[2 * i] : 0;
            right[i] = i < n ? samples[2 * i + 1] : 0;
        }
        // The buffer holds a full frame with a silent tail, but a short last block is sent with
        // its true count, such as 196 of 1152.
        f->nb_samples = n < frameSize && n > 0 ? n : frameSize;
        // pts counts sample frames from the start of the song, which matches the codec's 1/rate
        // time base.
        f->pts = pts;
        return avcodec_send_frame(codec_.get(), f) >= 0 && Drain();
    }

    // Writes every packet the encoder has ready.
    bool Drain()
    {
        for (;;) {
            const int r = avcodec_receive_packet(codec_.get(), packet_.get());
            // EAGAIN means the encoder wants more input, and EOF means the flush is complete. Both
            // end this round without an error.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(output_.get(), packet_.get()) < 0)
                return false;
        }
    }

    static bool Fail(std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }

    // Members are destroyed in reverse order, so the frame, packet and codec go before
    // OutputCloser closes the file and frees the context, which also owns the stream that stream_
    // points into.
    std::unique_ptr<AVFormatContext, OutputCloser> output_;
    CodecHolder codec_;
    PacketHolder packet_;
    FrameHolder frame_;
    AVStream* stream_ = nullptr;
};

} // namespace

bool EncodeMp3Song(const std::string& path, const std::vector<int16_t>& stereo, int rate, int bitRate,
                   std::string& error)
{
    Encoder encoder;
    return encoder.Run(path, stereo, rate, bitRate, error);
}

} // namespace platform

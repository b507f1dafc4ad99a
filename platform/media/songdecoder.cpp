#include "platform/media/songdecoder.h"

#include "platform/media/avholders.h"
#include "platform/media/songfile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

namespace platform {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct SwrFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

class Decoder {
public:
    Decoder(int rate, std::vector<int16_t>& out) : rate_(rate), out_(out) {}

    bool Run(const std::string& path, std::string& error)
    {
        AVFormatContext* raw = nullptr;
        if (OpenSongInput(path, &raw) < 0)
            return Fail(error, "cannot open " + path + " as an MP3 or WAV song");
        format_.reset(raw);
        if (avformat_find_stream_info(raw, nullptr) < 0)
            return Fail(error, "no stream information in " + path);
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !IsSongDecoder(codec))
            return Fail(error, "no song audio in " + path);
        if (SongTooLong(raw))
            return TooLong(error, path);
        limit_ = static_cast<size_t>(kLongestSongMs / 1000 * rate_) * 2;
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), raw->streams[stream_]->codecpar) < 0 ||
            avcodec_open2(codec_.get(), codec, nullptr) < 0)
            return Fail(error, "cannot decode the audio of " + path);
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_)
            return Fail(error, "out of memory");

        // Room for the length the header states (no more than the longest song).
        if (raw->duration > 0)
            out_.reserve(static_cast<size_t>(av_rescale(raw->duration, rate_, AV_TIME_BASE)) * 2 + 8192);

        while (av_read_frame(raw, packet_.get()) >= 0) {
            bool ours = packet_->stream_index == stream_;
            int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
            av_packet_unref(packet_.get());
            // A damaged packet is skipped, as players do; the rest of the song still plays.
            if (ours && sent >= 0 && !Receive(error))
                return false;
            // A header may understate the length; the decoded sound itself is held to the limit.
            if (out_.size() > limit_)
                return TooLong(error, path);
        }
        avcodec_send_packet(codec_.get(), nullptr);
        if (!Receive(error) || !Flush(error))
            return false;
        return out_.size() <= limit_ || TooLong(error, path);
    }

private:
    static bool Fail(std::string& error, std::string text)
    {
        error = std::move(text);
        return false;
    }

    static bool TooLong(std::string& error, const std::string& path)
    {
        return Fail(error, path + " is longer than " + std::to_string(kLongestSongMs / 60000) + " minutes");
    }

    bool Receive(std::string& error)
    {
        while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
            bool ok = Convert(frame_.get(), error);
            av_frame_unref(frame_.get());
            if (!ok)
                return false;
        }
        return true;
    }

    bool MakeResampler(const AVFrame* frame, std::string& error)
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        if (frame->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, codec_->ch_layout.nb_channels > 0 ? codec_->ch_layout.nb_channels : 1);
        SwrContext* swr = nullptr;
        int r = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, rate_, &in,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (r < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            return Fail(error, "cannot convert the song's samples");
        }
        swr_.reset(swr);
        inRate_ = frame->sample_rate;
        return true;
    }

    bool Convert(const AVFrame* frame, std::string& error)
    {
        if (!swr_ && !MakeResampler(frame, error))
            return false;
        if (frame->sample_rate != inRate_)
            return Fail(error, "the song changes its sample rate");
        int room = swr_get_out_samples(swr_.get(), frame->nb_samples);
        if (room < 0)
            return Fail(error, "cannot convert the song's samples");
        size_t at = out_.size();
        out_.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out_.data() + at);
        int got = swr_convert(swr_.get(), &dst, room, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
        if (got < 0)
            return Fail(error, "cannot convert the song's samples");
        out_.resize(at + static_cast<size_t>(got) * 2);
        return true;
    }

    bool Flush(std::string& error)
    {
        if (!swr_)
            return true;  // a song without samples
        for (;;) {
            int room = swr_get_out_samples(swr_.get(), 0);
            if (room <= 0)
                return true;
            size_t at = out_.size();
            out_.resize(at + static_cast<size_t>(room) * 2);
            uint8_t* dst = reinterpret_cast<uint8_t*>(out_.data() + at);
            int got = swr_convert(swr_.get(), &dst, room, nullptr, 0);
            if (got < 0)
                return Fail(error, "cannot convert the song's samples");
            out_.resize(at + static_cast<size_t>(got) * 2);
            if (got == 0)
                return true;
        }
    }

    int rate_;
    std::vector<int16_t>& out_;
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    CodecHolder codec_;
    std::unique_ptr<SwrContext, SwrFreer> swr_;
    PacketHolder packet_;
    FrameHolder frame_;
    int stream_ = -1;
    int inRate_ = 0;
    size_t limit_ = 0;  // samples of the longest song at the output rate
};

}  // namespace

bool DecodeSong(const std::string& path, int rate, std::vector<int16_t>& stereo, std::string& error)
{
    // The library's own notes on odd files would fill the output; failures are reported here.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR);
    stereo.clear();
    Decoder decoder(rate, stereo);
    if (!decoder.Run(path, error)) {
        stereo.clear();
        stereo.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace platform

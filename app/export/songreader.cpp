#include "app/export/songreader.h"

#include "app/export/exportreport.h"
#include "platform/media/songfile.h"
#include "platform/system/fileservices.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace {
constexpr int kInitialConvertedSamples = 4608;
}

bool SongReader::Open(const std::string& path, int startMs)
{
    Close();
    if (!platform::IsRegularFile(path)) {
        ExportReport("could not open %s\n", path.c_str());
        return false;
    }

    int result = platform::OpenSongInput(path, &input_);
    if (result < 0) {
        ExportReport("av_open_input_file: error %d\n", result);
        return false;
    }
    result = avformat_find_stream_info(input_, nullptr);
    if (result < 0) {
        ExportReport("av_find_stream_info: error %d\n", result);
        Close();
        return false;
    }

    const AVCodec* codec = nullptr;
    result = av_find_best_stream(input_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (result == AVERROR_DECODER_NOT_FOUND || (result >= 0 && !platform::IsSongDecoder(codec))) {
        ExportReport("codecAudioIn not found\n");
        Close();
        return false;
    }
    if (result < 0) {
        ExportReport("av_find_stream_info: error %d\n", result);
        Close();
        return false;
    }
    stream_ = result;
    AVStream* stream = input_->streams[stream_];
    if (platform::SongTooLong(input_)) {
        ExportReport("the song is longer than %d minutes\n", static_cast<int>(platform::kLongestSongMs / 60000));
        Close();
        return false;
    }

    decoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    decoded_ = av_frame_alloc();
    if (!decoder_ || !packet_ || !decoded_ || avcodec_parameters_to_context(decoder_, stream->codecpar) < 0) {
        ExportReport("could not open codecAudioIn\n");
        Close();
        return false;
    }
    decoder_->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder_, codec, nullptr) < 0) {
        ExportReport("could not open codecAudioIn\n");
        Close();
        return false;
    }

    startMs_ = std::max(startMs, 0);
    if (startMs_ > 0) {
        int64_t target = av_rescale(startMs_, AV_TIME_BASE, 1000);
        if (input_->start_time != AV_NOPTS_VALUE)
            target += input_->start_time;
        // Land at or before the start; what lies before it is dropped after decoding. When the
        // file cannot seek, decoding from the beginning drops the same samples.
        if (avformat_seek_file(input_, -1, INT64_MIN, target, target, 0) >= 0)
            avcodec_flush_buffers(decoder_);
    }
    return true;
}

void SongReader::Close()
{
    swr_free(&resampler_);
    if (converted_)
        av_freep(&converted_[0]);
    av_freep(&converted_);
    convertedCapacity_ = 0;
    av_audio_fifo_free(queue_);
    queue_ = nullptr;
    av_frame_free(&decoded_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&input_);
    av_channel_layout_uninit(&outLayout_);
    av_channel_layout_uninit(&inLayout_);
    stream_ = -1;
    startMs_ = 0;
    positioned_ = false;
    dropSamples_ = 0;
    ended_ = false;
    outRate_ = inRate_ = 0;
    outFormat_ = inFormat_ = AV_SAMPLE_FMT_NONE;
}

int SongReader::SampleRate() const
{
    return decoder_ ? decoder_->sample_rate : 0;
}

int SongReader::Channels() const
{
    return decoder_ ? decoder_->ch_layout.nb_channels : 0;
}

int64_t SongReader::BitRate() const
{
    if (!input_ || stream_ < 0)
        return 0;
    // The sound's own rate: the file's counts tags and headers too.
    int64_t rate = input_->streams[stream_]->codecpar->bit_rate;
    return rate > 0 ? rate : input_->bit_rate;
}

bool SongReader::SetOutput(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout)
{
    if (!decoder_ || sampleRate <= 0)
        return false;
    outRate_ = sampleRate;
    outFormat_ = format;
    if (av_channel_layout_copy(&outLayout_, &layout) < 0)
        return false;
    queue_ = av_audio_fifo_alloc(format, layout.nb_channels, kInitialConvertedSamples);
    if (!queue_)
        return false;
    if (av_samples_alloc_array_and_samples(&converted_, nullptr, layout.nb_channels, kInitialConvertedSamples,
                                           format, 0) < 0)
        return false;
    convertedCapacity_ = kInitialConvertedSamples;
    return true;
}

bool SongReader::Read(AVFrame* frame)
{
    const int wanted = frame->nb_samples;
    if (!Fill(wanted))
        return false;
    int got = av_audio_fifo_read(queue_, reinterpret_cast<void**>(frame->extended_data), wanted);
    if (got < 0)
        got = 0;
    // Past the end of the song the sound is silence.
    if (got < wanted)
        av_samples_set_silence(frame->extended_data, got, wanted - got, outLayout_.nb_channels, outFormat_);
    return true;
}

bool SongReader::Fill(int samples)
{
    while (!ended_ && av_audio_fifo_size(queue_) < samples) {
        int result = av_read_frame(input_, packet_);
        if (result < 0) {
            // The end of the file (or a read that fails there): what the decoder holds is the
            // end of the song.
            ended_ = true;
            avcodec_send_packet(decoder_, nullptr);
            return DecodeFrames() && Flush();
        }
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_);
            continue;
        }
        result = avcodec_send_packet(decoder_, packet_);
        av_packet_unref(packet_);
        if (result < 0 && result != AVERROR(EAGAIN)) {
            ExportReport("Error while decoding\n");
            return false;
        }
        if (!DecodeFrames())
            return false;
    }
    return true;
}

bool SongReader::DecodeFrames()
{
    for (;;) {
        int result = avcodec_receive_frame(decoder_, decoded_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            ExportReport("Error while decoding\n");
            return false;
        }
        bool queued = Queue(decoded_);
        av_frame_unref(decoded_);
        if (!queued)
            return false;
    }
}

bool SongReader::ConfigureResampler(const AVFrame* decoded)
{
    AVChannelLayout layout{};
    if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, decoded->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&layout, &decoded->ch_layout) < 0)
        return false;

    const auto format = static_cast<AVSampleFormat>(decoded->format);
    if (resampler_ && format == inFormat_ && decoded->sample_rate == inRate_ &&
        av_channel_layout_compare(&layout, &inLayout_) == 0) {
        av_channel_layout_uninit(&layout);
        return true;
    }

    swr_free(&resampler_);
    av_channel_layout_uninit(&inLayout_);
    inLayout_ = layout;
    inFormat_ = format;
    inRate_ = decoded->sample_rate;
    if (swr_alloc_set_opts2(&resampler_, &outLayout_, outFormat_, outRate_, &inLayout_, inFormat_, inRate_, 0,
                            nullptr) < 0 ||
        swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        return false;
    }
    return true;
}

bool SongReader::Queue(const AVFrame* decoded)
{
    if (decoded->sample_rate <= 0 || decoded->ch_layout.nb_channels <= 0 || !ConfigureResampler(decoded)) {
        ExportReport("Error while decoding\n");
        return false;
    }

    if (!positioned_) {
        // The first samples after the seek: find how many of them lie before the start point.
        positioned_ = true;
        const AVStream* stream = input_->streams[stream_];
        const int64_t startSample = av_rescale(startMs_, decoded->sample_rate, 1000);
        int64_t position = 0;
        if (decoded->best_effort_timestamp != AV_NOPTS_VALUE) {
            int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            position = av_rescale_q(decoded->best_effort_timestamp - origin, stream->time_base,
                                    AVRational{1, decoded->sample_rate});
        }
        if (startSample > position)
            dropSamples_ = av_rescale(startSample - position, outRate_, decoded->sample_rate);
    }

    const int room = swr_get_out_samples(resampler_, decoded->nb_samples);
    if (room > convertedCapacity_) {
        av_freep(&converted_[0]);
        av_freep(&converted_);
        convertedCapacity_ = 0;
        if (av_samples_alloc_array_and_samples(&converted_, nullptr, outLayout_.nb_channels, room, outFormat_, 0) <
            0) {
            ExportReport("Error while decoding\n");
            return false;
        }
        convertedCapacity_ = room;
    }
    int produced = swr_convert(resampler_, converted_, convertedCapacity_,
                               const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
    if (produced < 0) {
        ExportReport("Error while decoding\n");
        return false;
    }
    return Push(produced);
}

bool SongReader::Push(int samples)
{
    if (samples <= 0)
        return true;
    if (av_audio_fifo_write(queue_, reinterpret_cast<void**>(converted_), samples) < samples) {
        ExportReport("Error while decoding\n");
        return false;
    }
    // Samples before the start point are only ever the first ones, so they are still at the front.
    if (dropSamples_ > 0) {
        int drop = static_cast<int>(std::min<int64_t>(dropSamples_, av_audio_fifo_size(queue_)));
        av_audio_fifo_drain(queue_, drop);
        dropSamples_ -= drop;
    }
    return true;
}

bool SongReader::Flush()
{
    if (!resampler_)
        return true;
    for (;;) {
        int produced = swr_convert(resampler_, converted_, convertedCapacity_, nullptr, 0);
        if (produced < 0) {
            ExportReport("Error while decoding\n");
            return false;
        }
        if (produced == 0)
            return true;
        if (!Push(produced))
            return false;
    }
}

#include "platform/encode/videostreams.h"

#include <array>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace platform {
namespace {

bool FormatIs(const AVFormatContext* output, const char* name)
{
    return std::strcmp(output->oformat->name, name) == 0;
}

const AVCodec* FindEncoder(AVCodecID codecId)
{
    // MP3 is LAME's: another MP3 encoder may be registered under the same id.
    if (codecId == AV_CODEC_ID_MP3) {
        if (const AVCodec* lame = avcodec_find_encoder_by_name("libmp3lame"))
            return lame;
    }
    return avcodec_find_encoder(codecId);
}

// The song's rate when the encoder takes it, else 44.1 kHz (or the encoder's first rate).
int SupportedSampleRate(const AVCodec* codec, int wanted)
{
    if (!codec->supported_samplerates)
        return wanted;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate)
        if (*rate == wanted)
            return wanted;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate)
        if (*rate == 44100)
            return 44100;
    return codec->supported_samplerates[0];
}

AVSampleFormat PreferredSampleFormat(const AVCodec* codec)
{
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    // The decoders give planar float most often; taking it saves a conversion.
    for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (*format == AV_SAMPLE_FMT_FLTP)
            return *format;
    return codec->sample_fmts[0];
}

bool WritePacket(VideoFileState& state, AVPacket* packet, AVRational from, AVStream* stream)
{
    if (packet->size <= 0) {
        av_packet_unref(packet);
        return true;
    }
    av_packet_rescale_ts(packet, from, stream->time_base);
    packet->stream_index = stream->index;
    // An encoder may start before 0: the sound encoder's start-up samples, a video encoder's
    // reordering delay. Left to the muxer, the most negative start moves every stream by the
    // same time, rounded to each stream's own steps; in a file of whole picture slots (AVI)
    // that leaves the first slot empty and the pictures late. Each stream starts at 0 instead.
    int64_t& shift = stream == state.videoStream ? state.videoShift : state.audioShift;
    if (shift == INT64_MIN) {
        const int64_t first = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        shift = first != AV_NOPTS_VALUE && first < 0 ? -first : 0;
    }
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts += shift;
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts += shift;
    // The muxer does not always pass on a failed write of its buffered output: ask the file too.
    const int result = av_interleaved_write_frame(state.output, packet);
    if (result < 0 || (state.output->pb && state.output->pb->error < 0))
        return FailFile(state, VideoFileError::Write, result);
    return true;
}

bool WriteEncoded(VideoFileState& state, AVCodecContext* encoder, AVStream* stream)
{
    for (;;) {
        int result = avcodec_receive_packet(encoder, state.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            state.error = VideoFileError::Encode;
            return false;
        }
        if (!WritePacket(state, state.packet, encoder->time_base, stream))
            return false;
    }
}

bool Send(VideoFileState& state, AVCodecContext* encoder, const AVFrame* frame)
{
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0 && result != AVERROR_EOF) {
        state.error = VideoFileError::Encode;
        return false;
    }
    return true;
}

AVFrame* AllocPicture(AVPixelFormat format, int width, int height)
{
    AVFrame* picture = av_frame_alloc();
    if (!picture)
        return nullptr;
    picture->format = format;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture, 0) < 0) {
        av_frame_free(&picture);
        return nullptr;
    }
    return picture;
}

} // namespace

bool Fail(VideoFileState& state, VideoFileError error)
{
    state.error = error;
    return false;
}

bool FailFile(VideoFileState& state, VideoFileError error, int result)
{
    if (result >= 0 && state.output && state.output->pb)
        result = state.output->pb->error;
    // Error numbers come as AVERROR(errno); the library's own codes are far outside their range.
    const int number = AVUNERROR(result);
    state.systemError = number > 0 && number < 4096 ? number : 0;
    return Fail(state, error);
}

bool SoundIsAmrNb(const VideoFileState& state)
{
    return state.format && state.format->audio_codec == AV_CODEC_ID_AMR_NB;
}

bool SoundIsMp3(const VideoFileState& state)
{
    return state.format && state.format->audio_codec == AV_CODEC_ID_MP3;
}

bool AddVideoStream(VideoFileState& state, int framesPerSecond, int bitRate, int width, int height)
{
    const AVCodec* codec = FindEncoder(state.format->video_codec);
    if (!codec)
        return Fail(state, VideoFileError::NoEncoder);
    AVStream* stream = avformat_new_stream(state.output, nullptr);
    state.videoEncoder = avcodec_alloc_context3(codec);
    if (!stream || !state.videoEncoder)
        return Fail(state, VideoFileError::NoStream);
    stream->id = 0;
    state.videoStream = stream;

    AVCodecContext* c = state.videoEncoder;
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->bit_rate = bitRate;
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, framesPerSecond};
    c->framerate = AVRational{framesPerSecond, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key picture every 10, and no B-pictures: AVI keeps no presentation times, so with them a
    // player shows the first picture one picture late and the whole video lags its sound.
    c->gop_size = 10;
    c->max_b_frames = 0;

    if (FormatIs(state.output, "mp4") || FormatIs(state.output, "mov") || FormatIs(state.output, "3gp") ||
        (state.output->oformat->flags & AVFMT_GLOBALHEADER))
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (FormatIs(state.output, "avi")) {
        // The AVI coding set: four motion vectors per macroblock, data partitioning and
        // first-pass statistics. (Its preserved-input and H.263+ intra-VLC bits have no
        // counterpart for this encoder.)
        c->flags |= AV_CODEC_FLAG_4MV | AV_CODEC_FLAG_PASS1;
        if (c->priv_data)
            av_opt_set_int(c->priv_data, "data_partitioning", 1, 0);
    }
    stream->time_base = c->time_base;
    return true;
}

bool AddAudioStream(VideoFileState& state, int bitRate, int sampleRate, int channels)
{
    const AVCodecID codecId = state.format->audio_codec;
    const AVCodec* codec = nullptr;
    if (codecId != AV_CODEC_ID_AMR_NB) {
        codec = FindEncoder(codecId);
        if (!codec)
            return Fail(state, VideoFileError::NoEncoder);
    }
    AVStream* stream = avformat_new_stream(state.output, nullptr);
    if (!stream)
        return Fail(state, VideoFileError::NoStream);
    stream->id = 1;
    state.audioStream = stream;

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);

    if (codecId == AV_CODEC_ID_AMR_NB) {
        // Encoded here, frame by frame: the muxer only needs to know what the packets hold.
        state.amr = true;
        AVCodecParameters* p = stream->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_AMR_NB;
        p->sample_rate = AmrNbEncoder::kSampleRate;
        av_channel_layout_uninit(&p->ch_layout);
        p->ch_layout = AVChannelLayout AV_CHANNEL_LAYOUT_MONO;
        p->frame_size = AmrNbEncoder::kFrameSamples;
        p->bit_rate = AmrNbEncoder::kBitRate;
        stream->time_base = AVRational{1, AmrNbEncoder::kSampleRate};
        state.audioRate = AmrNbEncoder::kSampleRate;
        return true;
    }

    state.audioEncoder = avcodec_alloc_context3(codec);
    if (!state.audioEncoder)
        return Fail(state, VideoFileError::NoStream);
    AVCodecContext* c = state.audioEncoder;
    c->codec_type = AVMEDIA_TYPE_AUDIO;
    c->bit_rate = bitRate;
    c->sample_rate = SupportedSampleRate(codec, sampleRate);
    c->sample_fmt = PreferredSampleFormat(codec);
    av_channel_layout_copy(&c->ch_layout, &layout);
    c->time_base = AVRational{1, c->sample_rate};
    if (state.output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream->time_base = c->time_base;
    state.audioRate = c->sample_rate;
    return true;
}

bool OpenVideo(VideoFileState& state)
{
    AVCodecContext* c = state.videoEncoder;
    if (avcodec_open2(c, c->codec, nullptr) < 0 ||
        avcodec_parameters_from_context(state.videoStream->codecpar, c) < 0)
        return Fail(state, VideoFileError::VideoEncoder);
    state.videoStream->avg_frame_rate = c->framerate;
    state.yuvPicture = AllocPicture(c->pix_fmt, c->width, c->height);
    if (!state.yuvPicture)
        return Fail(state, VideoFileError::Picture);
    return true;
}

bool OpenAudio(VideoFileState& state)
{
    AVSampleFormat format = AV_SAMPLE_FMT_S16;
    AVChannelLayout layout = AV_CHANNEL_LAYOUT_MONO;
    if (state.amr) {
        if (!state.amrEncoder.Open())
            return Fail(state, VideoFileError::SoundEncoder);
        state.audioFrameSize = AmrNbEncoder::kFrameSamples;
    } else {
        AVCodecContext* c = state.audioEncoder;
        if (avcodec_open2(c, c->codec, nullptr) < 0 ||
            avcodec_parameters_from_context(state.audioStream->codecpar, c) < 0)
            return Fail(state, VideoFileError::SoundEncoder);
        // Encoders that take any frame size get LAME's.
        state.audioFrameSize = c->frame_size > 0 ? c->frame_size : 1152;
        format = c->sample_fmt;
        layout = c->ch_layout;
    }

    state.audioFrame = av_frame_alloc();
    if (!state.audioFrame)
        return Fail(state, VideoFileError::SoundEncoder);
    state.audioFrame->format = format;
    state.audioFrame->sample_rate = state.audioRate;
    state.audioFrame->nb_samples = state.audioFrameSize;
    if (av_channel_layout_copy(&state.audioFrame->ch_layout, &layout) < 0 ||
        av_frame_get_buffer(state.audioFrame, 0) < 0)
        return Fail(state, VideoFileError::SoundEncoder);
    return true;
}

void CloseVideo(VideoFileState& state)
{
    avcodec_free_context(&state.videoEncoder);
    av_frame_free(&state.yuvPicture);
}

void CloseAudio(VideoFileState& state)
{
    avcodec_free_context(&state.audioEncoder);
    state.amrEncoder.Close();
    av_frame_free(&state.audioFrame);
}

bool EncodeVideo(VideoFileState& state, bool drain)
{
    return Send(state, state.videoEncoder, drain ? nullptr : state.yuvPicture) &&
           WriteEncoded(state, state.videoEncoder, state.videoStream);
}

bool EncodeAudio(VideoFileState& state, bool drain)
{
    if (state.amr) {
        if (drain)
            return true; // the AMR encoder holds nothing back
        std::array<uint8_t, AmrNbEncoder::kMaxFrameBytes> bytes{};
        int size = state.amrEncoder.Encode(reinterpret_cast<const int16_t*>(state.audioFrame->data[0]),
                                           bytes.data());
        if (size < 0 || av_new_packet(state.packet, size) < 0)
            return Fail(state, VideoFileError::Encode);
        std::memcpy(state.packet->data, bytes.data(), static_cast<size_t>(size));
        state.packet->pts = state.packet->dts = state.audioSamples;
        state.packet->duration = AmrNbEncoder::kFrameSamples;
        state.packet->flags |= AV_PKT_FLAG_KEY; // every AMR frame stands alone
        return WritePacket(state, state.packet, AVRational{1, AmrNbEncoder::kSampleRate}, state.audioStream);
    }
    if (!drain)
        state.audioFrame->pts = state.audioSamples;
    return Send(state, state.audioEncoder, drain ? nullptr : state.audioFrame) &&
           WriteEncoded(state, state.audioEncoder, state.audioStream);
}

} // namespace platform

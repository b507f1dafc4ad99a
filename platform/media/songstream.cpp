#include "platform/media/songstream.h"

#include "platform/media/avholders.h"
#include "platform/media/songfile.h"
#include "platform/system/fileservices.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace platform {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct SwrFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FifoFreer {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Converted samples on their way into the queue, grown when a frame needs more.
class SampleBuffer {
public:
    ~SampleBuffer() { Free(); }
    bool Reserve(int channels, AVSampleFormat format, int samples)
    {
        if (samples <= capacity_)
            return true;
        Free();
        if (av_samples_alloc_array_and_samples(&planes_, nullptr, channels, samples, format, 0) < 0)
            return false;
        capacity_ = samples;
        return true;
    }
    uint8_t** Planes() const { return planes_; }
    int Capacity() const { return capacity_; }

private:
    void Free()
    {
        if (planes_)
            av_freep(&planes_[0]);
        av_freep(&planes_);
        capacity_ = 0;
    }
    uint8_t** planes_ = nullptr;
    int capacity_ = 0;
};

constexpr int kInitialSamples = 4608;
// The sound songs come in. A header may claim anything: the conversion's filters for an absurd
// rate or channel count take seconds and hundreds of MB to build, and a rate of a few hertz
// turns each stored sample into thousands of output samples (4 KB of file into 17 minutes of
// song). No song is recorded at under a kilohertz.
constexpr int kLowestSongRate = 1000;
constexpr int kHighestSongRate = 384000;
constexpr int kMostSongChannels = 8;
constexpr int64_t kSeekLeadMs = 250; // several MP3 frames at any rate

} // namespace

struct SongStream::State {
    ~State() { av_channel_layout_uninit(&inLayout); }

    std::unique_ptr<AVFormatContext, FormatCloser> input;
    CodecHolder decoder;
    PacketHolder packet;
    FrameHolder frame;
    std::unique_ptr<SwrContext, SwrFreer> conversion;
    std::unique_ptr<AVAudioFifo, FifoFreer> queue;
    SampleBuffer converted;
    int stream = -1;
    int64_t startMs = 0;
    bool positioned = false; // the first decoded frame has set how much to drop
    int64_t dropSamples = 0; // output samples still to drop before the start point
    bool decoded = false;    // the decoder has given everything it had

    int outRate = 0;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_NONE;
    int outChannels = 0;
    // What the conversion is set up for.
    int inRate = 0;
    AVSampleFormat inFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout inLayout{};

    bool Fill(int samples, std::string& error);
    void ReceiveFrames(std::string& error, bool& ok);
    bool Queue(const AVFrame* decoded, std::string& error);
    bool Prepare(const AVFrame* decoded, std::string& error);
    void Position(const AVFrame* decoded);
    bool Flush(std::string& error);
    bool Push(int samples, std::string& error);
};

namespace {

bool Fail(std::string& error, std::string text)
{
    error = std::move(text);
    return false;
}

// The frame's channel layout, or the usual one for its channel count where the decoder left the
// order open.
AVChannelLayout LayoutOf(const AVFrame* frame)
{
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
        av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    return layout;
}

} // namespace

SongStream::SongStream() = default;

SongStream::~SongStream() = default;

bool SongStream::Open(const std::string& path, int64_t startMs, std::string& error)
{
    Close();
    auto fail = [&](SongOpenFailure why, int code, std::string text) {
        state_.reset();
        failure_ = why;
        failureCode_ = code;
        return Fail(error, std::move(text));
    };
    // The library's own notes on odd files would fill the output; failures are reported here.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR);
    if (!IsRegularFile(path))
        return fail(SongOpenFailure::NotAFile, 0, "cannot open " + path + " as an MP3 or WAV song");

    auto s = std::make_unique<State>();
    AVFormatContext* raw = nullptr;
    int result = OpenSongInput(path, &raw);
    if (result < 0)
        return fail(SongOpenFailure::NotASong, result, "cannot open " + path + " as an MP3 or WAV song");
    s->input.reset(raw);
    result = avformat_find_stream_info(raw, nullptr);
    if (result < 0)
        return fail(SongOpenFailure::NoStreamInfo, result, "no stream information in " + path);
    const AVCodec* codec = nullptr;
    result = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (result == AVERROR_DECODER_NOT_FOUND || (result >= 0 && !IsSongDecoder(codec)))
        return fail(SongOpenFailure::NoSongDecoder, result, "no song audio in " + path);
    if (result < 0)
        return fail(SongOpenFailure::NoSongAudio, result, "no song audio in " + path);
    s->stream = result;
    if (SongTooLong(raw))
        return fail(SongOpenFailure::TooLong, 0,
                    path + " is longer than " + std::to_string(kLongestSongMs / 60000) + " minutes");

    const AVStream* stream = raw->streams[s->stream];
    s->decoder.reset(avcodec_alloc_context3(codec));
    s->packet.reset(av_packet_alloc());
    s->frame.reset(av_frame_alloc());
    if (!s->decoder || !s->packet || !s->frame ||
        avcodec_parameters_to_context(s->decoder.get(), stream->codecpar) < 0)
        return fail(SongOpenFailure::CannotDecode, 0, "cannot decode the audio of " + path);
    s->decoder->pkt_timebase = stream->time_base;
    result = avcodec_open2(s->decoder.get(), codec, nullptr);
    if (result < 0)
        return fail(SongOpenFailure::CannotDecode, result, "cannot decode the audio of " + path);

    s->startMs = std::max<int64_t>(startMs, 0);
    if (s->startMs > 0) {
        // Land a little before the start: an MP3 frame decodes whole only after the frames
        // before it, so the first ones after a seek come out silent. What lies before the start
        // is dropped after decoding. When the file cannot seek, decoding from the beginning
        // drops the same samples.
        int64_t target = av_rescale(std::max<int64_t>(s->startMs - kSeekLeadMs, 0), AV_TIME_BASE, 1000);
        if (raw->start_time != AV_NOPTS_VALUE)
            target += raw->start_time;
        if (avformat_seek_file(raw, -1, INT64_MIN, target, target, 0) >= 0)
            avcodec_flush_buffers(s->decoder.get());
    }
    state_ = std::move(s);
    failure_ = SongOpenFailure::None;
    failureCode_ = 0;
    return true;
}

void SongStream::Close()
{
    state_.reset();
}

bool SongStream::IsOpen() const
{
    return state_ != nullptr;
}

int SongStream::SourceRate() const
{
    return state_ ? state_->decoder->sample_rate : 0;
}

int SongStream::SourceChannels() const
{
    return state_ ? state_->decoder->ch_layout.nb_channels : 0;
}

int64_t SongStream::SourceBitRate() const
{
    if (!state_)
        return 0;
    // The sound's own rate: the file's counts tags and headers too.
    const int64_t rate = state_->input->streams[state_->stream]->codecpar->bit_rate;
    return rate > 0 ? rate : state_->input->bit_rate;
}

int64_t SongStream::StatedMicroseconds() const
{
    return state_ && state_->input->duration > 0 ? state_->input->duration : 0;
}

bool SongStream::SetOutput(int rate, int sampleFormat, int channels, std::string& error)
{
    if (!state_)
        return Fail(error, "no song is open");
    const auto format = static_cast<AVSampleFormat>(sampleFormat);
    if (rate <= 0 || channels <= 0 || !av_get_sample_fmt_name(format))
        return Fail(error, "cannot convert the song's samples");
    State& s = *state_;
    s.outRate = rate;
    s.outFormat = format;
    s.outChannels = channels;
    s.conversion.reset();
    s.queue.reset(av_audio_fifo_alloc(format, channels, kInitialSamples));
    if (!s.queue || !s.converted.Reserve(channels, format, kInitialSamples))
        return Fail(error, "out of memory");
    return true;
}

int SongStream::Read(uint8_t* const* planes, int samples, std::string& error)
{
    if (!state_ || !state_->queue) {
        error = "no song is open";
        return -1;
    }
    if (samples <= 0)
        return 0;
    if (!state_->Fill(samples, error))
        return -1;
    const int got = av_audio_fifo_read(state_->queue.get(),
                                       reinterpret_cast<void**>(const_cast<uint8_t**>(planes)), samples);
    return std::max(got, 0);
}

bool SongStream::FindSound(bool& found, std::string& error)
{
    found = false;
    if (!state_ || !state_->queue)
        return Fail(error, "no song is open");
    if (!state_->Fill(1, error))
        return false;
    // Samples dropped before the start point count too: the song has sound, only earlier.
    found = state_->positioned;
    return true;
}

bool SongStream::Ended() const
{
    return !state_ || (state_->decoded && (!state_->queue || av_audio_fifo_size(state_->queue.get()) == 0));
}

bool SongStream::State::Fill(int samples, std::string& error)
{
    bool ok = true;
    while (ok && !decoded && av_audio_fifo_size(queue.get()) < samples) {
        if (av_read_frame(input.get(), packet.get()) < 0) {
            // The end of the file (or a read that fails there): what the decoder holds is the end
            // of the song.
            decoded = true;
            avcodec_send_packet(decoder.get(), nullptr);
            ReceiveFrames(error, ok);
            return ok && Flush(error);
        }
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : -1;
        av_packet_unref(packet.get());
        // A damaged packet is skipped; the decoder goes on with the next one.
        if (sent >= 0)
            ReceiveFrames(error, ok);
    }
    return ok;
}

void SongStream::State::ReceiveFrames(std::string& error, bool& ok)
{
    while (ok && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
        ok = Queue(frame.get(), error);
        av_frame_unref(frame.get());
    }
}

bool SongStream::State::Queue(const AVFrame* decoded, std::string& error)
{
    if (!Prepare(decoded, error))
        return false;
    Position(decoded);
    const int room = swr_get_out_samples(conversion.get(), decoded->nb_samples);
    if (room < 0 || !converted.Reserve(outChannels, outFormat, room))
        return Fail(error, "cannot convert the song's samples");
    const int produced =
        swr_convert(conversion.get(), converted.Planes(), converted.Capacity(),
                    const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
    if (produced < 0)
        return Fail(error, "cannot convert the song's samples");
    return Push(produced, error);
}

// Sets the conversion up for the frame's format, rate and layout, unless it already is.
bool SongStream::State::Prepare(const AVFrame* decoded, std::string& error)
{
    if (decoded->sample_rate < kLowestSongRate || decoded->sample_rate > kHighestSongRate ||
        decoded->ch_layout.nb_channels <= 0 || decoded->ch_layout.nb_channels > kMostSongChannels)
        return Fail(error, "cannot convert the song's samples");
    AVChannelLayout layout = LayoutOf(decoded);
    const auto format = static_cast<AVSampleFormat>(decoded->format);
    if (conversion && format == inFormat && decoded->sample_rate == inRate &&
        av_channel_layout_compare(&layout, &inLayout) == 0) {
        av_channel_layout_uninit(&layout);
        return true;
    }
    // The old conversion first hands out what it still holds.
    if (conversion && !Flush(error)) {
        av_channel_layout_uninit(&layout);
        return false;
    }
    conversion.reset();
    av_channel_layout_uninit(&inLayout);
    inLayout = layout;
    inFormat = format;
    inRate = decoded->sample_rate;
    AVChannelLayout out{};
    av_channel_layout_default(&out, outChannels);
    SwrContext* swr = nullptr;
    const int result =
        swr_alloc_set_opts2(&swr, &out, outFormat, outRate, &inLayout, inFormat, inRate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (result < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return Fail(error, "cannot convert the song's samples");
    }
    conversion.reset(swr);
    return true;
}

// The first samples after the seek: finds how many of them lie before the start point.
void SongStream::State::Position(const AVFrame* decoded)
{
    if (positioned)
        return;
    positioned = true;
    const AVStream* s = input->streams[stream];
    const int64_t startSample = av_rescale(startMs, decoded->sample_rate, 1000);
    int64_t position = 0;
    if (decoded->best_effort_timestamp != AV_NOPTS_VALUE) {
        const int64_t origin = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        position = av_rescale_q(decoded->best_effort_timestamp - origin, s->time_base,
                                AVRational{1, decoded->sample_rate});
    }
    if (startSample > position)
        dropSamples = av_rescale(startSample - position, outRate, decoded->sample_rate);
}

bool SongStream::State::Flush(std::string& error)
{
    if (!conversion)
        return true; // a song without samples
    for (;;) {
        const int produced =
            swr_convert(conversion.get(), converted.Planes(), converted.Capacity(), nullptr, 0);
        if (produced < 0)
            return Fail(error, "cannot convert the song's samples");
        if (produced == 0)
            return true;
        if (!Push(produced, error))
            return false;
    }
}

bool SongStream::State::Push(int samples, std::string& error)
{
    if (samples <= 0)
        return true;
    if (av_audio_fifo_write(queue.get(), reinterpret_cast<void**>(converted.Planes()), samples) < samples)
        return Fail(error, "out of memory");
    // Samples before the start point are only ever the first ones, so they are still at the front.
    if (dropSamples > 0) {
        const int drop = static_cast<int>(std::min<int64_t>(dropSamples, av_audio_fifo_size(queue.get())));
        av_audio_fifo_drain(queue.get(), drop);
        dropSamples -= drop;
    }
    return true;
}

} // namespace platform

/*
 * Runs a movie's video decode chain. Opening reads the container from a file or a memory block;
 * Start then finds the stream info, turns away movies that are too long or whose video is not a
 * movie codec, and opens a single-threaded decoder. ReadFrame feeds packets of the chosen stream
 * to the decoder until a picture comes out. Deliver then converts that picture and times it from
 * startPts_, or from the last time plus one frame when the picture has no stamp. draining_ marks
 * that the container has ended, Rewind clears it, and every failure while opening goes through
 * Fail, which closes everything.
 */
#include "platform/movie/moviedecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>

namespace platform {

namespace {

constexpr int64_t kDefaultFrameMs = 40; // when the movie states no frame rate

} // namespace

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder()
{
    Close();
}

bool MovieDecoder::OpenFile(const std::string& path, std::string& error)
{
    // Closing first frees any chain already open and resets every field, so a decoder can be
    // opened again.
    Close();
    const int result = input_.OpenFile(path);
    // A missing file gets its own message; any other failure reads as a file that is not a movie.
    if (result == AVERROR(ENOENT))
        return Fail(error, "cannot open " + path);
    if (result < 0)
        return Fail(error, "cannot read " + path + " as a movie");
    return Start(path, error);
}

bool MovieDecoder::OpenMemory(const uint8_t* data, size_t size, std::string& error)
{
    Close();
    if (input_.OpenMemory(data, size) < 0)
        return Fail(error, "cannot read the block as a movie");
    return Start("the block", error);
}

bool MovieDecoder::Start(const std::string& name, std::string& error)
{
    // The library's own notes on odd files would fill the output; failures are reported here.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* format = input_.Context();
    if (avformat_find_stream_info(format, nullptr) < 0)
        return Fail(error, "no stream information in " + name);
    if (MovieTooLong(format))
        return Fail(error, name + " is longer than " + std::to_string(kLongestMovieMs / 60000) + " minutes");
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0)
        return Fail(error, "no video in " + name);
    if (!IsMovieDecoder(codec))
        return Fail(error, "no MPEG video in " + name);
    // Any audio stream sets hasAudio_; no audio decoder is ever opened.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        hasAudio_ = hasAudio_ || format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;

    const AVStream* stream = format->streams[stream_];
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
        return Fail(error, "out of memory");
    codec_->thread_count = 1;
    // Bounds the pixels of a picture the decoder will accept to the largest side squared.
    codec_->max_pixels = int64_t{kLargestMovieSide} * kLargestMovieSide;
    if (avcodec_open2(codec_, codec, nullptr) < 0)
        return Fail(error, "cannot decode the video of " + name);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_)
        return Fail(error, "out of memory");

    const int32_t width = stream->codecpar->width;
    const int32_t height = stream->codecpar->height;
    // VideoInfo only when picture_ could be sized to the stream's width and height.
    mediaType_.formatType =
        picture_.Resize(width, height) ? MovieFormatType::VideoInfo : MovieFormatType::None;
    mediaType_.majorType = MovieMajorType::Video;
    mediaType_.subtype =
        MoviePicture::CanConvert(codec_->pix_fmt) ? MovieSubtype::Rgb24 : MovieSubtype::Other;
    mediaType_.width = width;
    mediaType_.height = -height; // pictures are handed on top row first
    // May be AV_NOPTS_VALUE; Deliver then takes the first stamped picture as the start.
    startPts_ = stream->start_time;
    return true;
}

bool MovieDecoder::Fail(std::string& error, std::string text)
{
    Close();
    error = std::move(text);
    return false;
}

void MovieDecoder::Close()
{
    // The free calls null their pointers, so Close can run again after Fail and from the
    // destructor; IsOpen depends on codec_ being null.
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    input_.Close();
    picture_.Resize(0, 0);
    mediaType_ = MovieMediaType{};
    stream_ = -1;
    hasAudio_ = false;
    draining_ = false;
    startPts_ = 0;
    lastMs_ = -1;
}

MovieRead MovieDecoder::ReadFrame(MovieSample& sample)
{
    if (!IsOpen())
        return MovieRead::Error;
    for (;;) {
        // Receiving comes first: EAGAIN means the decoder needs another packet before it can give
        // a picture.
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            const bool delivered = Deliver(sample);
            av_frame_unref(frame_);
            if (!delivered)
                continue; // a picture the converter cannot read is skipped
            // A picture timed past the longest movie ends the movie even though more may follow.
            return sample.timeMs > kLongestMovieMs ? MovieRead::End : MovieRead::Frame;
        }
        if (received == AVERROR_EOF)
            return MovieRead::End;
        // EAGAIN after the null packet has been sent means nothing more will come.
        if (received != AVERROR(EAGAIN) || draining_)
            return MovieRead::Error;
        if (av_read_frame(input_.Context(), packet_) < 0) {
            // The end of the container: the decoder gives up what it still holds.
            draining_ = true;
            // The null packet starts draining: later receives give the held pictures, then
            // AVERROR_EOF.
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_)
            avcodec_send_packet(codec_, packet_); // a damaged packet is skipped, as players do
        av_packet_unref(packet_);
    }
}

bool MovieDecoder::Deliver(MovieSample& sample)
{
    if (!picture_.Convert(frame_))
        return false;
    const AVRational timeBase = input_.Context()->streams[stream_]->time_base;
    const int64_t stamp = frame_->best_effort_timestamp;
    int64_t ms = 0;
    if (stamp == AV_NOPTS_VALUE) {
        // With no stamp the time follows the last one: at 25 frames a second a picture after 400
        // ms gets 440, and the first one gets 0.
        ms = lastMs_ < 0 ? 0 : lastMs_ + FrameDurationMs();
    } else {
        if (startPts_ == AV_NOPTS_VALUE)
            startPts_ = stamp;
        // With a time base of 1/90000, a stamp 90000 past the start gives 1000 ms.
        ms = av_rescale_q(stamp - startPts_, timeBase, AVRational{1, 1000});
    }
    // A stamp earlier than the start is clamped to 0.
    lastMs_ = std::max<int64_t>(ms, 0);
    sample.pixels = picture_.Pixels();
    sample.size = picture_.Size();
    sample.timeMs = lastMs_;
    sample.durationMs =
        frame_->pkt_duration > 0
            ? std::max<int64_t>(av_rescale_q(frame_->pkt_duration, timeBase, AVRational{1, 1000}), 1)
            : FrameDurationMs();
    return true;
}

int64_t MovieDecoder::FrameDurationMs() const
{
    AVFormatContext* format = input_.Context();
    const AVRational rate = av_guess_frame_rate(format, format->streams[stream_], nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return kDefaultFrameMs;
    // At 25 frames a second this gives 40 ms; at 30000/1001 it gives 33.
    return std::max<int64_t>(av_rescale(1000, rate.den, rate.num), 1);
}

bool MovieDecoder::Rewind()
{
    if (!IsOpen())
        return false;
    AVFormatContext* format = input_.Context();
    const int64_t start = startPts_ == AV_NOPTS_VALUE ? 0 : startPts_;
    // A backward seek to the start is tried first, then a seek to any point at or before it.
    if (av_seek_frame(format, stream_, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format, stream_, INT64_MIN, start, start, 0) < 0)
        return false;
    // Flushing drops the pictures still held from before the seek; lastMs_ at -1 makes an
    // unstamped first picture 0 again.
    avcodec_flush_buffers(codec_);
    draining_ = false;
    lastMs_ = -1;
    return true;
}

} // namespace platform

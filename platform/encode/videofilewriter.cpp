/*
 * Drives one VideoFileState through its life: Create picks the container and allocates its
 * context, Open adds both streams, opens their encoders, opens the file and writes the header,
 * then allocates the packet and the picture converter. WritePicture and WriteSound hand one
 * picture or sound block to EncodeVideo or EncodeAudio, and their counters are the next time
 * stamps. Finish drains both encoders and writes the trailer. Close, Discard and the destructor
 * all free through Release. Every failure is recorded in the state through Fail or FailFile.
 */
#include "platform/encode/videofilewriter.h"

#include "platform/encode/videofilestate.h"
#include "platform/encode/videostreams.h"

#include <algorithm>
#include <array>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {
namespace {

// Also the fallback for non-MP3 sound whose bit rate is unknown or 0.
constexpr int kMp3DefaultBitRate = 128000;

// The source's bit rate when MP3 can be written at it, else 128 kbit/s (a WAV song's rate is far
// above anything MP3 has).
int Mp3BitRate(int64_t sourceBitRate, int sampleRate)
{
    static constexpr std::array<int, 14> kMpeg1 = {32,  40,  48,  56,  64,  80,  96,
                                                   112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 14> kMpeg2 = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // Sample rates of 32 kHz and up use the first table, lower ones the second. For example, a
    // 96000 source at 44100 Hz keeps 96000, but an 8000 source at 44100 Hz matches nothing and
    // gets 128000.
    const auto& rates = sampleRate >= 32000 ? kMpeg1 : kMpeg2;
    for (int kbps : rates)
        if (sourceBitRate == static_cast<int64_t>(kbps) * 1000)
            return kbps * 1000;
    return kMp3DefaultBitRate;
}

// Frees everything of the file. `removeFile`: the file is unfinished and goes too.
void Release(VideoFileState& s, bool removeFile)
{
    // The file is closed before the context is freed, because freeing the format context does not
    // close its I/O.
    if (s.output && s.fileOpened)
        avio_closep(&s.output->pb);
    CloseVideo(s);
    CloseAudio(s);
    av_packet_free(&s.packet);
    avformat_free_context(s.output);
    s.output = nullptr;
    s.videoStream = s.audioStream = nullptr;
    s.picture.Release();
    // Only a file this writer opened itself is removed.
    if (removeFile && s.fileOpened) {
        std::error_code ignored;
        std::filesystem::remove(s.path, ignored);
    }
    // Reset so that a later Release, such as the destructor after Close, neither closes nor
    // removes the file again.
    s.fileOpened = false;
}

} // namespace

VideoFileWriter::VideoFileWriter() : state_(std::make_unique<VideoFileState>()) {}

VideoFileWriter::~VideoFileWriter()
{
    Release(*state_, false);
}

bool VideoFileWriter::Create(const std::string& path)
{
    // A fresh state, so the error, counters and time shifts of an earlier file do not carry over.
    Release(*state_, false);
    state_ = std::make_unique<VideoFileState>();
    VideoFileState& s = *state_;
    s.path = path;
    // The container by the file's name; a name that says nothing gets MPEG.
    s.format = av_guess_format(nullptr, path.c_str(), nullptr);
    if (!s.format)
        s.format = av_guess_format("mpeg", nullptr, nullptr);
    // Both codecs are needed because Open always adds a video stream and a sound stream.
    if (!s.format || s.format->video_codec == AV_CODEC_ID_NONE || s.format->audio_codec == AV_CODEC_ID_NONE)
        return Fail(s, VideoFileError::UnknownFileType);
    if (avformat_alloc_output_context2(&s.output, s.format, nullptr, path.c_str()) < 0 || !s.output)
        return Fail(s, VideoFileError::CannotCreate);
    return true;
}

bool VideoFileWriter::Open(const VideoFileSettings& settings)
{
    VideoFileState& s = *state_;
    // Open needs Create's context and is refused a second time once the video stream exists.
    if (!s.output || s.videoStream)
        return Fail(s, VideoFileError::CannotCreate);

    int sampleRate = 0, channels = 0, audioBitRate = 0;
    // Other sound is stereo at the source rate. Non-MP3 bit rates are clamped to 0 to 320000, and
    // a result of 0 becomes 128000.
    if (SoundIsAmrNb(s)) {
        sampleRate = AmrNbEncoder::kSampleRate;
        channels = 1;
        audioBitRate = AmrNbEncoder::kBitRate;
    } else {
        sampleRate = settings.soundRate;
        channels = 2;
        audioBitRate = SoundIsMp3(s)
                           ? Mp3BitRate(settings.soundBitRate, sampleRate)
                           : static_cast<int>(std::clamp<int64_t>(settings.soundBitRate, 0, 320000));
        if (audioBitRate <= 0)
            audioBitRate = kMp3DefaultBitRate;
    }

    // The streams are added before the encoders open. On failure, whatever was allocated stays in
    // the state for Release to free.
    if (!AddVideoStream(s, settings.framesPerSecond, settings.bitRate, settings.width, settings.height) ||
        !AddAudioStream(s, audioBitRate, sampleRate, channels) || !OpenVideo(s) || !OpenAudio(s))
        return false;

    av_dump_format(s.output, 0, s.path.c_str(), 1);

    // Formats flagged AVFMT_NOFILE write without an I/O context, so fileOpened stays false.
    if (!(s.format->flags & AVFMT_NOFILE)) {
        // "file:" so that a name with a colon is never taken for another protocol.
        const std::string url = "file:" + s.path;
        const int opened = avio_open(&s.output->pb, url.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0)
            return FailFile(s, VideoFileError::CannotCreate, opened);
        s.fileOpened = true;
    }
    // Written only after OpenVideo and OpenAudio have filled the streams' parameters.
    if (const int written = avformat_write_header(s.output, nullptr); written < 0)
        return FailFile(s, VideoFileError::Write, written);

    // WriteSound, WritePicture and Finish refuse to run until this packet exists.
    s.packet = av_packet_alloc();
    if (!s.packet)
        return Fail(s, VideoFileError::SoundEncoder);
    if (!s.picture.Init(settings.sourceWidth, settings.sourceHeight, settings.width, settings.height,
                        settings.channelOrder, settings.rowOrder))
        return Fail(s, VideoFileError::Picture);
    return true;
}

SoundFrame VideoFileWriter::SoundFormat() const
{
    const AVFrame* frame = state_->audioFrame;
    if (!frame)
        return {};
    return {nullptr, frame->nb_samples, frame->format, frame->ch_layout.nb_channels};
}

SoundFrame VideoFileWriter::Sound()
{
    VideoFileState& s = *state_;
    // Making the frame writable may give it new buffers while the encoder still holds the old
    // ones, so planes from an earlier call must not be reused.
    if (!s.audioFrame || av_frame_make_writable(s.audioFrame) < 0) {
        s.error = VideoFileError::Encode;
        return {};
    }
    AVFrame* frame = s.audioFrame;
    return {frame->extended_data, frame->nb_samples, frame->format, frame->ch_layout.nb_channels};
}

bool VideoFileWriter::WriteSound()
{
    VideoFileState& s = *state_;
    if (!s.audioFrame || !s.packet)
        return Fail(s, VideoFileError::Encode);
    if (!EncodeAudio(s, false))
        return false;
    // Advanced only after a successful encode, because it is the next block's time stamp. For
    // example, 1152-sample blocks get 0, 1152, 2304.
    s.audioSamples += s.audioFrame->nb_samples;
    return true;
}

bool VideoFileWriter::WritePicture(const uint8_t* pixels)
{
    VideoFileState& s = *state_;
    if (!pixels || !s.yuvPicture || !s.packet || av_frame_make_writable(s.yuvPicture) < 0)
        return Fail(s, VideoFileError::Encode);
    s.picture.ConvertFrame(pixels, s.yuvPicture);
    // The picture count is the time stamp in the encoder's 1/framesPerSecond time base.
    s.yuvPicture->pts = s.framesEncoded;
    if (!EncodeVideo(s, false))
        return false;
    ++s.framesEncoded;
    return true;
}

bool VideoFileWriter::Finish()
{
    VideoFileState& s = *state_;
    if (!s.output || !s.packet)
        return Fail(s, VideoFileError::Write);
    // Sending no frame drains each encoder, and every packet it still holds is written.
    if (!EncodeVideo(s, true) || !EncodeAudio(s, true))
        return false;
    if (const int written = av_write_trailer(s.output); written < 0)
        return FailFile(s, VideoFileError::Write, written);
    return true;
}

bool VideoFileWriter::Close()
{
    VideoFileState& s = *state_;
    bool closed = true;
    if (s.fileOpened) {
        // Cleared first so Release does not close the I/O context again. A failed close still
        // frees everything and leaves Write with its system error.
        s.fileOpened = false;
        if (const int result = avio_closep(&s.output->pb); result < 0) {
            FailFile(s, VideoFileError::Write, result);
            closed = false;
        }
    }
    Release(s, false);
    return closed;
}

void VideoFileWriter::Discard()
{
    // Removes the file only when this writer opened it.
    Release(*state_, true);
}

int VideoFileWriter::SoundRate() const
{
    return state_->audioRate;
}

int64_t VideoFileWriter::PicturesWritten() const
{
    return state_->framesEncoded;
}

int64_t VideoFileWriter::SoundWritten() const
{
    return state_->audioSamples;
}

VideoFileError VideoFileWriter::Error() const
{
    return state_->error;
}

int VideoFileWriter::SystemError() const
{
    return state_->systemError;
}

} // namespace platform

#include "app/export/videoexport.h"

#include "app/export/exportreport.h"
#include "app/export/exportstate.h"
#include "app/export/exportstreams.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

std::unique_ptr<ExportState> gExport;

constexpr int kMaxSize = 8192;
constexpr int kMp3DefaultBitRate = 128000;

// The song's bit rate when MP3 can be written at it, else 128 kbit/s (a WAV song's rate is far
// above anything MP3 has).
int Mp3BitRate(int64_t songBitRate, int sampleRate)
{
    static constexpr std::array<int, 14> kMpeg1 = {32,  40,  48,  56,  64,  80,  96,
                                                   112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 14> kMpeg2 = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const auto& rates = sampleRate >= 32000 ? kMpeg1 : kMpeg2;
    for (int kbps : rates)
        if (songBitRate == static_cast<int64_t>(kbps) * 1000)
            return kbps * 1000;
    return kMp3DefaultBitRate;
}

bool ValidParameters(int sourceWidth, int sourceHeight, int bitRate, int framesPerSecond, int durationSeconds,
                     int outputWidth, int outputHeight)
{
    auto inRange = [](int v, int high) { return v > 0 && v <= high; };
    return inRange(sourceWidth, kMaxSize) && inRange(sourceHeight, kMaxSize) &&
           inRange(outputWidth, kMaxSize) && inRange(outputHeight, kMaxSize) &&
           inRange(framesPerSecond, 1000) && inRange(durationSeconds, 86400) && bitRate > 0;
}

void StoreParameters(ExportState& s, int bitRate, int framesPerSecond, int durationSeconds, int leadSilenceMs,
                     int audioLeadMs)
{
    s.bitRate = bitRate;
    s.framesPerSecond = framesPerSecond;
    s.durationSeconds = durationSeconds;
    s.totalFrames = static_cast<int64_t>(framesPerSecond) * durationSeconds;

    // Silence may lead by at most the duration; the audio may only lag, by less than the
    // duration; a lead that would swallow the whole audio sets both back to none.
    const int64_t durationMs = static_cast<int64_t>(durationSeconds) * 1000;
    s.leadSilence = (leadSilenceMs < 0 || leadSilenceMs > durationMs) ? 0.0 : leadSilenceMs / 1000.0;
    const int64_t lagEnd = static_cast<int64_t>(audioLeadMs) + durationMs;
    s.audioLead = (lagEnd >= 1 && lagEnd <= durationMs) ? audioLeadMs / 1000.0 : 0.0;
    if (leadSilenceMs >= lagEnd) {
        s.leadSilence = 0.0;
        s.audioLead = 0.0;
    }
}

// Frees everything of the export. `removeFile`: the file is unfinished and goes too.
void Release(ExportState& s, bool removeFile)
{
    if (s.output && s.fileOpened)
        avio_closep(&s.output->pb);
    VideoExportCloseVideo(s);
    VideoExportCloseAudio(s);
    av_packet_free(&s.packet);
    avformat_free_context(s.output);
    s.output = nullptr;
    s.videoStream = s.audioStream = nullptr;
    s.song.Close();
    s.picture.Release();
    if (removeFile && s.fileOpened) {
        std::error_code ignored;
        std::filesystem::remove(s.outputPath, ignored);
    }
    s.fileOpened = false;
}

bool OpenOutput(ExportState& s, int outputWidth, int outputHeight)
{
    // The container by the file's name; a name that says nothing gets MPEG.
    const AVOutputFormat* format = av_guess_format(nullptr, s.outputPath.c_str(), nullptr);
    if (!format)
        format = av_guess_format("mpeg", nullptr, nullptr);
    if (!format || format->video_codec == AV_CODEC_ID_NONE || format->audio_codec == AV_CODEC_ID_NONE) {
        ExportReportCode(24); // "Unknown file type"
        return false;
    }
    if (avformat_alloc_output_context2(&s.output, format, nullptr, s.outputPath.c_str()) < 0 || !s.output) {
        ExportReportCode(14); // "Could not open output file"
        return false;
    }

    if (!s.song.Open(s.songPath, s.startMs))
        return false;

    int sampleRate = 0, channels = 0, audioBitRate = 0;
    if (format->audio_codec == AV_CODEC_ID_AMR_NB) {
        sampleRate = AmrNbEncoder::kSampleRate;
        channels = 1;
        audioBitRate = AmrNbEncoder::kBitRate;
    } else {
        sampleRate = s.song.SampleRate();
        channels = 2;
        audioBitRate = format->audio_codec == AV_CODEC_ID_MP3
                           ? Mp3BitRate(s.song.BitRate(), sampleRate)
                           : static_cast<int>(std::clamp<int64_t>(s.song.BitRate(), 0, 320000));
        if (audioBitRate <= 0)
            audioBitRate = kMp3DefaultBitRate;
    }

    s.videoStream = VideoExportAddVideoStream(s, format->video_codec, 1, s.framesPerSecond, s.bitRate,
                                              outputWidth, outputHeight);
    if (!s.videoStream)
        return false;
    s.audioStream = VideoExportAddAudioStream(s, format->audio_codec, audioBitRate, sampleRate, channels, 1);
    if (!s.audioStream)
        return false;
    if (!VideoExportOpenVideo(s) || !VideoExportOpenAudio(s))
        return false;

    av_dump_format(s.output, 0, s.outputPath.c_str(), 1);

    if (!(format->flags & AVFMT_NOFILE)) {
        // "file:" so that a name with a colon is never taken for another protocol.
        const std::string url = "file:" + s.outputPath;
        if (avio_open(&s.output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) {
            ExportReportCode(14); // "Could not open output file"
            return false;
        }
        s.fileOpened = true;
    }
    if (avformat_write_header(s.output, nullptr) < 0) {
        ExportReport("could not write %s\n", s.outputPath.c_str());
        return false;
    }
    s.headerWritten = true;
    return true;
}

bool WriteAudioFrame(ExportState& s)
{
    AVFrame* frame = s.audioFrame;
    if (av_frame_make_writable(frame) < 0) {
        ExportReport("could not encode %s\n", s.outputPath.c_str());
        s.failed = true;
        return false;
    }
    const double audioTime = static_cast<double>(s.audioSamples) / s.audioRate;
    if (audioTime < s.leadSilence) {
        av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, frame->ch_layout.nb_channels,
                               static_cast<AVSampleFormat>(frame->format));
    } else if (!s.song.Read(frame)) {
        s.failed = true;
        return false;
    }
    if (!ExportEncodeAudio(s, false))
        return false;
    s.audioSamples += frame->nb_samples;
    return true;
}

bool WriteVideoFrame(ExportState& s, const uint8_t* pixels)
{
    if (av_frame_make_writable(s.yuvPicture) < 0) {
        ExportReport("could not encode %s\n", s.outputPath.c_str());
        s.failed = true;
        return false;
    }
    s.picture.Reorder(pixels);
    s.picture.Convert(s.yuvPicture);
    s.yuvPicture->pts = s.framesEncoded;
    if (!ExportEncodeVideo(s, s.yuvPicture))
        return false;
    ++s.framesEncoded;
    return true;
}

} // namespace

int32_t VideoExportOpen(const std::string& songPath, const std::string& outputPath, int32_t sourceWidth,
                        int32_t sourceHeight, int32_t bitRate, int32_t framesPerSecond,
                        int32_t durationSeconds, int32_t outputWidth, int32_t outputHeight,
                        int32_t leadSilenceMs, int32_t audioLeadMs, int32_t startMs, int32_t channelOrder)
{
    if (gExport) {
        ExportReport("an export is already open\n");
        return -1;
    }
    if (!ValidParameters(sourceWidth, sourceHeight, bitRate, framesPerSecond, durationSeconds, outputWidth,
                         outputHeight)) {
        ExportReport("could not open video codec\n");
        return -1;
    }

    auto s = std::make_unique<ExportState>();
    s->songPath = songPath;
    s->outputPath = outputPath;
    s->sourceWidth = sourceWidth;
    s->sourceHeight = sourceHeight;
    s->outputWidth = outputWidth;
    s->outputHeight = outputHeight;
    s->startMs = startMs;
    s->channelOrder = ExportPicture::NormalizeChannelOrder(channelOrder);
    StoreParameters(*s, bitRate, framesPerSecond, durationSeconds, leadSilenceMs, audioLeadMs);

    if (!OpenOutput(*s, outputWidth, outputHeight)) {
        Release(*s, true);
        return -1;
    }

    s->packet = av_packet_alloc();
    if (!s->packet || !s->song.SetOutput(s->audioRate, static_cast<AVSampleFormat>(s->audioFrame->format),
                                         s->audioFrame->ch_layout)) {
        ExportReport("could not open audio codec\n");
        Release(*s, true);
        return -1;
    }
    if (!s->picture.Init(sourceWidth, sourceHeight, outputWidth, outputHeight, s->channelOrder)) {
        ExportReport("Could not allocate picture\n");
        Release(*s, true);
        return -1;
    }
    gExport = std::move(s);
    return 0;
}

int32_t VideoExportWriteFrame(const uint8_t* pixels)
{
    if (!gExport || !gExport->videoStream || !gExport->audioStream)
        return -1;
    ExportState& s = *gExport;
    if (s.failed)
        return -1;

    const int64_t audioEnd = static_cast<int64_t>(s.durationSeconds) * s.audioRate;
    for (;;) {
        if (s.audioSamples >= audioEnd)
            return 0;
        const double audioTime = static_cast<double>(s.audioSamples) / s.audioRate;
        const double videoTime = static_cast<double>(s.framesEncoded) / s.framesPerSecond;
        // The sound runs up to the picture's time first, so the file interleaves evenly; once
        // the pictures are complete it still runs up to the end of the last one, so that both
        // streams are equally long.
        if (audioTime < videoTime + s.audioLead) {
            if (!WriteAudioFrame(s))
                return -1;
            continue;
        }
        if (!pixels || s.framesEncoded >= s.totalFrames)
            return 0;
        return WriteVideoFrame(s, pixels) ? 0 : -1;
    }
}

int32_t VideoExportClose()
{
    if (!gExport)
        return 0;
    ExportState& s = *gExport;

    // The sound up to the last picture, then what the encoders still hold.
    if (!s.failed && VideoExportWriteFrame(nullptr) == 0 && ExportEncodeVideo(s, nullptr) &&
        ExportEncodeAudio(s, true) && av_write_trailer(s.output) < 0) {
        ExportReport("could not write %s\n", s.outputPath.c_str());
        s.failed = true;
    }
    if (s.fileOpened) {
        s.fileOpened = false;
        if (avio_closep(&s.output->pb) < 0 && !s.failed) {
            ExportReport("could not write %s\n", s.outputPath.c_str());
            s.failed = true;
        }
    }
    const bool failed = s.failed;
    Release(s, false);
    gExport.reset();
    return failed ? -1 : 0;
}

bool VideoExportIsOpen()
{
    return gExport != nullptr;
}

#include "app/export/videoexport.h"

#include "app/export/exportreport.h"
#include "app/export/exportstate.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<ExportState> gExport;
ExportFailure gFailure = ExportFailure::None;

// The first cause found stands.
void Failed(ExportFailure failure)
{
    if (gFailure == ExportFailure::None)
        gFailure = failure;
}

ExportFailure FailureOfSystemError(int number)
{
    switch (number) {
    case ENOSPC:
    case EDQUOT:
        return ExportFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
        return ExportFailure::FolderNotWritable;
    default:
        return ExportFailure::Other;
    }
}

constexpr int kMaxSize = 8192;

bool ValidParameters(int sourceWidth, int sourceHeight, int bitRate, int framesPerSecond, int durationSeconds,
                     int outputWidth, int outputHeight)
{
    auto inRange = [](int v, int high) { return v > 0 && v <= high; };
    return inRange(sourceWidth, kMaxSize) && inRange(sourceHeight, kMaxSize) &&
           inRange(outputWidth, kMaxSize) && inRange(outputHeight, kMaxSize) &&
           inRange(framesPerSecond, 1000) && inRange(durationSeconds, 86400) && bitRate > 0;
}

void StoreParameters(ExportState& s, int framesPerSecond, int durationSeconds, int leadSilenceMs,
                     int audioLeadMs)
{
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

// Reports why the video file refused a step, in the export's words, with the system's reason
// when there is one.
void ReportFileError(const ExportState& s)
{
    using platform::VideoFileError;
    const char* path = s.outputPath.c_str();
    const int number = s.file.SystemError();
    Failed(FailureOfSystemError(number));
    const char* reason = number != 0 ? std::strerror(number) : nullptr;
    switch (s.file.Error()) {
    case VideoFileError::UnknownFileType:
        ExportReportCode(OZM_E_UNKNOWN_FILE_TYPE);
        break;
    case VideoFileError::CannotCreate:
        ExportReportCode(OZM_E_OUTPUT_FILE_NOT_OPENED);
        if (reason)
            ExportReport("could not create %s: %s\n", path, reason);
        break;
    case VideoFileError::NoEncoder:
        ExportReport("codec not found\n");
        break;
    case VideoFileError::NoStream:
        ExportReport("Could not alloc stream\n");
        break;
    case VideoFileError::VideoEncoder:
        ExportReport("could not open video codec\n");
        break;
    case VideoFileError::Picture:
        ExportReport("Could not allocate picture\n");
        break;
    case VideoFileError::SoundEncoder:
        ExportReport("could not open audio codec\n");
        break;
    case VideoFileError::Encode:
        ExportReport("could not encode %s\n", path);
        break;
    case VideoFileError::Write:
    case VideoFileError::None:
        if (reason)
            ExportReport("could not write %s: %s\n", path, reason);
        else
            ExportReport("could not write %s\n", path);
        break;
    }
}

// Frees everything of the export. `removeFile`: the file is unfinished and goes too.
void Release(ExportState& s, bool removeFile)
{
    if (removeFile)
        s.file.Discard();
    else
        s.file.Close();
    s.song.Close();
}

bool OpenOutput(ExportState& s, const platform::VideoFileSettings& settings)
{
    if (!s.file.Create(s.outputPath)) {
        ReportFileError(s);
        return false;
    }
    if (!s.song.Open(s.songPath, s.startMs)) {
        Failed(s.song.Missing() ? ExportFailure::SongMissing : ExportFailure::Other);
        return false;
    }
    platform::VideoFileSettings withSound = settings;
    withSound.soundRate = s.song.SampleRate();
    withSound.soundBitRate = s.song.BitRate();
    if (!s.file.Open(withSound)) {
        ReportFileError(s);
        return false;
    }
    const platform::SoundFrame sound = s.file.SoundFormat();
    if (!s.song.SetOutput(s.file.SoundRate(), sound.sampleFormat, sound.channels)) {
        ExportReport("could not open audio codec\n");
        Failed(ExportFailure::Other);
        return false;
    }
    return true;
}

// A step of the file failed: say why; the file is incomplete from here on.
bool WriteFailed(ExportState& s)
{
    ReportFileError(s);
    s.failed = true;
    return false;
}

bool WriteAudioFrame(ExportState& s)
{
    const platform::SoundFrame frame = s.file.Sound();
    if (!frame.planes)
        return WriteFailed(s);
    const double audioTime = static_cast<double>(s.file.SoundWritten()) / s.file.SoundRate();
    if (audioTime < s.leadSilence) {
        platform::SilenceSound(frame, 0, frame.samples);
    } else if (!s.song.Read(frame)) {
        Failed(ExportFailure::Other);
        s.failed = true;
        return false;
    }
    return s.file.WriteSound() || WriteFailed(s);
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
    gFailure = ExportFailure::None;
    if (!ValidParameters(sourceWidth, sourceHeight, bitRate, framesPerSecond, durationSeconds, outputWidth,
                         outputHeight)) {
        ExportReport("could not open video codec\n");
        Failed(ExportFailure::Other);
        return -1;
    }

    auto s = std::make_unique<ExportState>();
    s->songPath = songPath;
    s->outputPath = outputPath;
    s->startMs = startMs;
    StoreParameters(*s, framesPerSecond, durationSeconds, leadSilenceMs, audioLeadMs);

    platform::VideoFileSettings settings;
    settings.sourceWidth = sourceWidth;
    settings.sourceHeight = sourceHeight;
    settings.channelOrder = channelOrder;
    settings.width = outputWidth;
    settings.height = outputHeight;
    settings.bitRate = bitRate;
    settings.framesPerSecond = framesPerSecond;
    if (!OpenOutput(*s, settings)) {
        Release(*s, true);
        return -1;
    }
    gExport = std::move(s);
    return 0;
}

int32_t VideoExportWriteFrame(const uint8_t* pixels)
{
    if (!gExport)
        return -1;
    ExportState& s = *gExport;
    if (s.failed)
        return -1;

    const int rate = s.file.SoundRate();
    const int64_t audioEnd = static_cast<int64_t>(s.durationSeconds) * rate;
    for (;;) {
        if (s.file.SoundWritten() >= audioEnd)
            return 0;
        const double audioTime = static_cast<double>(s.file.SoundWritten()) / rate;
        const double videoTime = static_cast<double>(s.file.PicturesWritten()) / s.framesPerSecond;
        // The sound runs up to the picture's time first, so the file interleaves evenly; once
        // the pictures are complete it still runs up to the end of the last one, so that both
        // streams are equally long.
        if (audioTime < videoTime + s.audioLead) {
            if (!WriteAudioFrame(s))
                return -1;
            continue;
        }
        if (!pixels || s.file.PicturesWritten() >= s.totalFrames)
            return 0;
        return s.file.WritePicture(pixels) || WriteFailed(s) ? 0 : -1;
    }
}

int32_t VideoExportClose()
{
    if (!gExport)
        return 0;
    ExportState& s = *gExport;

    // The sound up to the last picture, then what the encoders still hold.
    if (!s.failed && VideoExportWriteFrame(nullptr) == 0 && !s.file.Finish())
        WriteFailed(s);
    if (!s.file.Close() && !s.failed)
        WriteFailed(s);
    const bool failed = s.failed;
    Release(s, false);
    gExport.reset();
    return failed ? -1 : 0;
}

bool VideoExportIsOpen()
{
    return gExport != nullptr;
}

ExportFailure VideoExportFailure()
{
    return gFailure;
}

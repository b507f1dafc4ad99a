/*
 * Runs one video export. Open checks and stores the settings, creates the file, opens the song and
 * the encoders, and finds the song's first sound. WriteFrame interleaves sound blocks and pictures
 * by their times. Close pads the sound, then finishes and closes the file. The state lives in
 * state_ only between a successful Open and Close. failure_ keeps the first cause since the last
 * Open, and state_->failed stops all writes after a failed one.
 */
#include "app/export/videoexport.h"

#include "app/export/exportreport.h"
#include "app/export/exportstate.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// ENOSPC maps to DiskFull; any number not listed, including 0, maps to Other.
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

bool ValidSettings(const ExportSettings& e)
{
    // Each bound excludes zero and negatives; the duration may be at most 86400 seconds.
    auto inRange = [](int v, int high) { return v > 0 && v <= high; };
    return inRange(e.source.width, kMaxSize) && inRange(e.source.height, kMaxSize) &&
           inRange(e.video.width, kMaxSize) && inRange(e.video.height, kMaxSize) &&
           inRange(e.framesPerSecond, 1000) && inRange(e.durationSeconds, 86400) && e.bitRate > 0;
}

void StoreSettings(ExportState& s, const ExportSettings& e)
{
    s.songPath = e.songPath;
    s.outputPath = e.outputPath;
    s.startMs = e.startMs;
    s.framesPerSecond = e.framesPerSecond;
    s.durationSeconds = e.durationSeconds;
    // Widened before multiplying: 24 frames a second for 30 seconds gives 720 pictures.
    s.totalFrames = static_cast<int64_t>(e.framesPerSecond) * e.durationSeconds;

    // Silence may lead by at most the duration; the audio may only lag, by less than the
    // duration; a lead that would swallow the whole audio sets both back to none.
    const int64_t durationMs = static_cast<int64_t>(e.durationSeconds) * 1000;
    // With a 30-second duration, 500 ms of silence becomes 0.5 s, while a negative value or
    // anything above 30000 ms becomes none.
    s.leadSilence = (e.leadSilenceMs < 0 || e.leadSilenceMs > durationMs) ? 0.0 : e.leadSilenceMs / 1000.0;
    const int64_t lagEnd = static_cast<int64_t>(e.audioLeadMs) + durationMs;
    // An audioLeadMs of -200 gives a lagEnd of 29800, inside the range, so the audio lags by 0.2
    // s. An audioLeadMs of +100 (lagEnd 30100) or of -30000 (lagEnd 0) gives none.
    s.audioLead = (lagEnd >= 1 && lagEnd <= durationMs) ? e.audioLeadMs / 1000.0 : 0.0;
    // Silence of 29900 ms against a lagEnd of 29800 would leave no song, so both are cleared.
    if (e.leadSilenceMs >= lagEnd) {
        s.leadSilence = 0.0;
        s.audioLead = 0.0;
    }
}

// Frees everything of the export. `removeFile`: the file is unfinished and goes too.
void Release(ExportState& s, bool removeFile)
{
    // Discard removes the file; Close keeps it.
    if (removeFile)
        s.file.Discard();
    else
        s.file.Close();
    s.song.Close();
}

} // namespace

VideoExport::VideoExport() = default;

VideoExport::~VideoExport()
{
    // Closing here finishes the file of an export left open.
    Close();
}

void VideoExport::Failed(ExportFailure failure)
{
    if (failure_ == ExportFailure::None)
        failure_ = failure;
}

void VideoExport::ReportFileError()
{
    using platform::VideoFileError;
    const ExportState& s = *state_;
    const char* path = s.outputPath.c_str();
    // 0 means the file gave no system reason, so no strerror text is added.
    const int number = s.file.SystemError();
    // Recorded before the messages; with no system error this records Other.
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

bool VideoExport::OpenOutput(const ExportSettings& e)
{
    ExportState& s = *state_;
    // The file is made before the song is opened; when a later step fails, Open discards the file.
    if (!s.file.Create(s.outputPath)) {
        ReportFileError();
        return false;
    }
    if (!s.song.Open(s.songPath, s.startMs)) {
        Failed(s.song.Missing() ? ExportFailure::SongMissing : ExportFailure::Other);
        return false;
    }
    platform::VideoFileSettings settings;
    settings.sourceWidth = e.source.width;
    settings.sourceHeight = e.source.height;
    settings.channelOrder = e.channelOrder;
    // The capture's rows, top-down from the device to the encoder.
    settings.rowOrder = platform::RowOrder::TopDown;
    settings.width = e.video.width;
    settings.height = e.video.height;
    settings.bitRate = e.bitRate;
    settings.framesPerSecond = e.framesPerSecond;
    // The file's sound encoder is set up from the song's own rate and bit rate.
    settings.soundRate = s.song.SampleRate();
    settings.soundBitRate = s.song.BitRate();
    if (!s.file.Open(settings)) {
        ReportFileError();
        return false;
    }
    const platform::SoundFrame sound = s.file.SoundFormat();
    // The song is then converted to the rate and sample format the file's encoder settled on.
    if (!s.song.SetOutput(s.file.SoundRate(), sound.sampleFormat, sound.channels)) {
        ExportReport("could not open audio codec\n");
        Failed(ExportFailure::Other);
        return false;
    }
    // A song with no sound at all has a length of 0: its export would end before the first picture.
    if (!s.song.FindSound()) {
        Failed(s.song.NoSound() ? ExportFailure::SongWithoutSound : ExportFailure::Other);
        return false;
    }
    return true;
}

bool VideoExport::WriteFailed()
{
    ReportFileError();
    state_->failed = true;
    return false;
}

bool VideoExport::WriteAudioFrame()
{
    ExportState& s = *state_;
    const platform::SoundFrame frame = s.file.Sound();
    // No sound block from the file counts as a file failure.
    if (!frame.planes)
        return WriteFailed();
    // 44100 samples written at 44100 Hz make 1.0 s; until leadSilence is reached, silence is
    // written in place of the song.
    const double audioTime = static_cast<double>(s.file.SoundWritten()) / s.file.SoundRate();
    if (audioTime < s.leadSilence) {
        platform::SilenceSound(frame, 0, frame.samples);
    } else if (!s.song.Read(frame)) {
        Failed(ExportFailure::Other);
        s.failed = true;
        return false;
    }
    // WriteFailed runs only when WriteSound fails, and it returns false.
    return s.file.WriteSound() || WriteFailed();
}

bool VideoExport::Open(const ExportSettings& settings)
{
    // Refused before failure_ is cleared, so the open export and its cause stay as they are.
    if (state_) {
        ExportReport("an export is already open\n");
        return false;
    }
    failure_ = ExportFailure::None;
    if (!ValidSettings(settings)) {
        ExportReport("could not open video codec\n");
        Failed(ExportFailure::Other);
        return false;
    }
    state_ = std::make_unique<ExportState>();
    StoreSettings(*state_, settings);
    if (!OpenOutput(settings)) {
        // Passing true discards the file made so far, so a failed open leaves no file behind.
        Release(*state_, true);
        state_.reset();
        return false;
    }
    return true;
}

bool VideoExport::WriteFrame(const uint8_t* pixels)
{
    if (!state_)
        return false;
    ExportState& s = *state_;
    if (s.failed)
        return false;

    const int rate = s.file.SoundRate();
    // The sound's end in samples: 30 s at 44100 Hz is 1323000.
    const int64_t audioEnd = static_cast<int64_t>(s.durationSeconds) * rate;
    for (;;) {
        if (s.file.SoundWritten() >= audioEnd)
            return true;
        const double audioTime = static_cast<double>(s.file.SoundWritten()) / rate;
        const double videoTime = static_cast<double>(s.file.PicturesWritten()) / s.framesPerSecond;
        // The sound runs up to the picture's time first, so the file interleaves evenly; once
        // the pictures are complete it still runs up to the end of the last one, so that both
        // streams are equally long.
        if (audioTime < videoTime + s.audioLead) {
            if (!WriteAudioFrame())
                return false;
            continue;
        }
        // Once all totalFrames pictures are written, later pictures are ignored and the call still
        // succeeds.
        if (!pixels || s.file.PicturesWritten() >= s.totalFrames)
            return true;
        return s.file.WritePicture(pixels) || WriteFailed();
    }
}

bool VideoExport::Close()
{
    if (!state_)
        return true;
    ExportState& s = *state_;

    // The sound up to the last picture, then what the encoders still hold.
    if (!s.failed && WriteFrame(nullptr) && !s.file.Finish())
        WriteFailed();
    // A close failure is reported only if no write had failed before it.
    if (!s.file.Close() && !s.failed)
        WriteFailed();
    // Read before Release and reset free the state.
    const bool failed = s.failed;
    Release(s, false);
    state_.reset();
    return !failed;
}

#include "app/pages/exportsession.h"

#include "app/project/videoproject.h"
#include "engine/shell/ozmengine.h"

#include <chrono>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void ExportSession::Begin(gfx::Device* device, CaptureSize video, int framesPerSecond)
{
    frameCounter_ = 1;
    framesRead_ = 0;
    framesWritten_ = 0;
    readBackSeconds_ = 0.0;
    encodeSeconds_ = 0.0;
    writeFailed_ = false;
    writing_ = false;
    framesPerSecond_ = framesPerSecond;
    // The device scales the main view to the video's size: the video takes the pictures as
    // they are.
    capture_.Open(device, video.width, video.height);
}

void ExportSession::StartClock(VideoProject& project, double startSeconds, double endSeconds)
{
    startSeconds_ = startSeconds;
    endSeconds_ = endSeconds;
    SetProjectClock(project, ClockPoint::Start);
    if (!gRenderEngine)
        return;
    // Animated textures (the flames) start from their first picture, so that every export of
    // the same take is the same video.
    for (ozmTextureSequence* s = gRenderEngine->textures.Sequences().head; s; s = s->next) {
        s->current = 0;
        s->elapsed = 0.0f;
    }
    gRenderEngine->GetTimer().delta = 1.0f / static_cast<float>(framesPerSecond_);
}

bool ExportSession::OpenFile(const ExportSettings& settings)
{
    writing_ = video_.Open(settings);
    return writing_;
}

void ExportSession::Tick(VideoProject& project) const
{
    SetProjectClock(project, ClockPoint::Input);
    if (gRenderEngine)
        gRenderEngine->GetTimer().delta = 1.0f / static_cast<float>(framesPerSecond_);
}

void ExportSession::SetProjectClock(VideoProject& project, ClockPoint point) const
{
    switch (point) {
    case ClockPoint::Start:
        project.transport.StartExport(Clock());
        break;
    case ClockPoint::Input:
        project.transport.SetExportTime(Clock());
        break;
    case ClockPoint::Stop:
        project.transport.EndExport();
        break;
    }
}

double ExportSession::Clock() const
{
    return startSeconds_ + static_cast<double>(framesRead_) / framesPerSecond_;
}

bool ExportSession::ClockAtEnd() const
{
    return Clock() + 0.5 / framesPerSecond_ >= endSeconds_;
}

void ExportSession::CaptureFrame(int x, int y, int width, int height)
{
    // The first two frames of an export read nothing.
    if (!writing_ || frameCounter_ <= 2 || writeFailed_ || ClockAtEnd())
        return;
    // This frame's picture is asked for; the oldest one, whose copy the device has done by now,
    // goes to the video.
    const auto t0 = std::chrono::steady_clock::now();
    const bool read = capture_.Read(x, y, width, height);
    readBackSeconds_ += SecondsSince(t0);
    if (read)
        ++framesRead_;
    else
        writeFailed_ = true;
    if (capture_.OldestDone())
        WriteOldestPicture();
}

void ExportSession::WriteOldestPicture()
{
    const auto t0 = std::chrono::steady_clock::now();
    const uint8_t* picture = capture_.TakeOldest();
    const auto t1 = std::chrono::steady_clock::now();
    const bool written = picture && video_.WriteFrame(picture);
    readBackSeconds_ += std::chrono::duration<double>(t1 - t0).count();
    encodeSeconds_ += SecondsSince(t1);
    if (written)
        ++framesWritten_;
    else
        writeFailed_ = true;
}

bool ExportSession::Stop()
{
    const bool wasWriting = writing_;
    // The last pictures read back go in before the file is finished.
    while (wasWriting && !writeFailed_ && capture_.Waiting() > 0)
        WriteOldestPicture();
    capture_.Close();
    writing_ = false;
    // A file that got no picture is no video, whatever its close says.
    return !wasWriting || (video_.Close() && framesWritten_ > 0);
}

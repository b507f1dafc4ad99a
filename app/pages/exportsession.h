// One export of the export screen: its step clock, the capture of the main view and the video
// file (which reads the song). The screen starts it, draws its frames and stops it; the session
// decides when a frame's picture is read and when a picture goes to the video.
//
// The clock starts at the start point and moves on by exactly one video frame for each picture
// read, so the video never depends on how fast the frames are drawn; the project's clock follows
// it (SetProjectClock, the one place the export writes the project's clock). The first two
// frames of an export read nothing. After them each frame's picture is read back while the next
// frames are drawn and goes to the video when its copy is done, in the order read; Stop writes
// the pictures still under way before it finishes the file.
//
// It lives beside the screen rather than in app/export because it drives the project's clock and
// the engine's frame step; the export module stays free of both.
#pragma once

#include "app/export/exportsettings.h"
#include "app/export/framecapture.h"
#include "app/export/videoexport.h"

#include <cstdint>

class VideoProject;
namespace gfx {
class Device;
}

class ExportSession {
public:
    // Where in the export the project's clock is set.
    enum class ClockPoint {
        Start, // the project leaves the song's clock for the export's
        Input, // each frame's input pass: the time of the next picture to be read
        Stop,  // the song drives the project's clock again
    };

    // Clears the last export's counters and opens the capture at the video's size (it stays
    // closed when the device cannot make it).
    void Begin(gfx::Device* device, CaptureSize video, int framesPerSecond);
    bool CaptureOpen() const { return capture_.IsOpen(); }
    // Starts the clock at startSeconds towards endSeconds: the project follows it, animated
    // textures start from their first picture and the engine steps one video frame a frame.
    void StartClock(VideoProject& project, double startSeconds, double endSeconds);
    // Opens the video file: the pictures read from here on are written. False: Failure() says why.
    bool OpenFile(const ExportSettings& settings);

    // Each frame's input pass: the project shows the time of the next picture, and the engine's
    // frame step is one video frame.
    void Tick(VideoProject& project) const;
    void SetProjectClock(VideoProject& project, ClockPoint point) const;
    // The main view's drawing is done: reads its rectangle (top-left corner, size) back when a
    // picture is due, and hands the oldest picture whose copy is done to the video.
    void CaptureFrame(int x, int y, int width, int height);
    // A frame of the export has been drawn.
    void CountFrame() { ++frameCounter_; }
    // Writes the pictures under way, closes the capture and finishes the file. False when the
    // file was open and could not be finished, or got no picture.
    bool Stop();

    // The time of the next picture to be read, seconds.
    double Clock() const;
    // The next picture would lie at or past the end point.
    bool ClockAtEnd() const;
    bool Writing() const { return writing_; }
    // A picture could not be read or written: the export cannot complete.
    bool WriteFailed() const { return writeFailed_; }
    ExportFailure Failure() const { return video_.Failure(); }
    int64_t FramesRead() const { return framesRead_; }
    // Pictures handed to the video (up to three fewer than read while their read-backs are under way).
    int64_t FramesWritten() const { return framesWritten_; }
    // Seconds spent reading the main view back (asking for it, and taking it a frame later) and
    // handing pictures to the encoders, since the export began.
    double ReadBackSeconds() const { return readBackSeconds_; }
    double EncodeSeconds() const { return encodeSeconds_; }

private:
    // Hands the capture's oldest picture to the video.
    void WriteOldestPicture();

    FrameCapture capture_;
    VideoExport video_;
    int framesPerSecond_ = kFrameRates[kFrameRateIndex];
    double startSeconds_ = 0.0;
    double endSeconds_ = 0.0;
    // Frames drawn since the export began, from 1.
    int frameCounter_ = 1;
    int64_t framesRead_ = 0;
    int64_t framesWritten_ = 0;
    double readBackSeconds_ = 0.0;
    double encodeSeconds_ = 0.0;
    bool writing_ = false;
    bool writeFailed_ = false;
};

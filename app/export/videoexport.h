// The video export: rendered pictures and the song in, one video file out.
//
// Open starts it with its settings (exportsettings.h): the song file (the file the music player
// has open) and where in the song to start, the output path (its name picks the container: ".avi"
// gives MPEG-4 video with MP3 sound, ".3gp" H.263 with AMR-NB), the size of the captured pictures
// and of the video, the video bit rate, the frame rate and the whole seconds to write. WriteFrame
// takes one captured picture (source width x height pixels of three bytes, rows top-down, no
// padding; the channel order picks which byte is red, green and blue) and writes the sound up to
// the picture's time before it. Close brings the sound up to the last picture, drains the
// encoders and finishes the file. Nothing is written once either stream reaches the duration.
//
// Every step returns whether it succeeded; a failure is reported through the export's reporter,
// never ends the program, and Failure() names its cause. Open refuses a song with no sound at
// all. A failed open leaves nothing behind (no partial file). After a failed write the file is
// incomplete: later writes and the close fail. Opening an export that is open is refused; writing
// with none open fails; closing with none open does nothing and succeeds; destroying an open
// export closes it. Main thread only.
#pragma once

#include "app/export/exportsettings.h"

#include <cstdint>
#include <memory>

struct ExportState;

// Why the last open, write or close failed, as far as the user can act on it.
enum class ExportFailure {
    None,
    SongMissing,       // the song file is not there
    SongWithoutSound,  // the song file holds no sound to export
    FolderNotWritable, // the video file cannot be made in its folder
    DiskFull,          // the disk (or the user's quota) has no room for the video
    Other,
};

class VideoExport {
public:
    VideoExport();
    ~VideoExport();
    VideoExport(const VideoExport&) = delete;
    VideoExport& operator=(const VideoExport&) = delete;

    bool Open(const ExportSettings& settings);
    // Null pixels write only the sound up to the last picture's end.
    bool WriteFrame(const uint8_t* pixels);
    bool Close();

    // Between a successful open and the close.
    bool IsOpen() const { return state_ != nullptr; }
    // The first cause found since the last open.
    ExportFailure Failure() const { return failure_; }

private:
    // The first cause found stands.
    void Failed(ExportFailure failure);
    // Reports why the video file refused a step, with the system's reason when there is one.
    void ReportFileError();
    bool OpenOutput(const ExportSettings& settings);
    // A step of the file failed: says why; the file is incomplete from here on.
    bool WriteFailed();
    bool WriteAudioFrame();

    std::unique_ptr<ExportState> state_;
    ExportFailure failure_ = ExportFailure::None;
};

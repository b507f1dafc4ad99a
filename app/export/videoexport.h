// The video export: rendered frames and the song in, one video file out.
//
// One export exists at a time, held by the module. VideoExportOpen starts it with the song file
// (the file the music player has open) and where in the song to start, the output path (its
// name picks the container: ".avi" gives MPEG-4 video with MP3 sound, ".3gp" H.263 with AMR-NB),
// the size of the captured frames and of the video, the video bit rate, the frame rate and the
// whole seconds to write. VideoExportWriteFrame takes one captured frame (sourceWidth x
// sourceHeight pixels of three bytes, rows bottom-up, no padding; the channel order picks which
// byte is red, green and blue) and writes the sound up to the frame's time before it.
// VideoExportClose brings the sound up to the last frame, drains the encoders and finishes the
// file. Nothing is written once either stream reaches the duration.
//
// Every function returns 0 on success and -1 on failure; a failure is reported through the
// engine's error reporter and never ends the program. A failed open leaves nothing behind (no
// partial file). After a failed write the file is incomplete: later writes and the close return
// -1. Opening while an export is open is refused; writing with none open returns -1; closing with
// none open does nothing and returns 0. Main thread only.
#pragma once

#include <cstdint>
#include <string>

int32_t VideoExportOpen(const std::string& songPath, const std::string& outputPath, int32_t sourceWidth,
                        int32_t sourceHeight, int32_t bitRate, int32_t framesPerSecond,
                        int32_t durationSeconds, int32_t outputWidth, int32_t outputHeight,
                        int32_t leadSilenceMs, int32_t audioLeadMs, int32_t startMs, int32_t channelOrder);

int32_t VideoExportWriteFrame(const uint8_t* pixels);

int32_t VideoExportClose();

// Whether an export is open (between a successful open and the close).
bool VideoExportIsOpen();

// Why the last open, write or close failed, as far as the user can act on it.
enum class ExportFailure {
    None,
    SongMissing,       // the song file is not there
    FolderNotWritable, // the video file cannot be made in its folder
    DiskFull,          // the disk (or the user's quota) has no room for the video
    Other,
};
ExportFailure VideoExportFailure();

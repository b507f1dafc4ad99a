// One video file written from captured pictures and sound samples.
//
// The file's name picks the container: ".avi" gives MPEG-4 video with MP3 sound, ".3gp" H.263
// with AMR-NB (encoded frame by frame by AmrNbEncoder), other containers their own codecs, and a
// name that says nothing MPEG. In the order of use:
//   Create    picks the container by the name (nothing is written yet);
//   Open      adds the video and sound streams, opens the encoders, creates the file and writes
//             its header. The sound keeps the source's rate where the encoder takes it (AMR-NB is
//             always 8 kHz mono) and the source's bit rate where the format has it;
//   Sound     the block of samples to fill before each WriteSound, in the encoder's format;
//   WritePicture, WriteSound  encode one picture or one block and write what comes out, the
//             streams interleaved, each starting at time 0;
//   Finish    drains the encoders and writes the file's end;
//   Close     closes the file and frees everything; Discard frees everything and removes the
//             unfinished file.
// Every call that fails returns false and leaves the step in Error(); nothing is reported here.
// Captured pictures are sourceWidth x sourceHeight pixels of three bytes, rows in the settings'
// row order, no padding, their bytes ordered as VideoPicture's channel order says.
#pragma once

#include "platform/encode/soundframe.h"
#include "platform/encode/videopicture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct VideoFileState;

enum class VideoFileError {
    None,
    UnknownFileType, // the name picks no container with both a picture and a sound codec
    CannotCreate,    // the container or the file cannot be created
    NoEncoder,       // the container's codec has no encoder here
    NoStream,        // a stream or encoder cannot be allocated
    VideoEncoder,    // the video encoder does not take the settings
    Picture,         // the picture converter cannot be set up
    SoundEncoder,    // the sound encoder does not open
    Encode,          // an encoder refused its input
    Write,           // the file could not be written: it is incomplete
};

struct VideoFileSettings {
    int sourceWidth = 0; // captured pictures
    int sourceHeight = 0;
    int channelOrder = 0;
    RowOrder rowOrder = RowOrder::BottomUp;
    int width = 0; // the video's
    int height = 0;
    int bitRate = 0; // video, bits per second
    int framesPerSecond = 0;
    int soundRate = 0;        // the sound source's sample rate
    int64_t soundBitRate = 0; // the sound source's bit rate; 0 when unknown
};

class VideoFileWriter {
public:
    VideoFileWriter();
    ~VideoFileWriter(); // frees without finishing; the file stays as it is
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    bool Create(const std::string& path);
    bool Open(const VideoFileSettings& settings);

    // The block WriteSound encodes: Sound().samples samples, made writable on every call.
    // Empty (no planes) when it cannot be made writable (Error() is Encode).
    SoundFrame Sound();
    bool WriteSound();
    bool WritePicture(const uint8_t* pixels);

    bool Finish();
    bool Close();
    void Discard();

    // The sound block's sample rate, format, channels and size (without planes).
    SoundFrame SoundFormat() const;
    int SoundRate() const;
    int64_t PicturesWritten() const; // pictures handed to the video encoder
    int64_t SoundWritten() const;    // samples handed to the sound encoder
    VideoFileError Error() const;
    // The system's error number behind a failed step of the file itself (ENOSPC: the disk is
    // full; EACCES, EROFS, ENOENT, ENOTDIR: the folder cannot be written), 0 when none is known.
    int SystemError() const;

private:
    std::unique_ptr<VideoFileState> state_;
};

} // namespace platform

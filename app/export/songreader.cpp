/*
 * Wraps the platform song stream for the export. It turns each failure kind into the export's
 * report text and remembers two causes the caller asks about: a missing file and a song without
 * sound.
 */
#include "app/export/songreader.h"

#include "app/export/exportreport.h"
#include "platform/media/songfile.h"
#include "platform/system/fileservices.h"

bool SongReader::Open(const std::string& path, int startMs)
{
    // Both flags are cleared here, so they describe only this open and the FindSound calls after
    // it.
    missing_ = false;
    noSound_ = false;
    path_ = path;
    std::string error;
    if (song_.Open(path, startMs, error))
        return true;
    using platform::SongOpenFailure;
    switch (song_.Failure()) {
    case SongOpenFailure::NotAFile:
        // The file counts as missing only when the path does not exist; a path that exists but
        // cannot be opened gets the plain message.
        missing_ = !platform::PathExists(path);
        ExportReport(missing_ ? "could not open %s: there is no such song file\n" : "could not open %s\n",
                     path.c_str());
        break;
    case SongOpenFailure::NotASong:
        ExportReport("av_open_input_file: error %d (%s)\n", song_.FailureCode(), error.c_str());
        break;
    case SongOpenFailure::NoStreamInfo:
    case SongOpenFailure::NoSongAudio:
        ExportReport("av_find_stream_info: error %d (%s)\n", song_.FailureCode(), error.c_str());
        break;
    case SongOpenFailure::NoSongDecoder:
        ExportReport("codecAudioIn not found\n");
        break;
    case SongOpenFailure::TooLong:
        // Integer division of kLongestSongMs by 60000 gives whole minutes.
        ExportReport("the song is longer than %d minutes\n",
                     static_cast<int>(platform::kLongestSongMs / 60000));
        break;
    case SongOpenFailure::CannotDecode:
    // A failed open that names no failure kind gets the decoder message.
    case SongOpenFailure::None:
        ExportReport("could not open codecAudioIn\n");
        break;
    }
    return false;
}

void SongReader::Close()
{
    song_.Close();
}

bool SongReader::SetOutput(int sampleRate, int sampleFormat, int channels)
{
    std::string error;
    return song_.SetOutput(sampleRate, sampleFormat, channels, error);
}

bool SongReader::FindSound()
{
    std::string error;
    bool found = false;
    if (!song_.FindSound(found, error)) {
        ExportReport("Error while decoding: %s\n", error.c_str());
        return false;
    }
    // Decoding worked but reached no sound at all.
    if (!found) {
        noSound_ = true;
        ExportReport("the song %s has no sound\n", path_.c_str());
        return false;
    }
    return true;
}

bool SongReader::Read(const platform::SoundFrame& frame)
{
    std::string error;
    // got is the number of samples decoded, and negative on a decoding error.
    const int got = song_.Read(frame.planes, frame.samples, error);
    if (got < 0) {
        ExportReport("Error while decoding: %s\n", error.c_str());
        return false;
    }
    // Past the end of the song the sound is silence.
    platform::SilenceSound(frame, got, frame.samples - got);
    return true;
}

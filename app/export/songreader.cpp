#include "app/export/songreader.h"

#include "app/export/exportreport.h"
#include "platform/media/songfile.h"

extern "C" {
#include <libavutil/frame.h>
}

bool SongReader::Open(const std::string& path, int startMs)
{
    std::string error;
    if (song_.Open(path, startMs, error))
        return true;
    using platform::SongOpenFailure;
    switch (song_.Failure()) {
    case SongOpenFailure::NotAFile:
        ExportReport("could not open %s\n", path.c_str());
        break;
    case SongOpenFailure::NotASong:
        ExportReport("av_open_input_file: error %d\n", song_.FailureCode());
        break;
    case SongOpenFailure::NoStreamInfo:
    case SongOpenFailure::NoSongAudio:
        ExportReport("av_find_stream_info: error %d\n", song_.FailureCode());
        break;
    case SongOpenFailure::NoSongDecoder:
        ExportReport("codecAudioIn not found\n");
        break;
    case SongOpenFailure::TooLong:
        ExportReport("the song is longer than %d minutes\n",
                     static_cast<int>(platform::kLongestSongMs / 60000));
        break;
    case SongOpenFailure::CannotDecode:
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

bool SongReader::SetOutput(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout)
{
    std::string error;
    return song_.SetOutput(sampleRate, format, layout.nb_channels, error);
}

bool SongReader::Read(AVFrame* frame)
{
    const int wanted = frame->nb_samples;
    std::string error;
    const int got = song_.Read(frame->extended_data, wanted, error);
    if (got < 0) {
        ExportReport("Error while decoding\n");
        return false;
    }
    // Past the end of the song the sound is silence.
    if (got < wanted)
        av_samples_set_silence(frame->extended_data, got, wanted - got, frame->ch_layout.nb_channels,
                               static_cast<AVSampleFormat>(frame->format));
    return true;
}

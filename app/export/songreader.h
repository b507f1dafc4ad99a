// The song of an export, read through the player's song decoder (platform/media/songstream.h)
// and converted to what the audio encoder takes.
//
// Open opens the file the music player has open at the start offset; samples before the start
// are dropped exactly. SetOutput then fixes the encoder's sample format, rate and channel count.
// FindSound decodes ahead to its first sound: a song with none at all is no song to export.
// Read fills blocks of that format; once the song is over, the blocks are silence. A song whose
// header states a length beyond the longest song taken is refused (the player refuses it too).
// Every failure is reported through the export's reporter.
#pragma once

#include "platform/encode/soundframe.h"
#include "platform/media/songstream.h"

#include <cstdint>
#include <string>

class SongReader {
public:
    bool Open(const std::string& path, int startMs);
    void Close();

    int SampleRate() const { return song_.SourceRate(); }
    int Channels() const { return song_.SourceChannels(); }
    int64_t BitRate() const { return song_.SourceBitRate(); } // of the sound, bits per second; 0 when unknown

    // sampleFormat is a libavutil sample format (platform::SoundFrame's).
    bool SetOutput(int sampleRate, int sampleFormat, int channels);

    // False when decoding fails or the song holds no sound at all (NoSound() then says so).
    bool FindSound();

    // Fills `frame` (of the output format) with its next samples, silence past the end. False
    // when the song cannot be decoded.
    bool Read(const platform::SoundFrame& frame);

    bool Ended() const { return song_.Ended(); }
    // The last Open failed because no song file is there.
    bool Missing() const { return missing_; }
    // The last FindSound found a song without sound.
    bool NoSound() const { return noSound_; }

private:
    platform::SongStream song_;
    std::string path_;
    bool missing_ = false;
    bool noSound_ = false;
};

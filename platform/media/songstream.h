// The one song decoder: playback and the video export both read songs through it.
//
// Open opens a song file (MP3 or WAV, songfile.h), picks its audio stream, opens the decoder and
// seeks to the start offset; samples before the start are dropped exactly, even where the seek
// lands early. SetOutput fixes the sample format, rate and channel count its user wants (the
// player's device format, the export's encoder format). Read then decodes as much as it is asked
// for and hands it out converted.
//
// The conversion follows the song: it is rebuilt whenever a decoded frame's sample format, rate
// or channel layout differs from the last one's (MP3 files joined end to end change any of them
// part-way), after the old conversion has handed out what it still held. A damaged packet is
// skipped, as players do; the rest of the song still plays.
//
// The stream owns the input context, decoder, conversion and a queue of converted samples; Close
// frees them. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Why a song did not open.
enum class SongOpenFailure {
    None,
    NotAFile,      // missing, or no regular file
    NotASong,      // neither an MP3 nor a WAV file
    NoStreamInfo,  // the container cannot be measured
    NoSongAudio,   // no audio stream
    NoSongDecoder, // audio, but of a kind songs do not use
    TooLong,       // longer than the longest song taken, by its header
    CannotDecode,  // the decoder does not open
};

class SongStream {
public:
    SongStream();
    ~SongStream();
    SongStream(const SongStream&) = delete;
    SongStream& operator=(const SongStream&) = delete;

    // On failure the stream stays closed; error says which file and step, failure() which step.
    bool Open(const std::string& path, int64_t startMs, std::string& error);
    void Close();
    bool IsOpen() const;
    SongOpenFailure Failure() const { return failure_; }
    int FailureCode() const { return failureCode_; } // the library's result for the failed step

    // The song as stored.
    int SourceRate() const;
    int SourceChannels() const;
    int64_t SourceBitRate() const;      // of the sound, bits per second; 0 when unknown
    int64_t StatedMicroseconds() const; // the length the container states; 0 when unknown

    // sampleFormat is a libavutil sample format; the channels take their usual layout.
    bool SetOutput(int rate, int sampleFormat, int channels, std::string& error);

    // Decodes and converts the next `samples` samples per channel into `planes` (one plane, or
    // one per channel for a planar format). Returns how many were written: fewer only once the
    // song is over, -1 when decoding fails (error says why).
    int Read(uint8_t* const* planes, int samples, std::string& error);

    // Decodes ahead to the first samples from the start point (Read hands them out) or the end
    // of the song. False when decoding fails (error says why); otherwise `found` tells whether
    // the decoder gave any sound at all (a file of only a header gives none).
    bool FindSound(bool& found, std::string& error);

    // Every sample of the song has been handed out.
    bool Ended() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    SongOpenFailure failure_ = SongOpenFailure::None;
    int failureCode_ = 0;
};

} // namespace platform

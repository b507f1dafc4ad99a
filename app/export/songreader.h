// The song of an export: decoded from its file, resampled to what the audio encoder takes.
//
// Open opens the file the music player has open (an MP3 or WAV file, platform/media/songfile.h),
// picks its audio stream, opens the decoder and seeks to the start offset; samples before the start
// are dropped exactly, even where the seek lands early. SetOutput then fixes the encoder's
// sample format, rate and channel layout. Read hands out frames of that format; once the song is
// over, the frames are silence. A song whose header states a length beyond the longest song
// taken is refused (the player refuses it too). Every failure is reported.
//
// The reader owns the input context, decoder, resampler and sample queue; Close frees them.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class SongReader {
public:
    SongReader() = default;
    ~SongReader() { Close(); }
    SongReader(const SongReader&) = delete;
    SongReader& operator=(const SongReader&) = delete;

    bool Open(const std::string& path, int startMs);
    void Close();

    int SampleRate() const;
    int Channels() const;
    int64_t BitRate() const;  // of the sound, bits per second; 0 when unknown

    bool SetOutput(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout);

    // Fills `frame` (already sized and of the output format) with its nb_samples next samples,
    // silence past the end. False when the song cannot be decoded.
    bool Read(AVFrame* frame);

    bool Ended() const { return ended_; }

private:
    bool Fill(int samples);
    bool DecodeFrames();
    bool Queue(const AVFrame* decoded);
    bool Push(int samples);
    bool ConfigureResampler(const AVFrame* decoded);
    bool Flush();

    AVFormatContext* input_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* queue_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;
    uint8_t** converted_ = nullptr;  // resampler output, grown when a decoded frame needs more
    int convertedCapacity_ = 0;

    int stream_ = -1;
    int64_t startMs_ = 0;
    bool positioned_ = false;  // the first decoded frame has set how much to drop
    int64_t dropSamples_ = 0;  // output samples still to drop before the start point
    bool ended_ = false;

    int outRate_ = 0;
    AVSampleFormat outFormat_ = AV_SAMPLE_FMT_NONE;
    AVChannelLayout outLayout_{};
    // What the resampler is set up for.
    int inRate_ = 0;
    AVSampleFormat inFormat_ = AV_SAMPLE_FMT_NONE;
    AVChannelLayout inLayout_{};
};

// The decode chain of a movie: its container, its video stream, that stream's decoder and the
// conversion of every picture to 24-bit RGB at the movie's size (moviepicture.h).
//
// Open reads the container (movieinput.h: bounded, our own reader), finds the video stream and
// opens its decoder; it fails for a file that cannot be read, has no video stream or whose video
// no movie decoder reads. GetMediaType then says what the chain hands on, in the terms a video
// renderer checks (a picture header with the size, video, 24-bit RGB); the renderer decides
// whether it takes it. ReadFrame decodes the next picture; Rewind goes back to the first.
//
// Everything runs on the caller's thread (the decoder is made single-threaded); nothing here
// keeps a thread of its own. The movie's sound is never decoded; HasAudio only says whether the
// movie has any.
#pragma once

#include "platform/movie/movieinput.h"
#include "platform/movie/moviepicture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform {

enum class MovieFormatType { None, VideoInfo }; // VideoInfo: a picture header with a usable size
enum class MovieMajorType { Other, Video, Audio };
enum class MovieSubtype { Other, Rgb24 };

struct MovieMediaType {
    MovieFormatType formatType = MovieFormatType::None;
    MovieMajorType majorType = MovieMajorType::Other;
    MovieSubtype subtype = MovieSubtype::Other;
    int32_t width = 0;
    int32_t height = 0; // negative when the rows run top first, positive when bottom first
};

// A decoded picture, valid until the next ReadFrame, Rewind or Close.
struct MovieSample {
    const uint8_t* pixels = nullptr;
    size_t size = 0;        // bytes at pixels
    int64_t timeMs = 0;     // when it is shown, from the movie's start
    int64_t durationMs = 0; // how long it stays
};

enum class MovieRead { Frame, End, Error };

class MovieDecoder {
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // On failure returns false with a short reason in error; nothing is then held.
    bool OpenFile(const std::string& path, std::string& error);
    bool OpenMemory(const uint8_t* data, size_t size, std::string& error);
    void Close();
    bool IsOpen() const { return codec_ != nullptr; }

    const MovieMediaType& GetMediaType() const { return mediaType_; }
    bool HasAudio() const { return hasAudio_; }

    // The next picture in showing order. End after the last one (or at the longest movie),
    // Error when the chain cannot go on. Damaged packets are skipped.
    MovieRead ReadFrame(MovieSample& sample);
    // Back to the first picture; false when the container cannot go back.
    bool Rewind();

private:
    bool Start(const std::string& name, std::string& error);
    bool Fail(std::string& error, std::string text);
    bool Deliver(MovieSample& sample);
    int64_t FrameDurationMs() const;

    MovieInput input_;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    MoviePicture picture_;
    MovieMediaType mediaType_;
    int stream_ = -1;
    bool hasAudio_ = false;
    bool draining_ = false;
    int64_t startPts_ = 0; // stream time of the movie's start
    int64_t lastMs_ = -1;  // time of the picture delivered last
};

} // namespace platform

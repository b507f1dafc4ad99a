// Opening a movie for decoding, bounded the way the song reader is.
//
// A movie is read only through our own byte reader, over a file (its name resolved as every
// data file is) or over a block of memory, so the library never opens anything by name: no
// protocol is allowed, and a container that points at other files cannot reach them. Only the
// containers movies come in (AVI, MPEG program streams, MP4) are recognised, and only the MPEG-1,
// MPEG-2 and MPEG-4 video decoders ever see their data. A file larger than kLargestMovieBytes,
// or one that states a length beyond kLongestMovieMs, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AVCodec;
struct AVFormatContext;

namespace platform {

inline constexpr int64_t kLongestMovieMs = 10 * 60 * 1000;
inline constexpr int64_t kLargestMovieBytes = int64_t{256} << 20;
// The longest side of a movie picture; larger pictures are not decoded.
inline constexpr int kLargestMovieSide = 2048;

class MovieInput {
public:
    MovieInput();
    ~MovieInput();
    MovieInput(const MovieInput&) = delete;
    MovieInput& operator=(const MovieInput&) = delete;

    // The library's result of opening the container (negative on failure, nothing then held).
    int OpenFile(const std::string& path);
    // The block is read in place and must outlive the input.
    int OpenMemory(const uint8_t* data, size_t size);
    void Close();

    AVFormatContext* Context() const { return format_; }

    class Source;

private:
    int Open();

    std::unique_ptr<Source> source_;
    AVFormatContext* format_ = nullptr;
};

// Whether codec is one of the movie decoders.
bool IsMovieDecoder(const AVCodec* codec);

// Whether the container states a length beyond the longest movie.
bool MovieTooLong(const AVFormatContext* input);

} // namespace platform

/*
 * Opens a movie container for decoding by feeding the library bytes only through a Source, which
 * reads either a file or a block of memory. OpenFile and OpenMemory first close any earlier input
 * and build the Source. Open then checks the size, wraps the Source in a library I/O context whose
 * read and seek callbacks call it, and opens the container under whitelists of formats, decoders
 * and protocols and under probe limits. The format context holds that I/O context as pb, and the
 * I/O context points at the Source, so Close and every failure path free the format context first,
 * then the I/O buffer and context, and the Source last.
 */
#include "platform/movie/movieinput.h"

#include "platform/media/inputlimits.h"
#include "platform/system/inputfile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// "mp4" names the one reader of MP4 and QuickTime files; "mpeg" the program-stream reader.
constexpr const char* kMovieFormats = "avi,mpeg,mp4";
// Serves both as the codec whitelist passed to the library and as the list IsMovieDecoder matches
// against, so the two cannot disagree.
constexpr const char* kMovieDecoders = "mpeg1video,mpeg2video,mpeg4";
// No protocol matches this name, so the library can open no file or address of its own.
constexpr const char* kNoProtocol = "none";

// Size of the buffer the library fills through ReadPacket; each read callback asks for at most
// this many bytes.
constexpr int kBufferBytes = 32 * 1024;

} // namespace

// The bytes of the movie, read by the library through the callbacks below.
class MovieInput::Source {
public:
    virtual ~Source() = default;
    virtual int Read(uint8_t* to, int count) = 0;
    virtual int64_t Seek(int64_t offset) = 0; // from the start; the new position or -1
    virtual int64_t Size() const = 0;
    // Kept up to date by every Read and Seek, because SeekTo resolves SEEK_CUR from it.
    int64_t position = 0;

    // The library treats a zero-byte read as an error rather than as the end of the data, so both
    // zero and a negative count become AVERROR_EOF.
    static int ReadPacket(void* opaque, uint8_t* to, int count)
    {
        int got = static_cast<Source*>(opaque)->Read(to, count);
        return got > 0 ? got : AVERROR_EOF;
    }

    // Turns every whence into an absolute offset and then calls Seek. For example, at position 100
    // a SEEK_CUR of -20 becomes 80. AVSEEK_SIZE only reports the size, and an offset equal to the
    // size is allowed.
    static int64_t SeekTo(void* opaque, int64_t offset, int whence)
    {
        auto* source = static_cast<Source*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return source->Size();
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += source->position;
            break;
        case SEEK_END:
            offset += source->Size();
            break;
        default:
            return -1;
        }
        if (offset < 0 || offset > source->Size())
            return -1;
        return source->Seek(offset);
    }
};

namespace {

// Reads a caller's block in place. With null data and size 0, every Read returns 0, which the
// library sees as end of file.
class MemorySource : public MovieInput::Source {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(static_cast<int64_t>(size)) {}

    int Read(uint8_t* to, int count) override
    {
        // Clamps the read to what is left. For example, with size 10, position 8 and count 5, it
        // copies 2 bytes.
        const int64_t n = std::min<int64_t>(count, size_ - position);
        if (n <= 0)
            return 0;
        std::memcpy(to, data_ + position, static_cast<size_t>(n));
        position += n;
        return static_cast<int>(n);
    }
    int64_t Seek(int64_t offset) override { return position = offset; }
    int64_t Size() const override { return size_; }

private:
    const uint8_t* data_;
    int64_t size_;
};

class FileSource : public MovieInput::Source {
public:
    bool Open(const std::string& path)
    {
        if (!file_.Open(path.c_str()))
            return false;
        size_ = file_.Size();
        // A negative size from InputFile means the size could not be read, and the open counts as
        // failed.
        return size_ >= 0;
    }

    int Read(uint8_t* to, int count) override
    {
        const size_t got = file_.Read(to, static_cast<size_t>(count));
        position += static_cast<int64_t>(got);
        return static_cast<int>(got);
    }
    int64_t Seek(int64_t offset) override
    {
        if (!file_.Seek(offset))
            return -1;
        return position = offset;
    }
    int64_t Size() const override { return size_; }

private:
    InputFile file_;
    int64_t size_ = -1;
};

} // namespace

MovieInput::MovieInput() = default;

MovieInput::~MovieInput()
{
    Close();
}

int MovieInput::OpenFile(const std::string& path)
{
    Close();
    auto file = std::make_unique<FileSource>();
    if (!file->Open(path))
        return AVERROR(ENOENT);
    source_ = std::move(file);
    return Open();
}

int MovieInput::OpenMemory(const uint8_t* data, size_t size)
{
    Close();
    if (!data && size > 0)
        return AVERROR(EINVAL);
    source_ = std::make_unique<MemorySource>(data, size);
    return Open();
}

int MovieInput::Open()
{
    // Refused before anything is allocated, so an oversized input costs nothing but the Source,
    // which is dropped.
    if (source_->Size() > kLargestMovieBytes) {
        source_.reset();
        return AVERROR(EFBIG);
    }
    // Sets the largest single allocation the library may make, for the whole process and not just
    // this input.
    av_max_alloc(kLargestBlock);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferBytes));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBufferBytes, 0, source_.get(), &Source::ReadPacket,
                                                  nullptr, &Source::SeekTo)
                             : nullptr;
    format_ = io ? avformat_alloc_context() : nullptr;
    if (!format_) {
        // Only the buffer may exist at this point, or the buffer inside io. The library may swap
        // io's buffer for another, so the one that io holds is the one freed.
        if (io)
            av_freep(&io->buffer);
        else
            av_free(buffer);
        avio_context_free(&io);
        source_.reset();
        return AVERROR(ENOMEM);
    }
    format_->pb = io;
    // Marks pb as ours, so closing the format context leaves the I/O context for Close to free.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
    av_dict_set(&options, "codec_whitelist", kMovieDecoders, 0);
    av_dict_set(&options, "protocol_whitelist", kNoProtocol, 0);
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    // On failure the library frees the context (not our reader) and clears the pointer.
    const int result = avformat_open_input(&format_, "", nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        // The library has freed the format context, but io is still ours; it is freed before the
        // Source it points at.
        av_freep(&io->buffer);
        avio_context_free(&io);
        source_.reset();
    }
    return result;
}

void MovieInput::Close()
{
    if (format_) {
        // Read before closing, because avformat_close_input clears format_.
        AVIOContext* io = format_->pb;
        avformat_close_input(&format_);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
    source_.reset();
}

bool IsMovieDecoder(const AVCodec* codec)
{
    // Matches the codec's name against the comma-separated list; a null codec is never a movie
    // decoder.
    return codec && av_match_list(codec->name, kMovieDecoders, ',') > 0;
}

bool MovieTooLong(const AVFormatContext* input)
{
    // The duration is in AV_TIME_BASE units, so milliseconds are scaled by AV_TIME_BASE/1000. For
    // example, 600000 ms becomes 600000000 units. An unknown duration is never too long.
    return input->duration != AV_NOPTS_VALUE && input->duration > kLongestMovieMs * (AV_TIME_BASE / 1000);
}

} // namespace platform

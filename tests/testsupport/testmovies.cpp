/*
 * Writes a small test movie with the FFmpeg libraries. WriteTestMovie lowers the library log
 * level, runs one MovieWriter and then puts the old level back. The writer picks a container from
 * the path and sets up a video encoder, plus an MP2 encoder of silence when the spec asks for
 * sound. For each frame it draws an RGB picture, converts it to YUV 4:2:0 and sends it, then adds
 * sound frames until the sound catches up with the video. At the end it drains both encoders and
 * writes the trailer. Every library object lives in a field, so an early return leaves all freeing
 * to the destructor.
 */
#include "testsupport/testmovies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <vector>

namespace zmtest {

namespace {

// The eight frame colours as 0xRRGGBB; TestMovieColour picks one by frame number modulo 8.
constexpr uint32_t kColours[8] = {0xE02020, 0x20C020, 0x2040E0, 0xE0E020,
                                  0xE020E0, 0x20E0E0, 0xF08020, 0x808080};

// Owns everything one write makes, freed in reverse on every path.
class MovieWriter {
public:
    // Runs whether Write finished or stopped early, so each field may still be null here.
    ~MovieWriter()
    {
        sws_freeContext(scaler_);
        av_frame_free(&picture_);
        av_frame_free(&sound_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        // The file is closed only when a container exists and its format writes a file of its own;
        // formats flagged AVFMT_NOFILE never had pb opened.
        if (output_ && !(output_->oformat->flags & AVFMT_NOFILE))
            avio_closep(&output_->pb);
        avformat_free_context(output_);
    }

    bool Write(const std::string& path, const TestMovieSpec& spec, std::string& error)
    {
        // With no format and no format name given, the container is chosen from the file name's
        // extension; an extension the library does not know fails here.
        if (avformat_alloc_output_context2(&output_, nullptr, nullptr, path.c_str()) < 0 || !output_)
            return Fail(error, "no container for " + path);
        // The audio encoder is made only for withSound; otherwise audio_ stays null, and the flush
        // step tests exactly that.
        if (!AddVideo(spec) || (spec.withSound && !AddAudio()))
            return Fail(error, "cannot open the encoders");
        // The streams and their codec parameters must all exist before the header is written,
        // which is why both encoders are opened first.
        if (avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
            avformat_write_header(output_, nullptr) < 0)
            return Fail(error, "cannot start " + path);
        // One packet is reused for every receive in Encode.
        packet_ = av_packet_alloc();
        for (int i = 0; i < spec.frames; ++i) {
            if (!DrawFrame(spec, i) || !Encode(video_, videoStream_, picture_))
                return Fail(error, "cannot encode frame " + std::to_string(i));
            // Adds MP2 frames until the sound reaches the end of video frame i. For example, at 25
            // fps and 44100 Hz with 1152-sample frames: after frame 0 (1764 samples of time) one
            // sound frame gives 1152, which is still behind, and a second gives 2304, which is
            // not, so two are sent.
            while (spec.withSound && SoundBehind(i + 1, spec.framesPerSecond))
                if (!Encode(audio_, audioStream_, sound_))
                    return Fail(error, "cannot encode the sound");
        }
        // Sending a null frame starts draining, and Encode then returns true once the encoder
        // reports the end.
        if (!Encode(video_, videoStream_, nullptr) || (audio_ && !Encode(audio_, audioStream_, nullptr)))
            return Fail(error, "cannot finish the encoders");
        if (av_write_trailer(output_) < 0)
            return Fail(error, "cannot finish " + path);
        return true;
    }

private:
    // Returns false so that each caller can report and stop in one statement.
    static bool Fail(std::string& error, std::string text)
    {
        error = std::move(text);
        return false;
    }

    bool AddVideo(const TestMovieSpec& spec)
    {
        // Any null along this chain makes the next step null too, so the one check below covers
        // the codec, the stream and the context.
        const AVCodec* codec = avcodec_find_encoder_by_name(spec.codec);
        videoStream_ = codec ? avformat_new_stream(output_, nullptr) : nullptr;
        video_ = videoStream_ ? avcodec_alloc_context3(codec) : nullptr;
        if (!video_)
            return false;
        video_->width = spec.width;
        video_->height = spec.height;
        // A time base of one frame lets a picture's pts be its frame index, as DrawFrame sets it.
        video_->time_base = AVRational{1, spec.framesPerSecond};
        video_->framerate = AVRational{spec.framesPerSecond, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame every four frames and no B-frames, so packets leave the encoder in the order
        // the frames went in.
        video_->gop_size = 4;
        video_->max_b_frames = 0;
        video_->bit_rate = 2000000;
        // Fixed fine quantiser: the colours come back within a few levels.
        video_->flags |= AV_CODEC_FLAG_QSCALE;
        // With AV_CODEC_FLAG_QSCALE set, global_quality fixes the quantiser at 2, in lambda units.
        video_->global_quality = FF_QP2LAMBDA * 2;
        // Formats such as MP4 want the codec headers in the stream's extradata instead of in the
        // packets.
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video_, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(videoStream_->codecpar, video_) < 0)
            return false;
        // Only a request: the muxer may change the stream's time base when it writes the header,
        // which is why Encode rescales every packet.
        videoStream_->time_base = video_->time_base;
        picture_ = av_frame_alloc();
        if (!picture_)
            return false;
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = spec.width;
        picture_->height = spec.height;
        // Source and target sizes are equal, so the scaler only converts RGB24 to YUV 4:2:0; point
        // sampling keeps the colour edges sharp.
        scaler_ = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                                 AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        // The picture's buffers are allocated from the format and size set just above.
        return av_frame_get_buffer(picture_, 0) >= 0 && scaler_;
    }

    bool AddAudio()
    {
        // A stereo, 16-bit, 44.1 kHz MP2 track.
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        audioStream_ = codec ? avformat_new_stream(output_, nullptr) : nullptr;
        audio_ = audioStream_ ? avcodec_alloc_context3(codec) : nullptr;
        if (!audio_)
            return false;
        audio_->sample_rate = 44100;
        audio_->sample_fmt = AV_SAMPLE_FMT_S16;
        audio_->bit_rate = 64000;
        av_channel_layout_default(&audio_->ch_layout, 2);
        audio_->time_base = AVRational{1, audio_->sample_rate};
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(audio_, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(audioStream_->codecpar, audio_) < 0)
            return false;
        audioStream_->time_base = audio_->time_base;
        sound_ = av_frame_alloc();
        if (!sound_)
            return false;
        sound_->format = audio_->sample_fmt;
        // The frame size comes from the opened encoder. The buffer is filled with silence once,
        // and the same frame is sent again each time with a new pts.
        sound_->nb_samples = audio_->frame_size;
        sound_->sample_rate = audio_->sample_rate;
        av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
        if (av_frame_get_buffer(sound_, 0) < 0)
            return false;
        av_samples_set_silence(sound_->data, 0, sound_->nb_samples, 2, AV_SAMPLE_FMT_S16);
        return true;
    }

    // Whether the sound written so far ends before video frame `frames` does.
    bool SoundBehind(int frames, int framesPerSecond) const
    {
        // Compares soundSamples_ / sample_rate with frames / framesPerSecond, multiplied out so
        // that integers are enough.
        return soundSamples_ * framesPerSecond < int64_t{frames} * audio_->sample_rate;
    }

    bool DrawFrame(const TestMovieSpec& spec, int index)
    {
        // Rows above kTestMovieBand are white and the rest take the frame's colour, so a flipped
        // or cut decoded frame shows it.
        const uint32_t colour = TestMovieColour(index);
        std::vector<uint8_t> rgb(static_cast<size_t>(spec.width) * spec.height * 3);
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                const uint32_t c = y < kTestMovieBand ? 0xFFFFFF : colour;
                uint8_t* p = &rgb[(static_cast<size_t>(y) * spec.width + x) * 3];
                // The 0xRRGGBB value is split into the R, G, B byte order of RGB24.
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
            }
        // The encoder may still hold the previous frame's buffers; this gives the picture buffers
        // of its own before they are overwritten.
        if (av_frame_make_writable(picture_) < 0)
            return false;
        const uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {spec.width * 3};
        // Converts all spec.height rows of the one packed RGB plane into the picture's Y, U and V
        // planes.
        sws_scale(scaler_, planes, strides, 0, spec.height, picture_->data, picture_->linesize);
        picture_->pts = index;
        return true;
    }

    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        // Only sound frames take their pts from the running sample count. The null test stops a
        // flush without audio, where sound_ is also null, from passing this check.
        if (frame == sound_ && frame) {
            frame->pts = soundSamples_;
            soundSamples_ += frame->nb_samples;
        }
        if (avcodec_send_frame(codec, frame) < 0)
            return false;
        // Takes out every packet now ready. EAGAIN (the encoder wants more input) and EOF
        // (drained) both end the loop as success.
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            // Each picture lasts one frame; MP4 otherwise cuts the last one from its edit list.
            if (codec == video_)
                packet_->duration = 1;
            // Packet times go from the encoder's time base to the one the muxer settled on for the
            // stream.
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            if (av_interleaved_write_frame(output_, packet_) < 0)
                return false;
        }
    }

    AVFormatContext* output_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    // Samples sent so far, which is also the pts of the next sound frame.
    int64_t soundSamples_ = 0;
};

} // namespace

::testing::AssertionResult NearColour(uint32_t got, uint32_t want, int tolerance)
{
    // Compares blue, green and red in turn (shifts 0, 8 and 16); bits above 24 are ignored. For
    // example, got 0xE0201A against want 0xE02020 is 6 off in blue, which passes at tolerance 24.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255);
        if (std::abs(d) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

uint32_t TestMovieColour(int frame)
{
    // The unsigned cast keeps a negative frame inside the table: -1 becomes 0xFFFFFFFF, which
    // gives colour 7.
    return kColours[static_cast<unsigned>(frame) % 8];
}

bool WriteTestMovie(const std::string& path, const TestMovieSpec& spec, std::string* error)
{
    // The program-stream muxer warns about its buffer size, which these players ignore.
    const int level = av_log_get_level();
    // The log level is process-wide, so it is put back below whatever Write returns.
    av_log_set_level(AV_LOG_ERROR);
    std::string ignored;
    bool written = false;
    {
        // The inner block runs the writer's destructor, which closes the file, before the old log
        // level comes back, so messages while freeing are quiet too.
        MovieWriter writer;
        // Without an error string the reason goes to a throwaway string.
        written = writer.Write(path, spec, error ? *error : ignored);
    }
    av_log_set_level(level);
    return written;
}

} // namespace zmtest

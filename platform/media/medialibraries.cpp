// The media libraries (FFmpeg and the AMR-NB encoder) are loaded when the platform first calls
// them, not when the program starts: with what they depend on they are over a hundred shared
// objects, and loading them took longer than opening the window and the GL context; nothing
// before the first song, movie or video needs them.
//
// Each function of theirs that the platform calls is defined here under its own name, so the
// callers stay as they are: the first call opens the library and looks the function up, later
// calls go straight to it. A function missing here leaves the program's link with an undefined
// reference: add its line to the table. A library that cannot be loaded ends the program with
// the loader's message, as a missing library did when they were loaded at start.
#include "platform/system/diagnostics.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace {

// Each enumerator indexes both kMediaSonames and the handle table in MediaSymbol, so the order
// here must match the order of the sonames. kMediaLibraryCount sizes both arrays and must stay
// last. A new library gets an enumerator before it and its soname at the same position in the list
// below.
enum MediaLibrary { kAvutil, kAvcodec, kAvformat, kSwresample, kSwscale, kAmrnb, kMediaLibraryCount };

// Builds a shared-object name from the library's stem and the major version the compiled FFmpeg
// headers define. AV_STRINGIFY expands the version macro before turning it into text, so the
// loaded library has the same major number as the headers whose declarations the forwarders below
// are checked against.
#define ZM_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
// One name per MediaLibrary, in enumerator order. An entry left out is not a compile error: the
// array is sized by kMediaLibraryCount, so the missing slot is a null pointer. The AMR-NB name is
// written out in full rather than built from a header macro.
constexpr const char* kMediaSonames[kMediaLibraryCount] = {
    ZM_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),     ZM_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    ZM_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), ZM_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    ZM_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),   "libopencore-amrnb.so.0",
};
#undef ZM_SONAME

// Every failure path ends here, so callers need no result to return and the forwarders stay one
// line. The message goes to the platform's debug output. Then std::_Exit ends the process with a
// failure status, without running atexit handlers or static destructors and without flushing stdio
// buffers.
[[noreturn]] void MediaLibraryFailed(const std::string& what)
{
    // The reason is dlerror's text when the open failed, or the function and soname when the
    // lookup did.
    platform::DebugOutput(("cannot load the media libraries: " + what + "\n").c_str());
    std::_Exit(EXIT_FAILURE);
}

// The library's function of that name; the library is opened on its first use.
void* MediaSymbol(MediaLibrary library, const char* name)
{
    // Function-local statics are initialized once, safely across threads, so the mutex and the
    // table exist before any first call. The lock covers only checking and opening the handle, so
    // two threads reaching one library at first use cannot both open it. The lookups after it run
    // unlocked.
    static std::mutex opening;
    // Null until the library is opened. Nothing outside this function can reach these handles, and
    // nothing here closes them. A library therefore stays loaded for the rest of the process, and
    // every symbol looked up in it stays valid, which the forwarders' cached pointers depend on.
    static void* handles[kMediaLibraryCount] = {};
    // Copied out under the lock, so the checks and the lookup below use the value this call saw.
    void* handle;
    {
        const std::lock_guard<std::mutex> lock(opening);
        // RTLD_NOW binds all of the library's own references at load time, so a missing dependency
        // fails here rather than partway through a later call. RTLD_LOCAL keeps its symbols from
        // resolving references in objects loaded afterwards. Opening avcodec also loads avutil as
        // its dependency, and a later dlopen of avutil's soname returns the object already loaded.
        if (handles[library] == nullptr)
            handles[library] = dlopen(kMediaSonames[library], RTLD_NOW | RTLD_LOCAL);
        handle = handles[library];
    }
    // A slot still null after the locked block means this call's own dlopen just failed, since the
    // open is tried again whenever the slot is null. So dlerror describes that failure, and the
    // process then ends.
    if (handle == nullptr)
        MediaLibraryFailed(dlerror());
    // With a handle from dlopen, dlsym searches that library and the libraries it depends on.
    // Every name in the table is a function, so a null result means the name was not found.
    void* symbol = dlsym(handle, name);
    // dlerror is not used here, so the message names both the function and the soname that the
    // table line picked.
    if (symbol == nullptr)
        MediaLibraryFailed(std::string(name) + " not found in " + kMediaSonames[library]);
    // Returned untyped; the forwarder casts it to the header's type. The library named on a table
    // line must be one whose dependency tree defines the function, or the first call ends the
    // program.
    return symbol;
}

} // namespace

// Defines the library function with the parameters its header declares, forwarding the call.
// Hidden: the program's own calls come here; the libraries' calls to each other stay theirs.
#define ZM_FORWARD(library, result, name, parameters, arguments)                                             \
    __attribute__((visibility("hidden"))) result name parameters                                             \
    {                                                                                                        \
        static const auto function = reinterpret_cast<decltype(&name)>(MediaSymbol(library, #name));         \
        return function arguments;                                                                           \
    }

extern "C" {
// Each line defines, with C linkage, a function the headers above declare. Its static function
// pointer is set on the first call only, under the language's thread-safe initialization of
// statics, so concurrent first calls look the name up once. Later calls are a plain indirect call
// with no lock. A parameter list that differs from the header's would declare a second C function
// of the same name, which the compiler rejects, so each line must copy its declaration exactly.
ZM_FORWARD(kAvutil, AVAudioFifo*, av_audio_fifo_alloc,
           (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
ZM_FORWARD(kAvutil, int, av_audio_fifo_drain, (AVAudioFifo * af, int nb_samples), (af, nb_samples))
ZM_FORWARD(kAvutil, void, av_audio_fifo_free, (AVAudioFifo * af), (af))
ZM_FORWARD(kAvutil, int, av_audio_fifo_read, (AVAudioFifo * af, void** data, int nb_samples),
           (af, data, nb_samples))
ZM_FORWARD(kAvutil, int, av_audio_fifo_size, (AVAudioFifo * af), (af))
ZM_FORWARD(kAvutil, int, av_audio_fifo_write, (AVAudioFifo * af, void** data, int nb_samples),
           (af, data, nb_samples))
ZM_FORWARD(kAvutil, int, av_channel_layout_compare, (const AVChannelLayout* chl, const AVChannelLayout* chl1),
           (chl, chl1))
ZM_FORWARD(kAvutil, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src),
           (dst, src))
ZM_FORWARD(kAvutil, void, av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),
           (ch_layout, nb_channels))
ZM_FORWARD(kAvutil, void, av_channel_layout_uninit, (AVChannelLayout * channel_layout), (channel_layout))
ZM_FORWARD(kAvutil, void, av_dict_free, (AVDictionary * *m), (m))
ZM_FORWARD(kAvutil, int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),
           (pm, key, value, flags))
ZM_FORWARD(kAvutil, AVFrame*, av_frame_alloc, (), ())
ZM_FORWARD(kAvutil, void, av_frame_free, (AVFrame * *frame), (frame))
ZM_FORWARD(kAvutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
ZM_FORWARD(kAvutil, int, av_frame_make_writable, (AVFrame * frame), (frame))
ZM_FORWARD(kAvutil, void, av_frame_unref, (AVFrame * frame), (frame))
ZM_FORWARD(kAvutil, void, av_free, (void* ptr), (ptr))
ZM_FORWARD(kAvutil, void, av_freep, (void* ptr), (ptr))
ZM_FORWARD(kAvutil, const char*, av_get_sample_fmt_name, (enum AVSampleFormat sample_fmt), (sample_fmt))
ZM_FORWARD(kAvutil, int, av_log_get_level, (), ())
ZM_FORWARD(kAvutil, void, av_log_set_level, (int level), (level))
ZM_FORWARD(kAvutil, void*, av_malloc, (size_t size), (size))
ZM_FORWARD(kAvutil, int, av_match_list, (const char* name, const char* list, char separator),
           (name, list, separator))
ZM_FORWARD(kAvutil, void, av_max_alloc, (size_t max), (max))
ZM_FORWARD(kAvutil, int, av_opt_set_int, (void* obj, const char* name, int64_t val, int search_flags),
           (obj, name, val, search_flags))
ZM_FORWARD(kAvutil, int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))
ZM_FORWARD(kAvutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
ZM_FORWARD(kAvutil, int, av_samples_alloc_array_and_samples,
           (uint8_t * **audio_data, int* linesize, int nb_channels, int nb_samples,
            enum AVSampleFormat sample_fmt, int align),
           (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align))
ZM_FORWARD(kAvutil, int, av_samples_set_silence,
           (uint8_t * *audio_data, int offset, int nb_samples, int nb_channels,
            enum AVSampleFormat sample_fmt),
           (audio_data, offset, nb_samples, nb_channels, sample_fmt))
ZM_FORWARD(kAvcodec, int, av_new_packet, (AVPacket * pkt, int size), (pkt, size))
ZM_FORWARD(kAvcodec, AVPacket*, av_packet_alloc, (), ())
ZM_FORWARD(kAvcodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
ZM_FORWARD(kAvcodec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
           (pkt, tb_src, tb_dst))
ZM_FORWARD(kAvcodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
ZM_FORWARD(kAvcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
ZM_FORWARD(kAvcodec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
ZM_FORWARD(kAvcodec, const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
ZM_FORWARD(kAvcodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
ZM_FORWARD(kAvcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
ZM_FORWARD(kAvcodec, int, avcodec_open2,
           (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options), (avctx, codec, options))
ZM_FORWARD(kAvcodec, int, avcodec_parameters_from_context,
           (AVCodecParameters * par, const AVCodecContext* codec), (par, codec))
ZM_FORWARD(kAvcodec, int, avcodec_parameters_to_context,
           (AVCodecContext * codec, const AVCodecParameters* par), (codec, par))
ZM_FORWARD(kAvcodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
ZM_FORWARD(kAvcodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt), (avctx, avpkt))
ZM_FORWARD(kAvcodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame), (avctx, frame))
ZM_FORWARD(kAvcodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt),
           (avctx, avpkt))
ZM_FORWARD(kAvformat, void, av_dump_format, (AVFormatContext * ic, int index, const char* url, int is_output),
           (ic, index, url, is_output))
ZM_FORWARD(kAvformat, int, av_find_best_stream,
           (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
            const AVCodec** decoder_ret, int flags),
           (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
ZM_FORWARD(kAvformat, const AVOutputFormat*, av_guess_format,
           (const char* short_name, const char* filename, const char* mime_type),
           (short_name, filename, mime_type))
ZM_FORWARD(kAvformat, AVRational, av_guess_frame_rate,
           (AVFormatContext * ctx, AVStream* stream, AVFrame* frame), (ctx, stream, frame))
ZM_FORWARD(kAvformat, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
ZM_FORWARD(kAvformat, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
ZM_FORWARD(kAvformat, int, av_seek_frame,
           (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
           (s, stream_index, timestamp, flags))
ZM_FORWARD(kAvformat, int, av_write_trailer, (AVFormatContext * s), (s))
ZM_FORWARD(kAvformat, AVFormatContext*, avformat_alloc_context, (), ())
ZM_FORWARD(kAvformat, int, avformat_alloc_output_context2,
           (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name,
            const char* filename),
           (ctx, oformat, format_name, filename))
ZM_FORWARD(kAvformat, void, avformat_close_input, (AVFormatContext * *s), (s))
ZM_FORWARD(kAvformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options),
           (ic, options))
ZM_FORWARD(kAvformat, void, avformat_free_context, (AVFormatContext * s), (s))
ZM_FORWARD(kAvformat, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))
ZM_FORWARD(kAvformat, int, avformat_open_input,
           (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
           (ps, url, fmt, options))
ZM_FORWARD(kAvformat, int, avformat_seek_file,
           (AVFormatContext * s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags),
           (s, stream_index, min_ts, ts, max_ts, flags))
ZM_FORWARD(kAvformat, int, avformat_write_header, (AVFormatContext * s, AVDictionary** options), (s, options))
ZM_FORWARD(kAvformat, AVIOContext*, avio_alloc_context,
           (unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
            int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
            int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
            int64_t (*seek)(void* opaque, int64_t offset, int whence)),
           (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
ZM_FORWARD(kAvformat, int, avio_closep, (AVIOContext * *s), (s))
ZM_FORWARD(kAvformat, void, avio_context_free, (AVIOContext * *s), (s))
ZM_FORWARD(kAvformat, int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags))
ZM_FORWARD(kSwresample, int, swr_alloc_set_opts2,
           (struct SwrContext * *ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
            int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
            int in_sample_rate, int log_offset, void* log_ctx),
           (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
            log_offset, log_ctx))
ZM_FORWARD(kSwresample, int, swr_convert,
           (struct SwrContext * s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
           (s, out, out_count, in, in_count))
ZM_FORWARD(kSwresample, void, swr_free, (struct SwrContext * *s), (s))
ZM_FORWARD(kSwresample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples), (s, in_samples))
ZM_FORWARD(kSwresample, int, swr_init, (struct SwrContext * s), (s))
ZM_FORWARD(kSwscale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
ZM_FORWARD(kSwscale, struct SwsContext*, sws_getCachedContext,
           (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
            enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
            const double* param),
           (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
ZM_FORWARD(kSwscale, struct SwsContext*, sws_getContext,
           (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
            enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
            const double* param),
           (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
ZM_FORWARD(kSwscale, int, sws_isSupportedInput, (enum AVPixelFormat pix_fmt), (pix_fmt))
ZM_FORWARD(kSwscale, int, sws_scale,
           (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
            int srcSliceH, uint8_t* const dst[], const int dstStride[]),
           (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
ZM_FORWARD(kAmrnb, int, Encoder_Interface_Encode,
           (void* state, enum Mode mode, const short* speech, unsigned char* out, int forceSpeech),
           (state, mode, speech, out, forceSpeech))
ZM_FORWARD(kAmrnb, void, Encoder_Interface_exit, (void* state), (state))
ZM_FORWARD(kAmrnb, void*, Encoder_Interface_init, (int dtx), (dtx))
}

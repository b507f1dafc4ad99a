// What an open video file holds (inside platform/encode only): the container, the streams and
// their encoders, the picture converter, the sound block and the counters. VideoFileWriter
// fills and frees it; the stream helpers of videostreams.h work on it.
#pragma once

#include "platform/encode/amrnbencoder.h"
#include "platform/encode/videofilewriter.h"
#include "platform/encode/videopicture.h"

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;

namespace platform {

struct VideoFileState {
    std::string path;
    const AVOutputFormat* format = nullptr;
    AVFormatContext* output = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* videoEncoder = nullptr;
    AVCodecContext* audioEncoder = nullptr; // none when the sound is AMR-NB
    AmrNbEncoder amrEncoder;
    bool amr = false;
    VideoPicture picture;

    AVFrame* yuvPicture = nullptr;
    AVFrame* audioFrame = nullptr; // one encoder frame of samples
    AVPacket* packet = nullptr;
    int audioRate = 0;
    int audioFrameSize = 0;

    int64_t framesEncoded = 0; // pictures handed to the video encoder
    int64_t audioSamples = 0;  // samples handed to the audio encoder
    // Per stream (video, sound): what is added to its packets' times so that the stream starts
    // at 0. Set from each stream's first packet; unset (INT64_MIN) before it.
    int64_t videoShift = INT64_MIN;
    int64_t audioShift = INT64_MIN;
    bool fileOpened = false;
    VideoFileError error = VideoFileError::None;
    int systemError = 0; // the system's error number of the failed file step, 0 when none is known
};

} // namespace platform

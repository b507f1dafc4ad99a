// The state of the one export that may be open at a time (inside the export module only).
//
// VideoExportOpen fills it, VideoExportWriteFrame advances it, VideoExportClose drains the
// encoders, finishes the file and frees it. The stream helpers of exportstreams.h work on it.
#pragma once

#include "app/export/amrnbencoder.h"
#include "app/export/exportpicture.h"
#include "app/export/songreader.h"

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

struct ExportState {
    std::string songPath;
    std::string outputPath;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    int bitRate = 0;
    int framesPerSecond = 0;
    int durationSeconds = 0;
    int64_t totalFrames = 0;
    double leadSilence = 0.0; // seconds of silence before the song's sound
    double audioLead = 0.0;   // seconds the audio may run ahead of the video (never positive)
    int startMs = 0;
    int channelOrder = 0;

    AVFormatContext* output = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* videoEncoder = nullptr;
    AVCodecContext* audioEncoder = nullptr; // none when the sound is AMR-NB
    AmrNbEncoder amrEncoder;
    bool amr = false;
    SongReader song;
    ExportPicture picture;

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
    bool headerWritten = false;
    bool failed = false; // a write failed: the file is incomplete
};

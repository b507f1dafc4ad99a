// The state of an open export (inside the export module only).
//
// VideoExport::Open fills it, WriteFrame advances it, Close drains the encoders, finishes the
// file and frees it.
#pragma once

#include "app/export/songreader.h"
#include "platform/encode/videofilewriter.h"

#include <cstdint>
#include <string>

struct ExportState {
    std::string songPath;
    std::string outputPath;
    int framesPerSecond = 0;
    int durationSeconds = 0;
    int64_t totalFrames = 0;
    double leadSilence = 0.0; // seconds of silence before the song's sound
    double audioLead = 0.0;   // seconds the audio may run ahead of the video (never positive)
    int startMs = 0;

    platform::VideoFileWriter file;
    SongReader song;
    bool failed = false; // a write failed: the file is incomplete
};

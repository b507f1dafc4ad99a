// What an export from the export screen is made of: the capture sizes and frame rates, the two
// formats, the trimming of the main view to the capture's shape, the free file name in the
// videos folder, the longest range that may be exported, and the settings of one export.
#pragma once

#include <string>

struct CaptureSize {
    int width;
    int height;
};
constexpr CaptureSize kCaptureSizes[] = {{160, 120}, {320, 240}, {640, 480}, {720, 480}};
constexpr int kFrameRates[] = {12, 15, 24, 30, 60, 120};
// The screen exports 320 x 240 at 24 frames per second.
constexpr int kCaptureIndex = 1;
constexpr int kFrameRateIndex = 2;

struct ExportFormat {
    const char* extension;
    int bitRate;
    int width; // the video's size; 0: the capture's
    int height;
};
constexpr ExportFormat kMpeg4Format{"avi", 448000, 0, 0};
constexpr ExportFormat k3gpFormat{"3gp", 64000, 128, 96};

// The longest range exported, seconds.
constexpr float kMaxExportSeconds = 30.0f;
// Names "zelvomaker001" to "zelvomaker099" are tried.
constexpr int kMaxVideoNumber = 99;

struct ViewRect {
    int x;
    int y;
    int width;
    int height;
};

// The rectangle cut down, centred, to the capture's aspect ratio (the wider side shrinks).
ViewRect TrimToAspect(const ViewRect& view, int captureWidth, int captureHeight);

// folder + "/zelvomaker%03d." + extension with the first number from 1 whose file does not
// exist; empty when 1..99 are all taken (or there is no folder).
std::string PickVideoName(const std::string& folder, const char* extension);

struct ExportRange {
    float start; // song fractions
    float end;
};
// The range cut to kMaxExportSeconds of a song of the given length: the end moves towards the
// start, or, while the end is being dragged, the start follows the end.
ExportRange LimitRange(ExportRange range, float songLength, bool endDragged);

// One export, as VideoExport::Open takes it.
struct ExportSettings {
    std::string songPath;   // the file the music player has open
    std::string outputPath; // its extension picks the container
    int startMs = 0;        // where in the song the sound starts
    CaptureSize source{};   // the captured pictures
    CaptureSize video{};    // the video's pictures
    int bitRate = 0;        // video, bits per second
    int framesPerSecond = 0;
    int durationSeconds = 0; // the longest the streams run
    int leadSilenceMs = 0;   // silence before the song's sound
    int audioLeadMs = 0;     // how far the sound may run ahead of the pictures (never positive)
    int channelOrder = 0;    // which byte of a captured pixel is red, green and blue (0: B, G, R)
};

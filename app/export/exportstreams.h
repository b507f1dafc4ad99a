// The output streams of an export: their encoders, pictures and packet writing.
//
// In the order VideoExportOpen uses them: add the video stream and its encoder, add the audio
// stream (with FFmpeg's encoder, or declared AMR-NB for the export's own encoder), open both
// encoders, allocate the pictures. Packets leave the encoders with their own key-frame flags,
// are stamped in the stream's time base and written interleaved; empty packets are skipped.
// Every failure is reported once, here, with the export's texts.
#pragma once

#include "app/export/exportstate.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
}

AVStream* VideoExportAddVideoStream(ExportState& state, AVCodecID codecId, int timeBaseNum, int timeBaseDen,
                                    int bitRate, int width, int height);
AVStream* VideoExportAddAudioStream(ExportState& state, AVCodecID codecId, int bitRate, int sampleRate,
                                    int channels, int streamId);
bool VideoExportOpenVideo(ExportState& state);
bool VideoExportOpenAudio(ExportState& state);
AVFrame* VideoExportAllocPicture(AVPixelFormat format, int width, int height);
void VideoExportCloseVideo(ExportState& state);
void VideoExportCloseAudio(ExportState& state);

// Hands a picture (none drains the encoder) to the video encoder and writes what comes out.
bool ExportEncodeVideo(ExportState& state, const AVFrame* picture);
// Encodes state.audioFrame (none drains the encoder) and writes what comes out.
bool ExportEncodeAudio(ExportState& state, bool drain);

// The output streams of a video file: their encoders, pictures and packet writing.
//
// In the order VideoFileWriter::Open uses them: add the video stream and its encoder, add the
// sound stream (with FFmpeg's encoder, or declared AMR-NB for our own encoder), open both
// encoders with their pictures. Packets leave the encoders with their own key-frame flags, are
// stamped in the stream's time base and written interleaved; empty packets are skipped. Every
// failure is left in state.error.
#pragma once

#include "platform/encode/videofilestate.h"

namespace platform {

bool AddVideoStream(VideoFileState& state, int framesPerSecond, int bitRate, int width, int height);
bool AddAudioStream(VideoFileState& state, int bitRate, int sampleRate, int channels);
bool OpenVideo(VideoFileState& state);
bool OpenAudio(VideoFileState& state);
void CloseVideo(VideoFileState& state);
void CloseAudio(VideoFileState& state);

// Hands the converted picture (none: drains the encoder) to the video encoder and writes what
// comes out.
bool EncodeVideo(VideoFileState& state, bool drain);
// Encodes state.audioFrame (none: drains the encoder) and writes what comes out.
bool EncodeAudio(VideoFileState& state, bool drain);

// Leaves `error` in the state; returns false.
bool Fail(VideoFileState& state, VideoFileError error);
// The same for a failed step of the file itself, with the system's reason when the library's
// result (or the file's own error) carries one.
bool FailFile(VideoFileState& state, VideoFileError error, int result);

// Whether the sound is AMR-NB, which the container takes from our own encoder.
bool SoundIsAmrNb(const VideoFileState& state);
// Whether the sound is MP3.
bool SoundIsMp3(const VideoFileState& state);

} // namespace platform

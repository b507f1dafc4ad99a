// Helpers of the export tests: songs made at test time, synthetic captured frames, and what the
// ffmpeg command-line tools say about a written video.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace exporttest {

// A 16-bit PCM WAV: `silentSeconds` of silence, then a sine tone until `seconds`.
void WriteToneWav(const std::string& path, double seconds, int sampleRate, int channels, double frequency,
                  double silentSeconds = 0.0);
// Encodes a WAV into an MP3 at the given bit rate with the ffmpeg tool.
void MakeMp3(const std::string& wavPath, const std::string& mp3Path, int bitRate);

// Runs a shell command; returns its exit status and what it printed on both streams.
int Run(const std::string& command, std::string* output = nullptr);
std::string Quote(const std::string& path);

// A captured frame as the export page hands it over: blue-green-red bytes, rows top-down.
// The picture (top-down) has four quadrants: red top left, green top right, blue bottom left,
// white bottom right.
std::vector<uint8_t> QuadrantFrame(int width, int height);
extern const uint8_t kQuadrantRgb[4][3]; // top left, top right, bottom left, bottom right

// ffprobe's view of one stream ("codec_name" -> "mpeg4", ...), frames counted.
using StreamInfo = std::map<std::string, std::string>;
StreamInfo ProbeStream(const std::string& path, const std::string& type); // type "v" or "a"

// The packets of one stream as written: key-frame flag and size.
struct PacketInfo {
    bool key;
    int size;
};
std::vector<PacketInfo> ProbePackets(const std::string& path, const std::string& type);

// The whole file decoded by ffmpeg; returns what ffmpeg printed at error level ("" when clean).
std::string DecodeErrors(const std::string& path);

// The sound decoded to mono 16-bit samples at `rate`.
std::vector<int16_t> DecodeAudio(const std::string& path, int rate);
// Root mean square of samples [from, to) seconds.
double Rms(const std::vector<int16_t>& samples, int rate, double from, double to);
// Frequency estimated from zero crossings over [from, to) seconds.
double ToneFrequency(const std::vector<int16_t>& samples, int rate, double from, double to);

// One decoded picture as RGB24, top row first; also written as PNG beside the video for a look.
std::vector<uint8_t> DecodePicture(const std::string& path, int index, int width, int height);

} // namespace exporttest

/*
 * Builds the inputs the export tests need and reads back what the ffmpeg and ffprobe tools report
 * about the written files. WriteToneWav and QuadrantFrame produce test material byte by byte.
 * Every tool call goes through Run, a shell pipe, with paths wrapped by Quote. The decoders have
 * ffmpeg write a temporary raw file beside the input, read it back, then remove it.
 */
#include "app/export/exporttestsupport.h"

#include "testsupport/testsupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <sys/wait.h>

namespace exporttest {

// Each row is red, green, blue in the order top left, top right, bottom left, bottom right;
// QuadrantFrame writes them reversed.
const uint8_t kQuadrantRgb[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {235, 235, 235}};

namespace {

// Low byte first: 0x1234 with two bytes gives 0x34, then 0x12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

void WriteToneWav(const std::string& path, double seconds, int sampleRate, int channels, double frequency,
                  double silentSeconds)
{
    // Frames truncate toward zero; one second of stereo at 44100 Hz gives 44100 frames and 176400
    // data bytes.
    const auto frames = static_cast<uint32_t>(seconds * sampleRate);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data header (8), which is 36, plus the samples.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(channels), 2);
    PutLe(out, static_cast<uint32_t>(sampleRate), 4);
    // Byte rate is rate × channels × 2, followed by block align (channels × 2) and 16 bits per
    // sample.
    PutLe(out, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    PutLe(out, static_cast<uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    const auto silentFrames = static_cast<uint32_t>(silentSeconds * sampleRate);
    for (uint32_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // The phase runs from time zero, so the tone after the silence does not start at phase
        // zero.
        int16_t v =
            i < silentFrames ? 0 : static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * frequency * t));
        for (int c = 0; c < channels; ++c)
            PutLe(out, static_cast<uint16_t>(v), 2);
    }
    zmtest::WriteBytes(path, out.data(), out.size());
}

// Wraps the path in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so "it's" becomes 'it'\''s' and the shell sees one word.
std::string Quote(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

int Run(const std::string& command, std::string* output)
{
    // Standard error is merged so the caller sees the tool's messages; -1 comes back when the pipe
    // cannot open or the child does not exit normally.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void MakeMp3(const std::string& wavPath, const std::string& mp3Path, int bitRate)
{
    // The exit status is dropped; a failed encode shows up only as a missing or unreadable MP3.
    Run("ffmpeg -nostdin -v error -y -i " + Quote(wavPath) + " -c:a libmp3lame -b:a " +
        std::to_string(bitRate) + " " + Quote(mp3Path));
}

std::vector<uint8_t> QuadrantFrame(int width, int height)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) { // y: picture row, 0 at the top, stored first
        for (int x = 0; x < width; ++x) {
            // Top half gives 0 and bottom half 2, plus 1 for the right half. At 16 × 12, pixel
            // (12, 9) is 2 + 1 = 3, white; with an odd width of 5, columns 0–1 are left.
            int quadrant = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = kQuadrantRgb[quadrant][2]; // blue
            p[1] = kQuadrantRgb[quadrant][1]; // green
            p[2] = kQuadrantRgb[quadrant][0]; // red
        }
    }
    return frame;
}

StreamInfo ProbeStream(const std::string& path, const std::string& type)
{
    std::string text;
    // -count_frames makes nb_read_frames a count of frames actually decoded.
    Run("ffprobe -v error -count_frames -select_streams " + type +
            " -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate,channels,"
            "duration,bit_rate -of default=noprint_wrappers=1 " +
            Quote(path),
        &text);
    StreamInfo info;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        // The first value of each key wins, so when several streams match, the first stream's
        // entries are kept.
        if (eq != std::string::npos && !info.count(line.substr(0, eq)))
            info[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return info;
}

std::vector<PacketInfo> ProbePackets(const std::string& path, const std::string& type)
{
    std::string text;
    Run("ffprobe -v error -select_streams " + type + " -show_entries packet=flags,size -of csv=p=0 " +
            Quote(path),
        &text);
    std::vector<PacketInfo> packets;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        // csv lists the entries in ffprobe's own order: size, then flags.
        packets.push_back({line.find('K', comma) != std::string::npos, std::atoi(line.c_str())});
    }
    return packets;
}

std::string DecodeErrors(const std::string& path)
{
    std::string text;
    int status = Run("ffmpeg -nostdin -v error -i " + Quote(path) + " -f null -", &text);
    // A nonzero exit that printed nothing still yields nonempty text, so the caller does not read
    // it as a clean decode.
    if (status != 0 && text.empty())
        text = "ffmpeg exited with " + std::to_string(status);
    return text;
}

std::vector<int16_t> DecodeAudio(const std::string& path, int rate)
{
    const std::string raw = path + ".pcm";
    // The sound is downmixed to mono, resampled and written as raw little-endian 16-bit; bytes are
    // reassembled low byte first.
    Run("ffmpeg -nostdin -v error -y -i " + Quote(path) + " -vn -ac 1 -ar " + std::to_string(rate) +
        " -f s16le " + Quote(raw));
    auto bytes = zmtest::ReadBytes(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    std::remove(raw.c_str());
    return samples;
}

double Rms(const std::vector<int16_t>& samples, int rate, double from, double to)
{
    auto begin = static_cast<size_t>(from * rate);
    // Seconds truncate to sample indices and the end is clamped to the decoded length; an empty
    // range gives 0.
    auto end = std::min(samples.size(), static_cast<size_t>(to * rate));
    if (begin >= end)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

double ToneFrequency(const std::vector<int16_t>& samples, int rate, double from, double to)
{
    auto begin = static_cast<size_t>(from * rate);
    auto end = std::min(samples.size(), static_cast<size_t>(to * rate));
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    // Each cycle crosses zero twice, so 441 crossings over 0.5 s give 441 / 2 / 0.5 = 441 Hz; zero
    // counts as positive.
    return end > begin ? crossings / 2.0 / (static_cast<double>(end - begin) / rate) : 0.0;
}

std::vector<uint8_t> DecodePicture(const std::string& path, int index, int width, int height)
{
    const std::string raw = path + ".rgb";
    // Picks frame number index; the comma is escaped with a backslash for the filter parser, and
    // Quote keeps it from the shell.
    const std::string select =
        " -vf " + Quote("select=eq(n\\," + std::to_string(index) + ")") + " -frames:v 1 ";
    Run("ffmpeg -nostdin -v error -y -i " + Quote(path) + select + "-f rawvideo -pix_fmt rgb24 " +
        Quote(raw));
    // A second decode writes the same frame as a PNG beside the video.
    Run("ffmpeg -nostdin -v error -y -i " + Quote(path) + select + Quote(path + ".png"));
    auto bytes = zmtest::ReadBytes(raw);
    std::remove(raw.c_str());
    // A result of any other size (a failed decode, a different picture size) becomes empty.
    if (bytes.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        bytes.clear();
    return bytes;
}

} // namespace exporttest

// Export speed: 60 s of 320 x 240 synthetic frames with a 60 s song, to AVI (MPEG-4 + MP3) and to
// 3GP (H.263 + AMR-NB), and the same frames and song through the ffmpeg tool at the same
// settings and picture types (key pictures and predicted ones, no B-pictures). The two sides run
// in turns (module, tool, module, tool, ...) for several rounds; each round prints both wall
// times, then the medians, the real-time factor and the per-pair ratio to ffmpeg are printed.
// Each side's time covers its pictures and its sound: the tool has no AMR-NB encoder, so its 3GP
// run also writes the song as 8 kHz mono samples, which the same AMR-NB encoder the module uses
// then encodes into an AMR file, within the tool's timed run.
//
//   bench_export [folder [rounds]]   keeps the videos in folder (default: a temporary folder,
//                                    removed); 3 rounds by default
//
// Goals: at least 20 times faster than real time, and within 1.3 times of ffmpeg's time.
#include "app/export/videoexport.h"
#include "bench/benchhost.h"
#include "bench/benchstats.h"
#include "platform/encode/amrnbencoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Median;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 24;
constexpr int kSeconds = 60;
constexpr int kDistinctFrames = 96;
constexpr int kDefaultRounds = 3;
constexpr double kRealTimeGoal = 20.0;
constexpr double kRatioGoal = 1.3;

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void PutLe(std::FILE* f, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

// A 60 s stereo song of a few moving tones, written as WAV.
bool WriteSongWav(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const int rate = 44100;
    const uint32_t frames = rate * kSeconds;
    const uint32_t dataBytes = frames * 4;
    std::fwrite("RIFF", 1, 4, f);
    PutLe(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);
    PutLe(f, 2, 2);
    PutLe(f, rate, 4);
    PutLe(f, rate * 4, 4);
    PutLe(f, 4, 2);
    PutLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    PutLe(f, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        double beat = 0.5 + 0.5 * std::sin(2.0 * M_PI * 2.0 * t);
        double left = 0.3 * std::sin(2.0 * M_PI * 220.0 * t) + 0.2 * beat * std::sin(2.0 * M_PI * 660.0 * t);
        double right = 0.3 * std::sin(2.0 * M_PI * 330.0 * t) + 0.2 * beat * std::sin(2.0 * M_PI * 495.0 * t);
        PutLe(f, static_cast<uint16_t>(static_cast<int16_t>(left * 30000)), 2);
        PutLe(f, static_cast<uint16_t>(static_cast<int16_t>(right * 30000)), 2);
    }
    return std::fclose(f) == 0;
}

// Captured frames as the export page hands them over: blue-green-red bytes, rows top-down;
// a gradient with moving blocks, so the encoders have motion to code.
std::vector<std::vector<uint8_t>> MakeFrames()
{
    std::vector<std::vector<uint8_t>> frames(kDistinctFrames);
    for (int n = 0; n < kDistinctFrames; ++n) {
        auto& frame = frames[static_cast<size_t>(n)];
        frame.resize(static_cast<size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &frame[(static_cast<size_t>(y) * kWidth + x) * 3];
                bool block = ((x + 4 * n) / 40 + (y + 2 * n) / 30) % 2 == 0;
                p[0] = static_cast<uint8_t>(block ? 200 : (x * 255) / kWidth);
                p[1] = static_cast<uint8_t>((y * 255) / kHeight);
                p[2] = static_cast<uint8_t>(block ? 40 : ((x + y + 3 * n) & 0xFF));
            }
    }
    return frames;
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

struct Preset {
    const char* extension;
    int width, height, bitRate;
    const char* ffmpegVideo; // the same settings for the ffmpeg tool
    const char* ffmpegAudio;
    const char* ffmpegSound; // a second output of the same run: the sound as 8 kHz mono samples
};

double RunModule(const Preset& p, const std::string& song, const std::string& output,
                 const std::vector<std::vector<uint8_t>>& frames)
{
    double start = Now();
    ExportSettings settings;
    settings.songPath = song;
    settings.outputPath = output;
    settings.source = {kWidth, kHeight};
    settings.video = {p.width, p.height};
    settings.bitRate = p.bitRate;
    settings.framesPerSecond = kFps;
    settings.durationSeconds = kSeconds;
    VideoExport video;
    if (!video.Open(settings))
        return -1.0;
    for (int i = 0; i < kFps * kSeconds; ++i)
        if (!video.WriteFrame(frames[static_cast<size_t>(i % kDistinctFrames)].data()))
            return -1.0;
    if (!video.Close())
        return -1.0;
    return Now() - start;
}

// The AMR-NB encoding of the tool's 8 kHz mono samples into an AMR file (storage form); its
// seconds, or -1 when it fails.
double EncodeAmrNb(const std::string& samplesPath, const std::string& amrPath)
{
    using platform::AmrNbEncoder;
    const double start = Now();
    std::ifstream in(samplesPath, std::ios::binary);
    std::ofstream out(amrPath, std::ios::binary);
    AmrNbEncoder encoder;
    if (!in || !out || !encoder.Open())
        return -1.0;
    out << "#!AMR\n";
    std::vector<int16_t> samples(AmrNbEncoder::kFrameSamples);
    uint8_t frame[AmrNbEncoder::kMaxFrameBytes];
    const auto frameBytes = static_cast<std::streamsize>(samples.size() * sizeof(int16_t));
    while (in.read(reinterpret_cast<char*>(samples.data()), frameBytes) || in.gcount() > 0) {
        // The last frame is filled with silence.
        std::fill(samples.begin() + in.gcount() / 2, samples.end(), int16_t{0});
        const int bytes = encoder.Encode(samples.data(), frame);
        if (bytes < 0)
            return -1.0;
        out.write(reinterpret_cast<const char*>(frame), bytes);
        if (in.gcount() < frameBytes)
            break;
    }
    out.close();
    return out ? Now() - start : -1.0;
}

// The tool's run: its wall time (with the AMR-NB encoding of its sound, whose seconds go to
// amrSeconds), or -1 when it fails.
double RunTool(const Preset& p, const std::string& song, const std::string& output,
               const std::vector<std::vector<uint8_t>>& frames, double& amrSeconds)
{
    const std::string samples = output + ".s16", amr = output + ".amr";
    std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgr24 -s 320x240 -r 24 -i - -i " +
                          Quote(song) + " -map 0:v -map 1:a? -t " + std::to_string(kSeconds) + " " +
                          p.ffmpegVideo + " " + p.ffmpegAudio + " " + Quote(output);
    if (*p.ffmpegSound)
        command += std::string(" ") + p.ffmpegSound + " " + Quote(samples);
    amrSeconds = 0.0;
    double start = Now();
    std::FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return -1.0;
    for (int i = 0; i < kFps * kSeconds; ++i) {
        const auto& frame = frames[static_cast<size_t>(i % kDistinctFrames)];
        if (std::fwrite(frame.data(), 1, frame.size(), pipe) != frame.size())
            break;
    }
    if (pclose(pipe) != 0)
        return -1.0;
    if (*p.ffmpegSound && (amrSeconds = EncodeAmrNb(samples, amr)) < 0)
        return -1.0;
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    const bool keep = argc > 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
    const fs::path folder = keep ? fs::path(argv[1]) : fs::temp_directory_path() / "zm-bench-export";
    fs::create_directories(folder);

    const std::string wav = (folder / "song.wav").string();
    const std::string mp3 = (folder / "song.mp3").string();
    if (!WriteSongWav(wav) || std::system(("ffmpeg -nostdin -v error -y -i " + Quote(wav) +
                                           " -c:a libmp3lame -b:a 128k " + Quote(mp3))
                                              .c_str()) != 0) {
        std::fprintf(stderr, "bench_export: could not make the song (is the ffmpeg tool installed?)\n");
        return 1;
    }
    const auto frames = MakeFrames();

    // The module's codec settings, spelled for the tool: key picture every 10, no B-pictures,
    // MPEG-4 with its AVI coding set, single-threaded encoders. The tool has no AMR-NB encoder:
    // its 3GP run writes the H.263 video and the song as 8 kHz mono samples, which the run then
    // encodes with the module's AMR-NB encoder.
    const Preset presets[] = {
        {"avi", 320, 240, 448000,
         "-c:v mpeg4 -b:v 448000 -g 10 -bf 0 -flags +mv4+pass1 -data_partitioning 1 -threads 1",
         "-c:a libmp3lame -b:a 128k -ar 44100 -ac 2", ""},
        {"3gp", 128, 96, 64000, "-vf scale=128:96:flags=neighbor -c:v h263 -b:v 64000 -g 10 -bf 0 -threads 1",
         "-an", "-map 1:a -t 60 -ar 8000 -ac 1 -f s16le"},
    };

    int failures = 0;
    std::printf("export of %d s at %dx%d, %d frames per second; %d rounds of module, ffmpeg; %s\n", kSeconds,
                kWidth, kHeight, kFps, rounds, bench::Conditions().c_str());
    for (const auto& p : presets) {
        const std::string ours = (folder / (std::string("module.") + p.extension)).string();
        const std::string theirs = (folder / (std::string("ffmpeg.") + p.extension)).string();
        std::vector<double> modules, tools, amrs, ratios;
        for (int round = 1; round <= rounds; ++round) {
            const double module = RunModule(p, mp3, ours, frames);
            double amr = 0.0;
            const double tool = RunTool(p, mp3, theirs, frames, amr);
            if (module < 0 || tool < 0) {
                std::printf("%s round %d: failed (module %.3f s, ffmpeg %.3f s)\n", p.extension, round,
                            module, tool);
                ++failures;
                break;
            }
            std::printf("%s round %d: module %.3f s, ffmpeg %.3f s", p.extension, round, module, tool);
            if (amr > 0)
                std::printf(" (of which AMR-NB encoding %.3f s)", amr);
            std::printf(", ratio %.2f\n", module / tool);
            modules.push_back(module);
            tools.push_back(tool);
            amrs.push_back(amr);
            ratios.push_back(module / tool);
        }
        if (modules.empty())
            continue;
        const double module = Median(modules), realtime = kSeconds / module, ratio = Median(ratios);
        std::printf("%s %dx%d, medians: module %.3f s, %.1fx real time (goal >= %.0f: %s); ffmpeg %.3f s",
                    p.extension, p.width, p.height, module, realtime, kRealTimeGoal,
                    realtime >= kRealTimeGoal ? "met" : "NOT MET", Median(tools));
        if (Median(amrs) > 0)
            std::printf(" (of which AMR-NB encoding %.3f s)", Median(amrs));
        std::printf("; module / ffmpeg per pair %.2f (%.2f to %.2f; goal <= %.1f: %s)\n", ratio,
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), kRatioGoal,
                    ratio <= kRatioGoal ? "met" : "NOT MET");
    }
    if (!keep)
        fs::remove_all(folder);
    return failures ? 1 : 0;
}

// Song playback figures:
//  - the time to open (decode) a 4-minute 44.1 kHz stereo MP3, on one core (aim: under 1 s);
//  - while playing through the audio device, the gap between the position the service reports
//    and the samples the device has actually taken (aim: under 30 ms), with the gap to the
//    wall clock for comparison.
// The MP3 is made with the ffmpeg tool. Without a real audio device, SDL's dummy driver plays.
#include "platform/media/mediacontrol.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    // Turns any steady_clock duration into fractional milliseconds.
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs ffmpeg through the shell to make a 440 Hz sine of the given length, two channels, at 192k.
// The path sits in single quotes. Success means only that the command exited with status 0.
bool MakeMp3(const std::string& path, int seconds)
{
    std::string cmd =
        "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" +
        std::to_string(seconds) + " -ac 2 -c:a libmp3lame -b:a 192k '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

// Sends a status command and reads the reply's leading integer. It returns -1 when the command
// fails; a reply with no leading digits gives 0 from atoll.
long long Status(platform::MediaControl& media, const char* command)
{
    char reply[64];
    if (media.SendString(command, reply, sizeof reply) != platform::kMediaOk)
        return -1;
    return std::atoll(reply);
}

} // namespace

int main()
{
    // The final 0 keeps any SDL_AUDIODRIVER already set, so the dummy driver is only the default.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zm-bench-music-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string mp3 = (dir / "song.mp3").string();
    if (!MakeMp3(mp3, 240)) {
        std::fprintf(stderr, "bench_music: could not make the MP3 (is the ffmpeg tool installed?)\n");
        return 1;
    }

    // Decoding runs on the calling thread; keep it on one core.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    // Pid 0 means the calling thread. The return value is not checked, so the run goes on even if
    // pinning fails.
    sched_setaffinity(0, sizeof one, &one);

    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        // Each timing run builds a fresh MediaControl on a ManualClockOutput at 44100 Hz, so no
        // audio device is involved. Only the open command falls inside the timed span, and the
        // best of three is kept.
        platform::MediaControl media(std::make_unique<platform::ManualClockOutput>(44100));
        auto t0 = Clock::now();
        if (media.SendString(("open \"" + mp3 + "\" alias mymusic0 wait").c_str(), nullptr, 0) != 0) {
            std::fprintf(stderr, "bench_music: open failed\n");
            return 1;
        }
        best = std::min(best, Ms(Clock::now() - t0));
        if (run == 0)
            std::printf("song length: %lld ms\n", Status(media, "status mymusic0 length"));
    }
    std::printf("open (decode) 4-minute MP3: %.1f ms (best of 3, one core; aim < 1000 ms)\n", best);

    cpu_set_t all;
    CPU_ZERO(&all);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        CPU_SET(i, &all);
    // Lifts the one-core limit before the playback measurement.
    sched_setaffinity(0, sizeof all, &all);

    // Unlike the timing runs, this default-built control is expected to open an SdlAudioOutput.
    // The cast checks that, and the program returns 1 otherwise.
    platform::MediaControl media;
    media.SendString(("open \"" + mp3 + "\" alias mymusic0 wait").c_str(), nullptr, 0);
    auto* device = dynamic_cast<platform::SdlAudioOutput*>(media.Output());
    if (!device) {
        std::fprintf(stderr, "bench_music: no audio device opened\n");
        return 1;
    }
    const int rate = device->Rate();
    // The buffer length in ms is frames over rate, so 1,024 frames at 44,100 Hz is about 23.2 ms.
    std::printf("device: %d Hz, %d frames per buffer (%.1f ms)\n", rate, device->BufferFrames(),
                1000.0 * device->BufferFrames() / rate);
    auto start = Clock::now();
    media.SendString("play mymusic0", nullptr, 0);
    double maxConsumed = 0, sumConsumed = 0, maxWall = 0, sumWall = 0;
    int samples = 0;
    long long last = -1;
    bool backwards = false;
    // Takes a reading about every 7 ms for 4 s. That gives somewhat fewer than 570 readings, since
    // each pass also spends time on the queries.
    while (Clock::now() - start < std::chrono::seconds(4)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        long long pos = Status(media, "status mymusic0 position");
        // Frames handed to the device become ms at its rate, so 44,100 frames at 44,100 Hz is
        // 1,000 ms.
        double consumed = 1000.0 * static_cast<double>(media.HandedOutFrames("mymusic0")) / rate;
        double wall = Ms(Clock::now() - start);
        // Once set, the flag stays set. Since last starts at -1, the first reading can only set it
        // if Status failed and also returned -1.
        backwards |= pos < last;
        last = pos;
        double ec = std::fabs(static_cast<double>(pos) - consumed);
        double ew = std::fabs(static_cast<double>(pos) - wall);
        maxConsumed = std::max(maxConsumed, ec);
        sumConsumed += ec;
        maxWall = std::max(maxWall, ew);
        sumWall += ew;
        ++samples;
    }
    std::printf("position vs samples taken by the device: mean %.1f ms, max %.1f ms over %d readings "
                "(aim < 30 ms)\n",
                sumConsumed / samples, maxConsumed, samples);
    std::printf("position vs wall clock since play:       mean %.1f ms, max %.1f ms\n", sumWall / samples,
                maxWall);
    std::printf("position went backwards: %s\n", backwards ? "YES" : "no");
    media.SendString("close mymusic0 wait", nullptr, 0);
    fs::remove_all(dir);
    return 0;
}

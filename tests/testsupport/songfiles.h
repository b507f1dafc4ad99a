// Songs made at test time: a PCM WAV written byte by byte, and an MP3 made from one by the
// ffmpeg command-line tool.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zmtest {

// A 16-bit PCM WAV of a 440 Hz tone (silence when frames is 0).
inline void WriteToneWav(const std::string& path, int rate, int channels, int64_t frames)
{
    auto u32 = [](std::ofstream& o, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::ofstream& o, uint16_t v) {
        o.put(static_cast<char>(v & 0xFF));
        o.put(static_cast<char>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    u32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, static_cast<uint16_t>(channels));
    u32(o, static_cast<uint32_t>(rate));
    u32(o, static_cast<uint32_t>(rate * channels * 2));
    u16(o, static_cast<uint16_t>(channels * 2));
    u16(o, 16);
    o.write("data", 4);
    u32(o, dataBytes);
    std::vector<int16_t> block;
    block.reserve(static_cast<size_t>(rate * channels));
    for (int64_t f = 0; f < frames;) {
        block.clear();
        for (int i = 0; i < rate && f < frames; ++i, ++f) {
            auto v =
                static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / rate));
            for (int c = 0; c < channels; ++c)
                block.push_back(v);
        }
        o.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
    }
}

// Makes an MP3 of a tone (stereo unless told) with the ffmpeg tool; false when the tool is
// missing or fails.
inline bool MakeToneMp3(const std::string& path, double seconds, int rate = 44100, int channels = 2)
{
    std::string cmd =
        "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
        ":duration=" + std::to_string(seconds) + " -ac " + std::to_string(channels) +
        " -c:a libmp3lame -b:a 128k '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

} // namespace zmtest

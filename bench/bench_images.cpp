// Decoding speed of our image readers against stb_image (Debian's libstb-dev) on the same
// bytes, and of the DDS reader against a plain copy of the file. Aim: BMP and TGA at least as
// fast as stb_image, DDS within two times a memcpy. Then the file path at 1024 and 4096 pixels
// square: our readers' Load by file name against stbi_load of the same file, taken in turns
// (best wall time), and the peak memory of one decode, each in a child process of its own
// (resident high-water mark over the child's resident size before the decode). Our readers
// make 32-bit pixels, so stb_image is asked for 4 channels on every path. Aim: at most 0.8
// times stb_image's time and 1.1 times its peak memory.
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmtgareader.h"
#include "engine/load/ozmtgawriter.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr int kRounds = 50;

// Picture-like content: flat areas (runs for the run-length coders) and soft gradients.
std::unique_ptr<ozmImage> Picture(int side = kSide)
{
    auto img = std::make_unique<ozmImage>();
    img->Create(side, side, 32, 1.0f, false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int cell = (x / 32) * 7 + (y / 32) * 13;
            uint32_t v;
            if (cell % 3 == 0)
                v = 0xFF000000u | static_cast<uint32_t>(cell * 37 % 256) << 16 |
                    static_cast<uint32_t>(cell * 11 % 256) << 8 | 0x40u;
            else
                v = static_cast<uint32_t>(128 + (x ^ y) % 128) << 24 | static_cast<uint32_t>(x & 255) << 16 |
                    static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>((x + y) & 255);
            std::memcpy(img->pixels + static_cast<size_t>(y) * img->pitch[0] + static_cast<size_t>(x) * 4, &v,
                        4);
        }
    return img;
}

template <typename Fn> double MegabytesPerSecond(size_t bytes, Fn fn)
{
    fn(); // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        fn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(bytes) * kRounds / seconds / 1e6;
}

volatile uint32_t gSink;

void Compare(const char* name, const std::vector<uint8_t>& file, ozmImage* (*ours)(const uint8_t*, size_t))
{
    const double our = MegabytesPerSecond(file.size(), [&] {
        std::unique_ptr<ozmImage> img(ours(file.data(), file.size()));
        gSink = img ? img->pixels[0] : 0;
    });
    const double stb = MegabytesPerSecond(file.size(), [&] {
        int w, h, n;
        stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
        gSink = p ? p[0] : 0;
        stbi_image_free(p);
    });
    std::printf("%-22s %8zu bytes  ours %8.1f MB/s  stb_image %8.1f MB/s  ratio %.2f%s\n", name, file.size(),
                our, stb, our / stb, our >= stb ? "" : "  (below target)");
}

// Resident kilobytes of this process: the current size, or the high-water mark.
long ResidentKb(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// The growth of the resident high-water mark over one call of fn, in a child process.
long PeakKb(const std::function<void()>& fn)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // Large blocks from fresh mappings, as in a new process (the parent's heap holds freed
        // blocks the decode would reuse unseen).
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f); // resets the high-water mark to the current size
            std::fclose(f);
        }
        // The high-water mark moves in steps of the kernel's batched counters (megabytes on
        // many processors), so small decodes also count their fresh pages by minor faults;
        // the larger of the two is taken.
        const long before = ResidentKb("VmRSS:");
        rusage start{}, end{};
        getrusage(RUSAGE_SELF, &start);
        fn();
        getrusage(RUSAGE_SELF, &end);
        const long faultedKb = (end.ru_minflt - start.ru_minflt) * sysconf(_SC_PAGESIZE) / 1024;
        const long grown = std::max(ResidentKb("VmHWM:") - before, faultedKb);
        (void)!write(pipeEnds[1], &grown, sizeof grown);
        _exit(0);
    }
    long grown = -1;
    close(pipeEnds[1]);
    if (read(pipeEnds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return grown;
}

void CompareFile(const char* name, const std::string& path, size_t bytes, ozmImage* (*ours)(const char*),
                 int rounds)
{
    auto our = [&] {
        std::unique_ptr<ozmImage> img(ours(path.c_str()));
        gSink = img ? img->pixels[0] : 0;
    };
    auto stb = [&] {
        int w, h, n;
        stbi_uc* p = stbi_load(path.c_str(), &w, &h, &n, 4);
        gSink = p ? p[0] : 0;
        stbi_image_free(p);
    };
    {
        std::unique_ptr<ozmImage> img(ours(path.c_str()));
        int w = 0, h = 0, n = 0;
        stbi_uc* p = stbi_load(path.c_str(), &w, &h, &n, 4);
        const bool same = img && p && img->width[0] == w && img->height[0] == h;
        stbi_image_free(p);
        if (!same) {
            std::printf("%-24s decode failed\n", name);
            return;
        }
    }
    double best[2] = {1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        our();
        const auto t1 = std::chrono::steady_clock::now();
        stb();
        const auto t2 = std::chrono::steady_clock::now();
        best[0] = std::min(best[0], std::chrono::duration<double>(t1 - t0).count());
        best[1] = std::min(best[1], std::chrono::duration<double>(t2 - t1).count());
    }
    const long ourPeak = PeakKb(our), stbPeak = PeakKb(stb);
    std::printf("%-24s %9zu bytes  ours %7.2f ms  stb_image %7.2f ms  time ratio %.2f%s  peak ours %6ld kB  "
                "stb %6ld kB  "
                "memory ratio %.2f%s\n",
                name, bytes, best[0] * 1e3, best[1] * 1e3, best[0] / best[1],
                best[0] <= 0.8 * best[1] ? "" : " (above 0.8)", ourPeak, stbPeak,
                static_cast<double>(ourPeak) / static_cast<double>(stbPeak),
                ourPeak <= 1.1 * static_cast<double>(stbPeak) ? "" : " (above 1.1)");
}

ozmImage* LoadTga(const char* path)
{
    return ozmTgaReader().Load(path);
}
ozmImage* LoadBmp(const char* path)
{
    return ozmBmpReader().Load(path);
}

void CompareFiles(int side)
{
    auto picture = Picture(side);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* ext;
        ozmImage* (*load)(const char*);
    } files[] = {
        {"TGA 32-bit plain", {}, "tga", &LoadTga},
        {"TGA 32-bit RLE", {}, "tga", &LoadTga},
        {"BMP 24-bit", {}, "bmp", &LoadBmp},
    };
    std::vector<uint8_t> bytes[3];
    ozmWriteTga(*picture, {32, false, false}, bytes[0]);
    ozmWriteTga(*picture, {32, true, false}, bytes[1]);
    ozmWriteBmp(*picture, {24, false, false}, bytes[2]);
    picture.reset();
    std::printf("file path, %d x %d, best of %d in turns (wall time); our image holds 4 bytes a pixel and "
                "stb_image is asked for 4 channels, so both make the same 4-byte pixels:\n",
                side, side, side > 2048 ? 5 : 20);
    for (int i = 0; i < 3; ++i) {
        const std::string path =
            (std::filesystem::temp_directory_path() /
             ("bench_images_" + std::to_string(getpid()) + "_" + std::to_string(i) + "." + files[i].ext))
                .string();
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes[i].data()),
                      static_cast<std::streamsize>(bytes[i].size()));
        }
        const std::string label = std::string(files[i].name) + " " + std::to_string(side);
        CompareFile(label.c_str(), path, bytes[i].size(), files[i].load, side > 2048 ? 5 : 20);
        std::filesystem::remove(path);
    }
}

} // namespace

int main()
{
    auto picture = Picture();
    std::vector<uint8_t> tga, tgaRle, bmp, dds;
    ozmWriteTga(*picture, {32, false, false}, tga);
    ozmWriteTga(*picture, {32, true, false}, tgaRle);
    ozmWriteBmp(*picture, {24, false, false}, bmp);
    ozmWriteDds(*picture, {ozmDdsCoding::DXT5, true}, dds);

    std::printf("%d x %d pictures, %d decodes each\n", kSide, kSide, kRounds);
    Compare("TGA 32-bit plain", tga, &ozmTgaReader::Decode);
    Compare("TGA 32-bit RLE", tgaRle, &ozmTgaReader::Decode);
    Compare("BMP 24-bit", bmp, &ozmBmpReader::Decode);

    std::vector<uint8_t> copy(dds.size());
    const double reader = MegabytesPerSecond(dds.size(), [&] {
        std::unique_ptr<ozmImage> img(ozmDdsReader::Decode(dds.data(), dds.size()));
        gSink = img ? img->pixels[0] : 0;
    });
    const double memcpyRate = MegabytesPerSecond(dds.size(), [&] {
        std::memcpy(copy.data(), dds.data(), dds.size());
        gSink = copy[dds.size() / 2];
    });
    std::printf("%-22s %8zu bytes  ours %8.1f MB/s  memcpy    %8.1f MB/s  ratio %.2f%s\n",
                "DDS DXT5 with mips", dds.size(), reader, memcpyRate, reader / memcpyRate,
                reader * 2 >= memcpyRate ? "" : "  (below target)");
    CompareFiles(1024);
    CompareFiles(4096);
    return 0;
}

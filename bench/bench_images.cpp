// Decoding speed of our image readers against stb_image (Debian's libstb-dev) on the same
// bytes, and of the DDS reader against a plain copy of the file. Aim: BMP and TGA at least as
// fast as stb_image, DDS within two times a memcpy. Then the file path at 1024 and 4096 pixels
// square: our readers' Load by file name against stbi_load of the same file, once with the C
// library's heap and once with our readers' allocator for stb_image's blocks too (blocks of
// 8 MB or more in large pages of their own, platform/system/largeblock), and the peak memory of
// one decode, each in a child process of its own (resident high-water mark over the child's
// resident size before the decode). Our readers make 32-bit pixels, so stb_image is asked for 4
// channels on every path. Aim: at most 0.8 times stb_image's time and 1.1 times its peak
// memory. Every comparison takes its sides in turns, one decode each a round, and prints the
// medians and the median of the per-round ratios. The 32-bit TGA cases come twice: a picture with
// translucent pixels in its first row, and an opaque one (every alpha 255), whose reader must
// look at every pixel's alpha to learn that the picture has no transparency.
#include "bench/benchhost.h"
#include "bench/benchstats.h"
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmtgareader.h"
#include "engine/load/ozmtgawriter.h"
#include "platform/system/largeblock.h"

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
#include <unordered_map>
#include <vector>

// stb_image's blocks: from the C library's heap, or, while gLarge is set, from the allocator
// our readers use (each block's size kept for its release).
namespace stbblocks {

bool gLarge = false;
std::unordered_map<void*, size_t> gSizes; // blocks of the large-block allocator

void* Allocate(size_t size)
{
    if (!gLarge)
        return std::malloc(size);
    void* block = platform::AllocateZeroedBlock(size);
    if (block)
        gSizes[block] = size;
    return block;
}

void Free(void* block)
{
    const auto it = block ? gSizes.find(block) : gSizes.end();
    if (it == gSizes.end()) {
        std::free(block);
        return;
    }
    platform::FreeZeroedBlock(block, it->second);
    gSizes.erase(it);
}

void* Reallocate(void* block, size_t size)
{
    const auto it = block ? gSizes.find(block) : gSizes.end();
    if (it == gSizes.end() && (block || !gLarge))
        return std::realloc(block, size);
    void* moved = Allocate(size);
    if (moved && block) {
        std::memcpy(moved, block, std::min(size, it->second));
        Free(block);
    }
    return moved;
}

} // namespace stbblocks

#define STBI_MALLOC(size) stbblocks::Allocate(size)
#define STBI_REALLOC(block, size) stbblocks::Reallocate(block, size)
#define STBI_FREE(block) stbblocks::Free(block)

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

namespace {

constexpr int kSide = 1024;
constexpr int kRounds = 50;

// Picture-like content: flat areas (runs for the run-length coders) and soft gradients; the
// translucent one has alpha below 255 in most of its cells, the opaque one has none.
std::unique_ptr<ozmImage> Picture(int side = kSide, bool opaque = false)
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
            if (opaque)
                v |= 0xFF000000u;
            std::memcpy(img->pixels + static_cast<size_t>(y) * img->pitch[0] + static_cast<size_t>(x) * 4, &v,
                        4);
        }
    return img;
}

using Side = std::function<void()>;

// Seconds of each side in each round: the sides one after another, round after round, after
// one untimed round.
std::vector<std::vector<double>> InTurns(const std::vector<Side>& sides, int rounds)
{
    for (const Side& side : sides)
        side();
    std::vector<std::vector<double>> seconds(sides.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < sides.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            sides[i]();
            seconds[i].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    return seconds;
}

// The median over the rounds of a's time over b's.
double PairedRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        ratios[i] = a[i] / b[i];
    return bench::Median(ratios);
}

volatile uint32_t gSink;

// Our decode from memory against stb_image's (or a copy's): speeds from the median times, and
// the median ratio of the peer's time over ours (above 1: ours is faster).
void CompareSpeed(const char* name, const char* peerName, size_t bytes, const Side& ours, const Side& peer,
                  double least)
{
    const auto seconds = InTurns({ours, peer}, kRounds);
    const double ratio = PairedRatio(seconds[1], seconds[0]);
    std::printf("%-22s %8zu bytes  ours %8.1f MB/s  %-9s %8.1f MB/s  ratio %.2f (goal >= %.1f)%s\n", name,
                bytes, static_cast<double>(bytes) / bench::Median(seconds[0]) / 1e6, peerName,
                static_cast<double>(bytes) / bench::Median(seconds[1]) / 1e6, ratio, least,
                ratio >= least ? "" : "  (below target)");
}

void CompareDecode(const char* name, const std::vector<uint8_t>& file,
                   ozmImage* (*ours)(const uint8_t*, size_t))
{
    CompareSpeed(
        name, "stb_image", file.size(),
        [&] {
            std::unique_ptr<ozmImage> img(ours(file.data(), file.size()));
            gSink = img ? img->pixels[0] : 0;
        },
        [&] {
            int w, h, n;
            stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
            gSink = p ? p[0] : 0;
            stbi_image_free(p);
        },
        1.0);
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

Side StbLoad(const std::string& path, bool largeBlocks)
{
    return [&path, largeBlocks] {
        stbblocks::gLarge = largeBlocks;
        int w, h, n;
        stbi_uc* p = stbi_load(path.c_str(), &w, &h, &n, 4);
        gSink = p ? p[0] : 0;
        stbi_image_free(p);
        stbblocks::gLarge = false;
    };
}

void CompareFile(const char* name, const std::string& path, size_t bytes, ozmImage* (*ours)(const char*),
                 int rounds)
{
    const Side our = [&] {
        std::unique_ptr<ozmImage> img(ours(path.c_str()));
        gSink = img ? img->pixels[0] : 0;
    };
    const Side stb = StbLoad(path, false), stbLarge = StbLoad(path, true);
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
    const auto seconds = InTurns({our, stb, stbLarge}, rounds);
    const double ratio = PairedRatio(seconds[0], seconds[1]);
    const double largeRatio = PairedRatio(seconds[0], seconds[2]);
    const long ourPeak = PeakKb(our), stbPeak = PeakKb(stb), stbLargePeak = PeakKb(stbLarge);
    auto memoryRatio = [&](long peer) { return static_cast<double>(ourPeak) / static_cast<double>(peer); };
    std::printf("%-24s %9zu bytes  median ours %7.2f ms  stb_image %7.2f ms  with our allocator %7.2f ms\n",
                name, bytes, bench::Median(seconds[0]) * 1e3, bench::Median(seconds[1]) * 1e3,
                bench::Median(seconds[2]) * 1e3);
    std::printf(
        "%-24s time ratio %.2f%s, with our allocator %.2f%s (goal <= 0.8)  peak ours %6ld kB  stb %6ld kB "
        "/ %6ld kB  memory ratio %.2f%s / %.2f%s (goal <= 1.1)\n",
        "", ratio, ratio <= 0.8 ? "" : " (above)", largeRatio, largeRatio <= 0.8 ? "" : " (above)", ourPeak,
        stbPeak, stbLargePeak, memoryRatio(stbPeak), memoryRatio(stbPeak) <= 1.1 ? "" : " (above)",
        memoryRatio(stbLargePeak), memoryRatio(stbLargePeak) <= 1.1 ? "" : " (above)");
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
        const char* ext;
        ozmImage* (*load)(const char*);
    } files[] = {
        {"TGA 32-bit plain", "tga", &LoadTga},
        {"TGA 32-bit RLE", "tga", &LoadTga},
        {"BMP 24-bit", "bmp", &LoadBmp},
        {"TGA 32-bit opaque", "tga", &LoadTga},
    };
    constexpr int kFiles = static_cast<int>(sizeof files / sizeof files[0]);
    std::vector<uint8_t> bytes[kFiles];
    ozmWriteTga(*picture, {32, false, false}, bytes[0]);
    ozmWriteTga(*picture, {32, true, false}, bytes[1]);
    ozmWriteBmp(*picture, {24, false, false}, bytes[2]);
    picture = Picture(side, true);
    ozmWriteTga(*picture, {32, false, false}, bytes[3]);
    picture.reset();
    const int rounds = side > 2048 ? 9 : 21;
    std::printf("file path, %d x %d, %d rounds in turns (wall time); our image holds 4 bytes a pixel and "
                "stb_image is asked for 4 channels, so both make the same 4-byte pixels; stb_image with the "
                "C library's heap, then with our readers' allocator:\n",
                side, side, rounds);
    for (int i = 0; i < kFiles; ++i) {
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
        CompareFile(label.c_str(), path, bytes[i].size(), files[i].load, rounds);
        std::filesystem::remove(path);
    }
}

} // namespace

int main()
{
    auto picture = Picture();
    std::vector<uint8_t> tga, tgaRle, bmp, dds, tgaOpaque;
    ozmWriteTga(*picture, {32, false, false}, tga);
    ozmWriteTga(*picture, {32, true, false}, tgaRle);
    ozmWriteBmp(*picture, {24, false, false}, bmp);
    ozmWriteDds(*picture, {ozmDdsCoding::DXT5, true}, dds);
    ozmWriteTga(*Picture(kSide, true), {32, false, false}, tgaOpaque);
    {
        // The two 32-bit pictures are what they are named.
        std::unique_ptr<ozmImage> translucent(ozmTgaReader::Decode(tga.data(), tga.size()));
        std::unique_ptr<ozmImage> opaque(ozmTgaReader::Decode(tgaOpaque.data(), tgaOpaque.size()));
        if (!translucent || !opaque || !translucent->hasAlpha || opaque->hasAlpha) {
            std::fprintf(stderr,
                         "bench_images: the translucent and opaque TGA pictures do not read as such\n");
            return 1;
        }
    }

    std::printf("bench_images: %s\n", bench::Conditions().c_str());
    std::printf("%d x %d pictures, %d rounds in turns, one decode a side each:\n", kSide, kSide, kRounds);
    CompareDecode("TGA 32-bit plain", tga, &ozmTgaReader::Decode);
    CompareDecode("TGA 32-bit RLE", tgaRle, &ozmTgaReader::Decode);
    CompareDecode("BMP 24-bit", bmp, &ozmBmpReader::Decode);
    CompareDecode("TGA 32-bit opaque", tgaOpaque, &ozmTgaReader::Decode);

    std::vector<uint8_t> copy(dds.size());
    CompareSpeed(
        "DDS DXT5 with mips", "memcpy", dds.size(),
        [&] {
            std::unique_ptr<ozmImage> img(ozmDdsReader::Decode(dds.data(), dds.size()));
            gSink = img ? img->pixels[0] : 0;
        },
        [&] {
            std::memcpy(copy.data(), dds.data(), dds.size());
            gSink = copy[dds.size() / 2];
        },
        0.5);
    CompareFiles(1024);
    CompareFiles(4096);
    return 0;
}

// Loads the largest .X file of the test-model package 20 times with our reader, first into the
// read description only (file read, parse, mesh parts, animation conversion), then the whole
// load into an engine file (the loader's .X reader: frames, meshes, materials, tracks), and 20
// times with Assimp's importer; prints the times and the ratios. The aim is ours at least
// twice as fast.
#include "engine/core/ozmfile.h"
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxanim.h"
#include "engine/load/ozmxmesh.h"
#include "engine/load/ozmxreader.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRuns = 20;

size_t BuildParts(const ozmXFrame& frame)
{
    size_t parts = 0;
    for (const auto& mesh : frame.meshes)
        parts += BuildXMeshParts(mesh).size();
    for (const auto& child : frame.children)
        parts += BuildParts(child);
    return parts;
}

bool LoadOurs(const std::string& path, size_t& frames)
{
    ozmFileReader reader;
    bool binary = false;
    if (!reader.Open(path.c_str(), kOzmFileKindX, &binary))
        return false;
    ozmXModel model;
    bool ok = ReadXFile(reader, binary, model);
    reader.Close(true);
    if (!ok)
        return false;
    for (const auto& frame : model.frames)
        BuildParts(frame);
    std::vector<ozmXFrameAnimSet> sets;
    ConvertXAnimations(model, sets);
    for (auto& s : sets)
        s.set->Release(true);
    frames = static_cast<size_t>(model.CountFrames());
    return true;
}

// The loader's own path: open as a .X name, the reader the header asks for, the engine file.
bool LoadWhole(const std::string& path, int& frames)
{
    ozmLoader loader;
    bool binary = false;
    if (!loader.Open(path.c_str(), kOzmFileKindX, &binary))
        return false;
    ozmFile* file = binary ? loader.LoadXBinary() : loader.LoadXText();
    loader.Close(true);
    if (!file)
        return false;
    frames = 0;
    file->ForEachFrame([](ozmFrame*, void* count) -> uint32_t { return ++*static_cast<int*>(count), 0; }, &frames);
    file->Release(true);
    return true;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "/usr/share/assimp/models/X";
    std::string largest;
    uintmax_t largestSize = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        if ((ext == ".x" || ext == ".X") && entry.file_size() > largestSize) {
            largestSize = entry.file_size();
            largest = entry.path().string();
        }
    }
    if (largest.empty()) {
        std::fprintf(stderr, "bench_xload: no .X files in %s (install assimp-testmodels)\n", folder.c_str());
        return 1;
    }

    size_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
        if (!LoadOurs(largest, frames)) {
            std::fprintf(stderr, "bench_xload: our reader failed on %s\n", largest.c_str());
            return 1;
        }
    }
    double ours = Seconds(std::chrono::steady_clock::now() - start);

    int builtFrames = 0;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
        if (!LoadWhole(largest, builtFrames)) {
            std::fprintf(stderr, "bench_xload: our loader failed on %s\n", largest.c_str());
            return 1;
        }
    }
    double whole = Seconds(std::chrono::steady_clock::now() - start);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
        Assimp::Importer importer;
        if (!importer.ReadFile(largest, 0)) {
            std::fprintf(stderr, "bench_xload: Assimp failed on %s: %s\n", largest.c_str(), importer.GetErrorString());
            return 1;
        }
    }
    double theirs = Seconds(std::chrono::steady_clock::now() - start);

    std::printf("bench_xload: %s (%ju bytes, %zu frames), %d loads\n", largest.c_str(), largestSize, frames, kRuns);
    std::printf("  ours, read:            %.3f s (%.2f ms a load)\n", ours, ours * 1000.0 / kRuns);
    std::printf("  ours, into a model:    %.3f s (%.2f ms a load, %d frames)\n", whole, whole * 1000.0 / kRuns,
                builtFrames);
    std::printf("  Assimp:                %.3f s (%.2f ms a load)\n", theirs, theirs * 1000.0 / kRuns);
    std::printf("  ratio Assimp / ours, read:         %.2f\n", ours > 0.0 ? theirs / ours : 0.0);
    std::printf("  ratio Assimp / ours, into a model: %.2f\n", whole > 0.0 ? theirs / whole : 0.0);
    return 0;
}

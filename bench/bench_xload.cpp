// Loads the largest .X file of the test-model package 20 times with our reader, first into the
// read description only (file read, parse, mesh parts, animation conversion), then the whole
// load into an engine file (the loader's .X reader: frames, meshes, materials, tracks), and 20
// times with Assimp's importer; prints the times and the ratios. The aim is ours at least
// twice as fast. Then generated grids of 125,000, 250,000 and 500,000 triangles (normals,
// texture coordinates, one material), written with our .X text writer: the whole load into an
// engine file against Assimp's read, taken in turns (best of 3 each, wall time); prints the
// ratio ours / Assimp (the aim: at most 0.5 at 500,000 triangles) and the growth per size.
#include "engine/core/ozmfile.h"
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxanim.h"
#include "engine/load/ozmxmesh.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    file->ForEachFrame([](ozmFrame*, void* count) -> uint32_t { return ++*static_cast<int*>(count), 0; },
                       &frames);
    file->Release(true);
    return true;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A side x side grid of quads, two triangles each, with normals and texture coordinates.
std::string GridModel(int side)
{
    ozmXModel model;
    ozmXFrame frame;
    frame.name = "Grid";
    ozmXMesh mesh;
    mesh.name = "GridMesh";
    const int row = side + 1;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) {
            mesh.positions.push_back({static_cast<float>(x),
                                      0.01f * static_cast<float>((x * 7 + y * 13) % 17),
                                      static_cast<float>(y)});
            mesh.texCoords.push_back(static_cast<float>(x) / static_cast<float>(side));
            mesh.texCoords.push_back(static_cast<float>(y) / static_cast<float>(side));
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto v = static_cast<uint32_t>(y * row + x);
            const uint32_t tri[6] = {
                v,     v + static_cast<uint32_t>(row), v + 1,
                v + 1, v + static_cast<uint32_t>(row), v + static_cast<uint32_t>(row) + 1};
            for (int t = 0; t < 2; ++t) {
                mesh.faceSizes.push_back(3);
                mesh.faceIndices.insert(mesh.faceIndices.end(), tri + 3 * t, tri + 3 * t + 3);
            }
        }
    mesh.hasNormals = true;
    mesh.normals.assign(mesh.positions.size(), ozmVector3(0, 1, 0));
    mesh.normalFaceSizes = mesh.faceSizes;
    mesh.normalFaceIndices = mesh.faceIndices;
    mesh.hasTexCoords = true;
    mesh.hasMaterialList = true;
    mesh.faceMaterials.assign(mesh.faceSizes.size(), 0);
    ozmXMaterial grey;
    grey.name = "Grey";
    grey.diffuse[0] = grey.diffuse[1] = grey.diffuse[2] = 0.5f;
    mesh.materials.push_back(grey);
    frame.meshes.push_back(std::move(mesh));
    model.frames.push_back(std::move(frame));
    return WriteXText(model);
}

// The generated grids: ours (whole load) against Assimp, in turns.
bool BenchGrids()
{
    const int sides[] = {250, 354, 500}; // 125,000, about 250,000 and 500,000 triangles
    double previous[2] = {0, 0};
    int previousTriangles = 0;
    for (int side : sides) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("bench_xload_grid_" + std::to_string(side) + ".x"))
                .string();
        {
            std::ofstream out(path, std::ios::binary);
            out << GridModel(side);
        }
        double best[2] = {1e9, 1e9};
        for (int round = 0; round < 3; ++round) {
            int frames = 0;
            auto t0 = std::chrono::steady_clock::now();
            if (!LoadWhole(path, frames)) {
                std::fprintf(stderr, "bench_xload: our loader failed on %s\n", path.c_str());
                return false;
            }
            auto t1 = std::chrono::steady_clock::now();
            {
                Assimp::Importer importer;
                if (!importer.ReadFile(path, 0)) {
                    std::fprintf(stderr, "bench_xload: Assimp failed on %s: %s\n", path.c_str(),
                                 importer.GetErrorString());
                    return false;
                }
            }
            auto t2 = std::chrono::steady_clock::now();
            best[0] = std::min(best[0], Seconds(t1 - t0));
            best[1] = std::min(best[1], Seconds(t2 - t1));
        }
        const int triangles = 2 * side * side;
        std::printf("  grid %d triangles (%ju bytes): ours %.1f ms, Assimp %.1f ms, ratio ours / Assimp %.2f "
                    "(target <= 0.5 at 500,000)",
                    triangles, static_cast<uintmax_t>(std::filesystem::file_size(path)), best[0] * 1000.0,
                    best[1] * 1000.0, best[0] / best[1]);
        if (previousTriangles)
            std::printf(", growth for %.2fx triangles: ours %.2fx, Assimp %.2fx",
                        static_cast<double>(triangles) / previousTriangles, best[0] / previous[0],
                        best[1] / previous[1]);
        std::printf("\n");
        previous[0] = best[0];
        previous[1] = best[1];
        previousTriangles = triangles;
        std::filesystem::remove(path);
    }
    return true;
}

} // namespace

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
            std::fprintf(stderr, "bench_xload: Assimp failed on %s: %s\n", largest.c_str(),
                         importer.GetErrorString());
            return 1;
        }
    }
    double theirs = Seconds(std::chrono::steady_clock::now() - start);

    std::printf("bench_xload: %s (%ju bytes, %zu frames), %d loads\n", largest.c_str(), largestSize, frames,
                kRuns);
    std::printf("  ours, read:            %.3f s (%.2f ms a load)\n", ours, ours * 1000.0 / kRuns);
    std::printf("  ours, into a model:    %.3f s (%.2f ms a load, %d frames)\n", whole,
                whole * 1000.0 / kRuns, builtFrames);
    std::printf("  Assimp:                %.3f s (%.2f ms a load)\n", theirs, theirs * 1000.0 / kRuns);
    std::printf("  ratio Assimp / ours, read:         %.2f\n", ours > 0.0 ? theirs / ours : 0.0);
    std::printf("  ratio Assimp / ours, into a model: %.2f\n", whole > 0.0 ? theirs / whole : 0.0);
    std::printf("  generated grids, whole load, best of 3 in turns (wall time):\n");
    return BenchGrids() ? 0 : 1;
}

// Whole .X loads, ours against Assimp's importer without post-processing, on files where both
// build the meshes: the test-model package's binary file with 32-bit floats
// (fromtruespace_bin32.x: one mesh with a material list, so ours builds an engine mesh too), and
// generated grids of 31,250, 125,000 and 500,000 triangles (normals, texture coordinates, one
// material) written with our .X text writer. Ours is the loader's path: open the file as a .X
// name, the reader its header asks for, the engine file (frames, meshes merged by material and
// welded, materials, tracks). Both sides run in one process under the program's heap policy
// (platform/system/heappolicy), in turns (ours, Assimp, ours, Assimp ...); each turn loads the
// file a few times so that it is not too short to time. Printed per file: the medians of both
// sides, the median of the per-turn ratios ours / Assimp beside the goal (at most 0.5), and the
// medians of our steps: the read into the description, the mesh parts, and the weld of the
// parts' vertices (equal position and texture coordinates, normals within 10 degrees) that the
// merge by material does. Beside the warm figures, each file's cold first load: each side loads
// it once in a fresh process (this bench started again with --first), in turns, so that the
// load pays for what a program's first model load pays (its heap and the code's pages not yet
// touched); the file itself is in the page cache for both. Assimp's importer is made before its
// timed load, as in the warm turns; the time to make it is printed apart.
//
//   bench_xload [folder]   folder of fromtruespace_bin32.x (default: assimp-testmodels' X folder)
#include "bench/benchhost.h"
#include "bench/benchprocess.h"
#include "bench/benchstats.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmfilereader.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmscenemesh.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxmesh.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"
#include "engine/render/mesh/ozmmeshgeometry.h"
#include "platform/system/heappolicy.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 0.5; // ours / Assimp, at most
// Fresh processes of each side, in turns, for a file's cold first load.
constexpr int kFirstLoadPairs = 9;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

using bench::Median;

// Milliseconds a load of one turn of `loads` loads; false when a load fails.
bool TimeTurn(int loads, const std::function<bool()>& load, double& ms)
{
    const auto start = Clock::now();
    for (int i = 0; i < loads; ++i)
        if (!load())
            return false;
    ms = Milliseconds(start, Clock::now()) / loads;
    return true;
}

struct Meshes {
    int meshes = 0;
    int vertices = 0;
};

uint32_t CountMeshes(ozmFrame* frame, void* out)
{
    auto* m = static_cast<Meshes*>(out);
    for (int i = 0; ozmSceneMesh* mesh = frame->GetMesh(i); ++i) {
        int32_t count = 0, stride = 0;
        mesh->GetPositions(&count, &stride);
        ++m->meshes;
        m->vertices += count;
    }
    return 0;
}

// The loader's own path: open as a .X name, the reader the header asks for, the engine file.
bool LoadOurs(const std::string& path, Meshes* built = nullptr)
{
    ozmLoader loader;
    bool binary = false;
    if (!loader.Open(path.c_str(), kOzmFileKindX, &binary))
        return false;
    ozmFile* file = binary ? loader.LoadXBinary() : loader.LoadXText();
    loader.Close(true);
    if (!file)
        return false;
    if (built)
        file->ForEachFrame(CountMeshes, built);
    file->Release(true);
    return true;
}

// Assimp's importer is made once (making it registers every format it reads): a load is the
// read and the scene's release, as ours is the load and the file's release.
bool LoadAssimp(Assimp::Importer& importer, const std::string& path, unsigned* meshes = nullptr)
{
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene && meshes)
        *meshes = scene->mNumMeshes;
    importer.FreeScene();
    return scene != nullptr;
}

// Our steps apart, in milliseconds: the read into the description, the mesh parts, the weld.
struct Steps {
    double read = 0, parts = 0, weld = 0;
};

void CollectMeshes(const ozmXFrame& frame, std::vector<const ozmXMesh*>& out)
{
    for (const ozmXMesh& mesh : frame.meshes)
        out.push_back(&mesh);
    for (const ozmXFrame& child : frame.children)
        CollectMeshes(child, out);
}

// The weld as the merge by material runs it, over a part's vertices laid out as the part holds them.
int32_t Weld(ozmXMeshPart& part)
{
    ozmGeometryView view;
    view.base = reinterpret_cast<uint8_t*>(part.vertices.data());
    view.stride = part.FloatsPerVertex() * 4;
    view.count = static_cast<int32_t>(part.VertexCount());
    view.position = part.vertices.data();
    view.normal = part.vertices.data() + 3;
    if (part.format == kXPartFormatPositionNormalTex1) {
        view.texture[0] = part.vertices.data() + 6;
        view.textureSets = 1;
    }
    std::vector<int32_t> map;
    return ozmWeldMap(view, map);
}

bool TimeSteps(const std::string& path, Steps& steps)
{
    const auto t0 = Clock::now();
    ozmFileReader reader;
    bool binary = false;
    if (!reader.Open(path.c_str(), kOzmFileKindX, &binary))
        return false;
    ozmXModel model;
    const bool ok = ReadXFile(reader, binary, model);
    reader.Close(true);
    if (!ok)
        return false;
    const auto t1 = Clock::now();
    std::vector<const ozmXMesh*> meshes;
    for (const ozmXFrame& frame : model.frames)
        CollectMeshes(frame, meshes);
    std::vector<ozmXMeshPart> parts;
    for (const ozmXMesh* mesh : meshes)
        for (ozmXMeshPart& part : BuildXMeshParts(*mesh))
            parts.push_back(std::move(part));
    const auto t2 = Clock::now();
    for (ozmXMeshPart& part : parts)
        Weld(part);
    const auto t3 = Clock::now();
    steps.read = Milliseconds(t0, t1);
    steps.parts = Milliseconds(t1, t2);
    steps.weld = Milliseconds(t2, t3);
    return true;
}

// The child's side of a cold first load: one load, timed, printed as "load <ms>" (and, for
// Assimp, "importer <ms>" for making its importer); false when the load fails.
bool FirstLoad(const char* side, const std::string& path)
{
    double ms = 0;
    if (std::strcmp(side, "ours") == 0) {
        if (!TimeTurn(
                1, [&] { return LoadOurs(path); }, ms))
            return false;
        std::printf("load %.6f\n", ms);
        return true;
    }
    const auto made = Clock::now();
    Assimp::Importer importer;
    const double importerMs = Milliseconds(made, Clock::now());
    if (!TimeTurn(
            1, [&] { return LoadAssimp(importer, path); }, ms))
        return false;
    std::printf("load %.6f\nimporter %.6f\n", ms, importerMs);
    return true;
}

// One side's first load in a fresh process: the load's milliseconds (and the importer's), or a
// negative load time when the child failed.
struct FirstLoadRun {
    double load = -1.0;
    double importer = 0.0;
};

FirstLoadRun RunFirstLoad(const char* side, const std::string& path)
{
    FirstLoadRun run;
    const bench::ChildRun child = bench::RunChild({bench::ExecutablePath(), "--first", side, path});
    const char* text = child.output.c_str();
    if (!child.ok || std::sscanf(text, "load %lf", &run.load) != 1) {
        run.load = -1.0;
        return run;
    }
    if (const char* importer = std::strstr(text, "importer "))
        std::sscanf(importer, "importer %lf", &run.importer);
    return run;
}

// Cold first loads of the file, each side in a fresh process, in turns.
bool CompareFirstLoads(const std::string& path)
{
    std::vector<double> ours, theirs, importer, ratios;
    for (int pair = 0; pair < kFirstLoadPairs; ++pair) {
        const FirstLoadRun a = RunFirstLoad("ours", path);
        const FirstLoadRun b = RunFirstLoad("assimp", path);
        if (a.load < 0 || b.load < 0) {
            std::fprintf(stderr, "bench_xload: a first load of %s in a fresh process failed\n", path.c_str());
            return false;
        }
        ours.push_back(a.load);
        theirs.push_back(b.load);
        importer.push_back(b.importer);
        ratios.push_back(a.load / b.load);
    }
    const double ratio = Median(ratios);
    std::printf(
        "    cold, first load in a fresh process (%d in turns): ours %.2f ms, Assimp %.2f ms (medians; "
        "its importer made before, in %.2f ms); ratio ours / Assimp %.2f (per-pair median, range "
        "%.2f-%.2f), goal <= %.2f: %s\n",
        kFirstLoadPairs, Median(ours), Median(theirs), Median(importer), ratio,
        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
        kGoal, ratio <= kGoal ? "met" : "NOT MET");
    return true;
}

// One file: a warm-up load each, then `rounds` turns of each side, alternating.
bool Compare(const char* label, const std::string& path, int rounds, int loads)
{
    Assimp::Importer importer;
    Meshes built;
    unsigned theirMeshes = 0;
    if (!LoadOurs(path, &built) || !LoadAssimp(importer, path, &theirMeshes)) {
        std::fprintf(stderr, "bench_xload: %s did not load on both sides\n", path.c_str());
        return false;
    }
    if (built.meshes == 0 || theirMeshes == 0) {
        std::fprintf(stderr, "bench_xload: %s builds no mesh on one side (ours %d, Assimp %u)\n",
                     path.c_str(), built.meshes, theirMeshes);
        return false;
    }
    std::vector<double> ours, theirs, ratios, read, parts, weld;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        const auto ourLoad = [&] { return LoadOurs(path); };
        const auto theirLoad = [&] { return LoadAssimp(importer, path); };
        if (!TimeTurn(loads, ourLoad, a) || !TimeTurn(loads, theirLoad, b)) {
            std::fprintf(stderr, "bench_xload: a load of %s failed\n", path.c_str());
            return false;
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
        Steps steps;
        if (!TimeSteps(path, steps))
            return false;
        read.push_back(steps.read);
        parts.push_back(steps.parts);
        weld.push_back(steps.weld);
    }
    const double ratio = Median(ratios);
    std::printf(
        "  %s (%ju bytes; ours %d mesh(es), %d vertices; Assimp %u mesh(es)), %d turns of %d load(s):\n",
        label, static_cast<uintmax_t>(std::filesystem::file_size(path)), built.meshes, built.vertices,
        theirMeshes, rounds, loads);
    std::printf("    ours %.2f ms, Assimp %.2f ms a load (medians); ratio ours / Assimp %.2f (per-turn "
                "median, range %.2f-%.2f), goal <= %.2f: %s\n",
                Median(ours), Median(theirs), ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kGoal, ratio <= kGoal ? "met" : "NOT MET");
    std::printf(
        "    our steps (medians): read %.2f ms, mesh parts %.2f ms, weld %.2f ms (%.0f%% of our load)\n",
        Median(read), Median(parts), Median(weld), 100.0 * Median(weld) / Median(ours));
    return CompareFirstLoads(path);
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

struct GridCase {
    int side;
    int rounds;
    int loads;
};

} // namespace

int main(int argc, char** argv)
{
    platform::HoldFreedHeapMemory(); // the program's policy, for both sides
    if (argc == 4 && std::strcmp(argv[1], "--first") == 0)
        return FirstLoad(argv[2], argv[3]) ? 0 : 1;
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/assimp/models/X";
    const std::string binary = folder + "/fromtruespace_bin32.x";
    if (!std::filesystem::exists(binary)) {
        std::fprintf(stderr, "bench_xload: no %s (install assimp-testmodels)\n", binary.c_str());
        return 1;
    }
    std::printf(
        "bench_xload: whole loads, ours / Assimp (no post-processing), in turns, one heap policy; %s\n",
        bench::Conditions().c_str());
    if (!Compare("binary, 32-bit floats, fromtruespace_bin32.x", binary, 21, 10))
        return 1;

    const GridCase grids[] = {{125, 15, 4}, {250, 11, 1}, {500, 7, 1}}; // 31,250, 125,000, 500,000
    for (const GridCase& grid : grids) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("bench_xload_grid_" + std::to_string(grid.side) + ".x"))
                                     .string();
        {
            std::ofstream out(path, std::ios::binary);
            out << GridModel(grid.side);
        }
        const std::string label = "text grid, " + std::to_string(2 * grid.side * grid.side) + " triangles";
        const bool ok = Compare(label.c_str(), path, grid.rounds, grid.loads);
        std::filesystem::remove(path);
        if (!ok)
            return 1;
    }
    return 0;
}

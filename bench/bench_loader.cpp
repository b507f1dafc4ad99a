// Loads a 5 MB text model and its binary form 20 times each, from disk through the whole load
// (reading, assembly into frames and meshes, finishing), and prints MB/s and models a second;
// the readers alone are timed too. Aims: 60 MB/s for text, 300 MB/s for binary, one core.
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloada.h"
#include "engine/load/ozmloadb.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmmodelwriter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds the benchmark model as 28 parts. Each part has 1,500 vertices with 8 values each (12,000
// floats), 4,500 indices, 300 rotation keys and a node that names all three by the part's name
// plus a suffix.
ozmModelDesc BigModel()
{
    ozmModelDesc d;
    for (int part = 0; part < 28; ++part) { // about 5 MB of text
        std::string name = "part" + std::to_string(part);
        ozmVertexSetData v;
        v.format = 0x103;
        v.vertexCount = 1500;
        // The values repeat every 977 steps. They run from -3.3 up to 976 * 0.013 - 3.3, about
        // 9.39.
        for (int i = 0; i < v.vertexCount * 8; ++i)
            v.values.push_back(static_cast<float>(i % 977) * 0.013f - 3.3f);
        d.vertexSets.push_back({name + "_Vertex", v});
        ozmIndexListData l;
        for (int i = 0; i < 4500; ++i)
            l.indices.push_back(static_cast<uint32_t>(i % 1500));
        d.indexLists.push_back({name + "_Index", l});
        ozmKeyListData keys;
        for (int k = 0; k < 300; ++k) {
            ozmKeyData key;
            key.time = static_cast<float>(k);
            key.value[0] = static_cast<float>(k) * 0.1f;
            key.value[3] = 1.0f;
            keys.keys.push_back(key);
        }
        d.keyLists[OZM_KEYS_ROT].push_back({name + "_Rot", keys});
        ozmNodeData n;
        n.vertexSet = name + "_Vertex";
        n.indexList = name + "_Index";
        n.rotKeys = name + "_Rot";
        // Only part0 gets an empty parent and becomes the root. Parts 1 to 27 all hang directly
        // under it.
        n.parent = part ? "part0" : "";
        d.nodes.push_back({name, n});
    }
    return d;
}

// Times the reader alone on a buffer already in memory. Each run opens a fresh ozmFileReader over
// the same data and fills fresh records, so nothing carries over between runs. A failed read is
// printed but still counts in the time.
template <class Reader> double Seconds(const void* data, size_t size, int runs)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        ozmFileReader file;
        file.OpenMemory(data, static_cast<int>(size));
        ozmLoadRecords records;
        if (!Reader(file, records).Read())
            std::fprintf(stderr, "bench_loader: read failed\n");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the whole load from disk through the loader, asking for no cache on each call. The first
// failure returns 0.0, which main takes as failure through its lt > 0.0 check.
double LoadSeconds(ozmLoader& loader, const std::string& path, int runs)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        ozmFile* file = loader.Load(path.c_str(), OZM_LOAD_NO_CACHE);
        if (!file) {
            std::fprintf(stderr, "bench_loader: load failed\n");
            return 0.0;
        }
        file->Release(true);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Quiet reports: the loader says "File Loading" for every load.
class QuietReports : public ozmEngineErrorHandler {
public:
    void DebugOutput(const char*) override {}

protected:
    void ShowMessageBox(const char*) override {}
};

// Rates come from the byte count times the runs. For example, 5,000,000 bytes over 20 runs in 2 s
// gives 50 MB/s and 10 models/s.
void Print(const char* what, size_t bytes, int runs, double seconds)
{
    std::printf("%-14s %.1f MB, %.1f MB/s, %.1f models/s\n", what, bytes / 1e6, bytes * runs / 1e6 / seconds,
                runs / seconds);
}

} // namespace

int main()
{
    const int runs = 20;
    ozmModelDesc desc = BigModel();
    std::string text;
    std::vector<uint8_t> bytes;
    // Both encodings are written from the same desc, so the text and binary timings describe one
    // model. If either writer fails, the program returns 1 before anything is timed.
    if (!ozmWriteModelText(desc, text) || !ozmWriteModelBinary(desc, bytes))
        return 1;
    double t = Seconds<ozmAsciiModelReader>(text.data(), text.size(), runs);
    double b = Seconds<ozmBinaryModelReader>(bytes.data(), bytes.size(), runs);
    Print("read text:", text.size(), runs, t);
    Print("read binary:", bytes.size(), runs, b);

    namespace fs = std::filesystem;
    // The process id in the folder name keeps runs started at the same time apart. The folder is
    // removed at the end whatever the outcome.
    const fs::path folder = fs::temp_directory_path() / ("zm_bench_loader_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string textPath = (folder / "big.ozm").string(), binaryPath = (folder / "big_b.ozm").string();
    int status = 1;
    // The last argument picks text (false) or binary (true), matching the two paths. status stays
    // 1 unless both saves and both timed loads succeed.
    if (ozmSaveModel(textPath, desc, false) && ozmSaveModel(binaryPath, desc, true)) {
        ozmEngineCore engine;
        // The handler drops the debug output and message boxes that the 40 timed loads would
        // otherwise produce.
        engine.SetErrorHandler(new QuietReports);
        ozmLoader loader;
        engine.modelCache = &loader;
        const double lt = LoadSeconds(loader, textPath, runs);
        const double lb = LoadSeconds(loader, binaryPath, runs);
        if (lt > 0.0 && lb > 0.0) {
            // Load rates use the sizes of the in-memory text and bytes buffers built from the same
            // desc.
            Print("load text:", text.size(), runs, lt);
            Print("load binary:", bytes.size(), runs, lb);
            status = 0;
        }
    }
    // The error_code form keeps a failed removal from throwing, so the status is still returned.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}

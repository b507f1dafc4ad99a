// Reads a 5 MB text model and its binary form 20 times each through the engine model readers
// and prints MB/s and models a second. Aims: 60 MB/s for text, 300 MB/s for binary, one core.
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloada.h"
#include "engine/load/ozmloadb.h"
#include "engine/load/ozmmodelwriter.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

ozmModelDesc BigModel()
{
    ozmModelDesc d;
    for (int part = 0; part < 40; ++part) {
        std::string name = "part" + std::to_string(part);
        ozmVertexSetData v;
        v.format = 0x103;
        v.vertexCount = 1500;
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
        n.parent = part ? "part0" : "";
        d.nodes.push_back({name, n});
    }
    return d;
}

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

} // namespace

int main()
{
    const int runs = 20;
    ozmModelDesc desc = BigModel();
    std::string text;
    std::vector<uint8_t> bytes;
    if (!ozmWriteModelText(desc, text) || !ozmWriteModelBinary(desc, bytes))
        return 1;
    double t = Seconds<ozmAsciiModelReader>(text.data(), text.size(), runs);
    double b = Seconds<ozmBinaryModelReader>(bytes.data(), bytes.size(), runs);
    std::printf("text:   %.1f MB, %.1f MB/s, %.1f models/s\n", text.size() / 1e6, text.size() * runs / 1e6 / t,
                runs / t);
    std::printf("binary: %.1f MB, %.1f MB/s, %.1f models/s\n", bytes.size() / 1e6, bytes.size() * runs / 1e6 / b,
                runs / b);
    return 0;
}

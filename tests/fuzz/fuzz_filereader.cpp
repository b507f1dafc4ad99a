// The buffered file mode of the engine's reader: any file, read in pieces of any size, with
// reads and lines mixed and the buffer size changed part-way. The bytes Read hands out are the
// file's own at the reader's position, lines fit the caller's buffer, and the end comes after
// at most one call per byte.
//
// Input: byte 0 picks the first buffer size, byte 1 the piece sizes and the mix of calls; the
// rest is the file.
#include "engine/core/ozmfilereader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    namespace fs = std::filesystem;
    static const std::string path = [] {
        fs::path folder = fs::temp_directory_path() / ("zm-fuzz-filereader-" + std::to_string(getpid()));
        fs::create_directories(folder);
        return (folder / "data.bin").string();
    }();
    const uint8_t* file = data + 2;
    const size_t length = size - 2;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file, 1, length, f);
        std::fclose(f);
    }

    ozmFileReader reader;
    reader.noPacks = 1;
    if (!reader.Open(path.c_str()))
        std::abort();
    reader.SetBufferSize(1 + data[0] % 97);
    const int piece = 1 + data[1] % 13;
    auto line = std::make_unique<char[]>(kOzmLineSize);
    std::vector<uint8_t> out(static_cast<size_t>(piece));
    size_t calls = 0;
    while (!reader.IsEof()) {
        if (++calls > length + 2)
            std::abort();
        if (calls == 3)
            reader.SetBufferSize(1 + (data[0] / 97 + data[1]) % 61);
        if ((calls + data[1] / 13) % 3 == 0) {
            if (!reader.ReadLine(line.get()))
                std::abort();
            const size_t got = std::strlen(line.get());
            if (got >= static_cast<size_t>(kOzmLineSize))
                std::abort();
            for (size_t i = 0; i < got; ++i) {
                auto byte = static_cast<uint8_t>(line[i]);
                if (byte <= 13 || byte >= 128)
                    std::abort();
            }
        } else {
            const int32_t at = reader.GetPosition();
            const int taken = reader.Read(out.data(), piece);
            if (taken <= 0 || taken > piece || reader.GetPosition() != at + taken ||
                std::memcmp(out.data(), file + at, static_cast<size_t>(taken)) != 0)
                std::abort();
        }
    }
    if (reader.GetPosition() != static_cast<int32_t>(length))
        std::abort();
    return 0;
}

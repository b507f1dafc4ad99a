// Time to write the whole demo data tree, against the floor of writing the same bytes as plain
// file copies. Aim: the whole tree in under 10 seconds on two cores.
//
//   bench_datagen [folder]   keeps the tree in folder (default: a temporary folder, removed)
#include "tools/datagen/datagen.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv)
{
    const bool keep = argc > 1;
    const fs::path folder = keep ? fs::path(argv[1]) : fs::temp_directory_path() / "zm-bench-datagen";
    const fs::path tree = folder / "tree";
    const fs::path copy = folder / "copy";
    std::error_code ec;
    fs::remove_all(tree, ec);
    fs::remove_all(copy, ec);

    std::string error;
    const double start = Now();
    if (!datagen::WriteDataTree(tree.string(), &error)) {
        std::fprintf(stderr, "bench_datagen: %s\n", error.c_str());
        return 1;
    }
    const double generate = Now() - start;

    size_t files = 0;
    uintmax_t bytes = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree))
        if (e.is_regular_file()) {
            ++files;
            bytes += e.file_size();
        }
    const double copyStart = Now();
    fs::copy(tree, copy, fs::copy_options::recursive, ec);
    const double copied = Now() - copyStart;
    if (ec) {
        std::fprintf(stderr, "bench_datagen: copy failed: %s\n", ec.message().c_str());
        return 1;
    }

    std::printf("demo data tree: %zu files, %.1f MB\n", files, static_cast<double>(bytes) / 1e6);
    std::printf("generate: %.2f s   plain copy of the same files: %.2f s   ratio %.1f\n", generate, copied,
                copied > 0.0 ? generate / copied : 0.0);
    std::printf("goal: under 10 s (%s)\n", generate < 10.0 ? "met" : "missed");
    if (!keep)
        fs::remove_all(folder, ec);
    return 0;
}

// Selection track reading speed: a camera track ("camsel") of ascending switch points, read by
// ParseCameraTrack, against the peer of recording the same pairs one by one with InsertExact
// (how a track grows while the user edits it). Prints the time of each and the ratio.
//
//   bench_selecttrack [pairs]   (default 20000; the peer grows quadratically)
//
// Target: a 2.4 MB track (about 200,000 pairs) reads in well under a second.
#include "app/project/selecttrack.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string MakeTrack(int32_t pairs, std::vector<std::pair<int32_t, int32_t>>& list)
{
    std::string text = std::to_string(pairs) + "\n";
    for (int32_t i = 0; i < pairs; ++i) {
        list.emplace_back(i * 4, i % 5);
        text += std::to_string(i * 4) + " " + std::to_string(i % 5) + "\n";
    }
    return text + "0.00";
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    std::vector<std::pair<int32_t, int32_t>> list;
    const std::string text = MakeTrack(pairs, list);

    double t0 = Now();
    SelectTrack read;
    read.ParseCameraTrack(text);
    const double ours = Now() - t0;

    t0 = Now();
    SelectTrack grown;
    for (auto [time, value] : list)
        grown.InsertExact(time, value);
    const double peer = Now() - t0;

    std::vector<std::pair<int32_t, int32_t>> big;
    const std::string large = MakeTrack(200000, big);
    t0 = Now();
    SelectTrack largeTrack;
    largeTrack.ParseCameraTrack(large);
    const double largeTime = Now() - t0;

    std::printf("read %d pairs (%zu bytes): %.4f s; one by one: %.4f s; ratio %.1f\n", pairs, text.size(),
                ours, peer, ours > 0 ? peer / ours : 0.0);
    std::printf("read 200000 pairs (%zu bytes): %.4f s (%d kept)\n", large.size(), largeTime,
                largeTrack.Count());
    return read.Count() == grown.Count() && largeTrack.Count() == 200000 ? 0 : 1;
}

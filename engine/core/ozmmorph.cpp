/*
 * Collects morph targets and time-keyed channels, compacts the targets once the sources are known,
 * and writes blended positions into the sources' vertex buffers. Build, run by Apply on first use,
 * sorts the channels, checks each target against the total source vertex count and compacts it.
 * Apply then picks one channel for the time and, source by source, resets positions to rest, adds
 * weighted deltas and copies seam duplicates. A source's offset is the sum of the vertex counts
 * before it, which maps kept indices back to that source's own vertices.
 */
#include "engine/core/ozmmorph.h"

#include "engine/core/ozmerror.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>

// Shared by all morphs. Clearing it after Build makes Apply visit every source, but sources past
// the first have no kept entries and are only reset to rest.
bool ozmMorph::firstSourceOnly = true;

namespace {

// Deltas shorter than this leave a vertex out of a compacted target.
constexpr float kKeepLength = 0.01f;

} // namespace

void ozmMorph::AddSource(ozmSceneMesh* mesh)
{
    // Meshes that are not morph sources are skipped without a report.
    if (auto* source = dynamic_cast<ozmMorphSource*>(mesh))
        sources.push_back(source);
}

void ozmMorph::AddTarget(const float* positionDeltas, const float* normalDeltas, int32_t vertexCount)
{
    ozmMorphTarget target;
    // A target without positions or with no vertices stays empty but is still appended, so later
    // targets keep their indices.
    if (vertexCount > 0 && positionDeltas) {
        target.vertexCount = vertexCount;
        target.deltas.assign(static_cast<size_t>(vertexCount) * 6, 0.0f);
        for (int32_t v = 0; v < vertexCount; ++v) {
            std::memcpy(&target.deltas[static_cast<size_t>(v) * 6], positionDeltas + v * 3,
                        3 * sizeof(float));
            if (normalDeltas)
                std::memcpy(&target.deltas[static_cast<size_t>(v) * 6 + 3], normalDeltas + v * 3,
                            3 * sizeof(float));
        }
    }
    targets.push_back(std::move(target));
}

void ozmMorph::AddChannelWeight(float key, int32_t targetIndex, float weight)
{
    // Keys must match exactly: 1.0 and 1.0000001 make two channels.
    auto found = std::find_if(channels.begin(), channels.end(),
                              [key](const ozmMorphChannel& c) { return c.key == key; });
    if (found == channels.end()) {
        channels.emplace_back();
        found = channels.end() - 1;
        found->key = key;
        channelsSorted = false;
    }
    found->targets.push_back(targetIndex);
    found->weights.push_back(weight);
}

void ozmMorph::SortChannels()
{
    // Channel choice in Apply walks the keys in order.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const ozmMorphChannel& a, const ozmMorphChannel& b) { return a.key < b.key; });
    for (auto& channel : channels) {
        // After Build the pairs keep their order and all count as active.
        channel.activeCount = static_cast<int32_t>(channel.weights.size());
        if (built)
            continue;
        std::vector<size_t> order(channel.weights.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Pairs are ordered by descending weight, so the first activeCount are exactly the
        // positive ones and the kMaxBlend cap keeps the heaviest. Example: weights 0.2, 0, 0.7
        // become 0.7, 0.2, 0 with activeCount 2.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return channel.weights[a] > channel.weights[b]; });
        std::vector<int32_t> targetsSorted;
        std::vector<float> weightsSorted;
        for (size_t i : order) {
            targetsSorted.push_back(channel.targets[i]);
            weightsSorted.push_back(channel.weights[i]);
        }
        channel.targets = std::move(targetsSorted);
        channel.weights = std::move(weightsSorted);
        channel.activeCount = static_cast<int32_t>(
            std::count_if(channel.weights.begin(), channel.weights.end(), [](float w) { return w > 0.0f; }));
    }
    channelsSorted = true;
}

void ozmMorph::Compact(ozmMorphTarget& target, int32_t sourceLimit)
{
    target.kept.clear();
    target.kept.reserve(1000);
    // Sized for every source, so sources past the limit get a count of 0 rather than no entry.
    target.sourceStart.assign(sources.size(), 0);
    target.sourceCount.assign(sources.size(), 0);
    std::vector<float> compacted;
    int32_t offset = 0;
    for (int32_t s = 0; s < static_cast<int32_t>(sources.size()); ++s) {
        const int32_t n = sources[static_cast<size_t>(s)]->GetMorphVertexCount();
        if (s < sourceLimit) {
            target.sourceStart[static_cast<size_t>(s)] = static_cast<int32_t>(target.kept.size());
            for (int32_t v = offset; v < offset + n; ++v) {
                const float* d = &target.deltas[static_cast<size_t>(v) * 6];
                // Only the position delta decides: (0.003, 0.004, 0) is 0.005 long and is dropped,
                // even when its normal delta is not zero.
                if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < kKeepLength)
                    continue;
                compacted.insert(compacted.end(), d, d + 6);
                // The index is over the concatenated sources; ApplySource subtracts the source's
                // offset.
                target.kept.push_back(v);
            }
            target.sourceCount[static_cast<size_t>(s)] =
                static_cast<int32_t>(target.kept.size()) - target.sourceStart[static_cast<size_t>(s)];
        }
        // The offset also advances past sources beyond the limit so numbering stays concatenated.
        offset += n;
    }
    target.deltas = std::move(compacted);
    // vertexCount no longer equals the source total, so a second compaction would drop the target;
    // the built flag prevents that.
    target.vertexCount = static_cast<int32_t>(target.kept.size());
}

void ozmMorph::Build()
{
    // Without sources the morph stays unbuilt, so a later Apply builds once sources arrive.
    if (built || sources.empty())
        return;
    if (!channelsSorted)
        SortChannels();
    int32_t total = 0;
    for (const ozmMorphSource* source : sources)
        total += source->GetMorphVertexCount();
    const int32_t limit = firstSourceOnly ? 1 : static_cast<int32_t>(sources.size());
    for (auto& target : targets) {
        if (target.vertexCount != total) {
            // A target made for other geometry would read past the deltas it has; it stays in
            // place (channels index targets by position) but moves nothing.
            OZM_REPORT(OZM_E_MORPH_TARGET_NOT_FOUND, OZM_WARNING); // "Morph target not found"
            target = ozmMorphTarget{};
            target.sourceStart.assign(sources.size(), 0);
            target.sourceCount.assign(sources.size(), 0);
            continue;
        }
        Compact(target, limit);
    }
    built = true;
}

int32_t ozmMorph::ChooseChannel(float time) const
{
    const int32_t n = static_cast<int32_t>(channels.size());
    if (n == 0)
        return -1;
    const float first = channels.front().key;
    const float last = channels.back().key;
    // When the whole part of the key span equals n - 1, keys are taken as one per unit: keys 2, 3,
    // 4, 5 at time 3.7 give index 1, and time 10 clamps to 5, giving index 3.
    if (static_cast<int32_t>(last - first) == n - 1) {
        const float t = std::clamp(time, first, last);
        return std::clamp(static_cast<int32_t>(t - first), 0, n - 1);
    }
    // Otherwise the last key not above the truncated time: keys 0, 5, 20 at time 7.9 give index 1,
    // and a time below the first key gives 0.
    const float whole = std::trunc(time);
    int32_t chosen = 0;
    for (int32_t i = 0; i < n; ++i)
        if (channels[static_cast<size_t>(i)].key <= whole)
            chosen = i;
    return chosen;
}

void ozmMorph::ApplySource(int32_t s, int32_t offset, const ozmMorphChannel& channel)
{
    ozmMorphSource* source = sources[static_cast<size_t>(s)];
    const int32_t n = source->GetMorphVertexCount();
    const float* rest = source->GetRestPositions();
    int32_t stride = 0;
    float* out = source->LockMorphPositions(&stride);
    // A failed lock returns before any write and without an unlock.
    if (!out)
        return;
    // Stride is in bytes, so positions may sit among other vertex data.
    auto at = [&](int32_t v) {
        return reinterpret_cast<float*>(reinterpret_cast<char*>(out) + static_cast<ptrdiff_t>(v) * stride);
    };
    // Starting from rest keeps deltas from piling up over successive calls; without rest positions
    // the deltas add to what the buffer holds.
    if (rest)
        for (int32_t v = 0; v < n; ++v)
            std::memcpy(at(v), rest + v * 3, 3 * sizeof(float));

    const int32_t pairs =
        std::min<int32_t>({channel.activeCount, kMaxBlend, static_cast<int32_t>(channel.weights.size())});
    for (int32_t p = 0; p < pairs; ++p) {
        const int32_t t = channel.targets[static_cast<size_t>(p)];
        if (t < 0 || t >= static_cast<int32_t>(targets.size()))
            continue; // an index the file got wrong
        const ozmMorphTarget& target = targets[static_cast<size_t>(t)];
        // A target compacted for fewer sources has no entry for this one.
        if (static_cast<size_t>(s) >= target.sourceStart.size())
            continue;
        const float w = channel.weights[static_cast<size_t>(p)];
        const int32_t begin = target.sourceStart[static_cast<size_t>(s)];
        const int32_t end = begin + target.sourceCount[static_cast<size_t>(s)];
        for (int32_t k = begin; k < end; ++k) {
            const int32_t v = target.kept[static_cast<size_t>(k)] - offset;
            if (v < 0 || v >= n)
                continue;
            const float* d = &target.deltas[static_cast<size_t>(k) * 6];
            float* pos = at(v);
            // Only the position half of each delta is applied.
            pos[0] += w * d[0];
            pos[1] += w * d[1];
            pos[2] += w * d[2];
        }
    }

    // Runs after the deltas so every vertex of a seam list ends exactly at its first entry's
    // position.
    if (const auto* lists = source->GetDuplicateLists()) {
        for (const auto& list : *lists) {
            if (list.empty() || list[0] < 0 || list[0] >= n)
                continue;
            const float* lead = at(list[0]);
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i] >= 0 && list[i] < n)
                    std::memcpy(at(list[i]), lead, 3 * sizeof(float));
        }
    }
    source->UnlockMorphPositions();
}

void ozmMorph::Apply(float time)
{
    if (channels.empty() || sources.empty())
        return;
    if (!built)
        Build();
    // ChooseChannel cannot give -1 here because channels is not empty.
    const ozmMorphChannel& channel = channels[static_cast<size_t>(ChooseChannel(time))];
    const int32_t limit = firstSourceOnly ? 1 : static_cast<int32_t>(sources.size());
    int32_t offset = 0;
    for (int32_t s = 0; s < static_cast<int32_t>(sources.size()) && s < limit; ++s) {
        ApplySource(s, offset, channel);
        offset += sources[static_cast<size_t>(s)]->GetMorphVertexCount();
    }
}

// A built copy keeps its compacted targets and is not rebuilt, so it expects sources with the same
// vertex counts in the same order.
ozmMorphData* ozmMorph::Clone() const
{
    auto* copy = new ozmMorph;
    copy->targets = targets;
    copy->channels = channels;
    copy->channelsSorted = channelsSorted;
    copy->built = built;
    return copy;
}

#include "engine/render/queue/ozmrenderqueue.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The merge gathers, for each item in turn (the head), every later item of the same material
// and sampler options directly behind it: the k-th match found changes places with the item k
// places behind the head. That item is a non-match the scan has passed, and it goes to the
// scan position, so no match moves before it is found: a head's exchanges are those of its
// matches taken in order of place. The matches are the rest of the head's class (equal items,
// found once); the exchanges are made by scanning the tail up to the last match when the class
// fills much of it (few materials), else by sorting the matches' places, so a head with c
// matches costs at most about c log c. Items are followed by their place before the merge,
// as one item may be queued twice.
//
// Classes are found through a hash table of materials, then by comparing sampler options with
// each class's first item (the options comparison is an equivalence for meshes).
class MaterialMerge {
public:
    void Run(ozmRenderItem** it, int n)
    {
        if (!Classify(it, n))
            return;
        slotAt_.resize(static_cast<size_t>(n));
        placeOf_.resize(static_cast<size_t>(n));
        classAt_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            slotAt_[static_cast<size_t>(i)] = placeOf_[static_cast<size_t>(i)] = i;
            classAt_[static_cast<size_t>(i)] = class_[static_cast<size_t>(i)];
        }
        for (int i = 0; i < n; ++i)
            if (classAt_[static_cast<size_t>(i)] >= 0)
                i += Gather(it, i);
    }

private:
    // Fibonacci hashing: the top bits of the product, which depend on every bit of the address.
    static size_t Slot(const ozmRenderMaterial* m, int bits)
    {
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m));
        return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }

    // Fills class_ (-1: no material) and the members of each class in list order; false when
    // no class has two members, so the merge leaves the order as it is.
    bool Classify(ozmRenderItem** it, int n)
    {
        int bits = 4;
        while ((size_t{1} << bits) < 2 * static_cast<size_t>(n))
            ++bits;
        const size_t capacity = size_t{1} << bits;
        keys_.assign(capacity, nullptr);
        firstClass_.resize(capacity);
        class_.assign(static_cast<size_t>(n), -1);
        reps_.clear();
        nextClass_.clear();
        counts_.clear();
        bool shared = false;
        for (int x = 0; x < n; ++x) {
            const ozmRenderMaterial* m = it[x]->material;
            if (!m)
                continue;
            size_t h = Slot(m, bits);
            while (keys_[h] && keys_[h] != m)
                h = (h + 1) & (capacity - 1);
            int found = -1;
            if (!keys_[h]) {
                keys_[h] = m;
                firstClass_[h] = found = NewClass(x);
            } else {
                for (int c = firstClass_[h];; c = nextClass_[static_cast<size_t>(c)]) {
                    if (it[x]->SameSamplerOptions(*it[reps_[static_cast<size_t>(c)]])) {
                        found = c;
                        shared = true;
                        break;
                    }
                    if (nextClass_[static_cast<size_t>(c)] < 0) {
                        found = NewClass(x);
                        nextClass_[static_cast<size_t>(c)] = found;
                        break;
                    }
                }
            }
            class_[static_cast<size_t>(x)] = found;
            ++counts_[static_cast<size_t>(found)];
        }
        if (!shared)
            return false;
        const size_t classCount = counts_.size();
        memberStart_.assign(classCount + 1, 0);
        for (size_t c = 0; c < classCount; ++c)
            memberStart_[c + 1] = memberStart_[c] + counts_[c];
        members_.resize(static_cast<size_t>(memberStart_.back()));
        memberEnd_.assign(memberStart_.begin(), memberStart_.end() - 1);
        for (int x = 0; x < n; ++x)
            if (class_[static_cast<size_t>(x)] >= 0)
                members_[static_cast<size_t>(
                    memberEnd_[static_cast<size_t>(class_[static_cast<size_t>(x)])]++)] = x;
        return true;
    }

    int NewClass(int rep)
    {
        reps_.push_back(rep);
        nextClass_.push_back(-1);
        counts_.push_back(0);
        return static_cast<int>(reps_.size()) - 1;
    }

    // Gathers the matches of the head at place h behind it; returns how many.
    int Gather(ozmRenderItem** it, int h)
    {
        const int c = classAt_[static_cast<size_t>(h)];
        const ozmRenderItem* head = it[h];
        // The class's items behind the head, but for copies of the head itself (an item queued
        // twice): all of them are gathered now, so later heads of the class (such copies) find
        // none.
        places_.clear();
        int last = h;
        for (int k = memberStart_[static_cast<size_t>(c)]; k < memberEnd_[static_cast<size_t>(c)]; ++k) {
            const int place = placeOf_[static_cast<size_t>(members_[static_cast<size_t>(k)])];
            if (place > h && it[place] != head) {
                places_.push_back(place);
                last = std::max(last, place);
            }
        }
        memberEnd_[static_cast<size_t>(c)] = memberStart_[static_cast<size_t>(c)];
        const int count = static_cast<int>(places_.size());
        if (count == 0)
            return 0;
        int log = 1;
        while ((1 << log) < count)
            ++log;
        int group = h;
        if (last - h <= 2 * count * log) {
            for (int j = h + 1; group < h + count; ++j)
                if (classAt_[static_cast<size_t>(j)] == c && it[j] != head)
                    MoveMatch(it, ++group, j);
        } else {
            std::sort(places_.begin(), places_.end());
            for (int place : places_)
                MoveMatch(it, ++group, place);
        }
        return count;
    }

    // Puts the match at place b at place a (whose item goes to b) and clears its set-up flag.
    void MoveMatch(ozmRenderItem** it, int a, int b)
    {
        it[b]->applyMaterial = 0;
        std::swap(it[a], it[b]);
        std::swap(classAt_[static_cast<size_t>(a)], classAt_[static_cast<size_t>(b)]);
        std::swap(slotAt_[static_cast<size_t>(a)], slotAt_[static_cast<size_t>(b)]);
        placeOf_[static_cast<size_t>(slotAt_[static_cast<size_t>(a)])] = a;
        placeOf_[static_cast<size_t>(slotAt_[static_cast<size_t>(b)])] = b;
    }

    std::vector<const ozmRenderMaterial*> keys_;
    std::vector<int> firstClass_, class_, reps_, nextClass_, counts_, memberStart_, memberEnd_, members_;
    std::vector<int> slotAt_, placeOf_, classAt_, places_;
};

// The merge's working arrays, kept between frames.
void MergeEqualMaterials(ozmRenderItem** it, int n)
{
    static MaterialMerge merge;
    merge.Run(it, n);
}

} // namespace

ozmRenderList::ozmRenderList() : items(500) {}

void ozmRenderList::Add(ozmRenderItem* item)
{
    item->applyMaterial = 1;
    items.Add(item);
}

bool ozmRenderList::Remove(ozmRenderItem* item)
{
    for (int i = 0; i < items.count; ++i) {
        if (items[i] != item)
            continue;
        for (int j = i + 1; j < items.count; ++j)
            items[j - 1] = items[j];
        --items.count;
        return true;
    }
    return false;
}

void ozmRenderList::Sort(const ozmVector3* camera)
{
    ozmRenderItem** it = items.Data();
    const int n = items.count;
    if (!it || n < 2)
        return;

    if (merge)
        MergeEqualMaterials(it, n);

    if (byDistance && camera) {
        for (int i = 0; i < n; ++i) {
            ozmRenderItem* x = it[i];
            x->distance = 0.0f;
            if (x->worldMatrix) {
                const float dx = camera->x - x->worldMatrix->m[12];
                const float dy = camera->y - x->worldMatrix->m[13];
                const float dz = camera->z - x->worldMatrix->m[14];
                x->distance = dx * dx + dy * dy + dz * dz;
            }
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (it[j] != it[i] && it[j]->distance >= it[i]->distance)
                    std::swap(it[i], it[j]);
    }

    if (byPriority) {
        // A list already in order would see no exchange: skip the quadratic pass.
        bool ordered = true;
        for (int i = 1; i < n && ordered; ++i)
            ordered = it[i - 1]->priority <= it[i]->priority;
        if (!ordered)
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (it[j] != it[i] && it[j]->priority < it[i]->priority)
                        std::swap(it[i], it[j]);
    }
}

#include "engine/render/queue/ozmrenderqueue.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The merge gathers, for each item in turn (the head), every later item of the same material
// and sampler options directly behind it, exchanging each match with the item right behind the
// head's group. Seen from the items after the head, the non-matching ones form a queue: each
// is appended in turn, and each match moves the queue's front to its back. Done with an array
// that is a scan of the whole tail per head (quadratic when every item has its own material);
// done here with the tail as an implicit treap, so that a head costs O(c log n) for its c
// matches: the tail is cut at the matches into runs, the runs are laid into a ring of slices
// following the queue's rule, and the ring read from its front is the new tail.
//
// Classes of equal items are found once: by material, then by comparing sampler options with
// each class's first item (the options comparison is an equivalence for meshes).
class MaterialMerge {
public:
    void Run(ozmRenderItem** it, int n)
    {
        if (!Classify(it, n))
            return;
        items_.assign(it, it + n);
        Build(n);
        order_.clear();
        int root = 0 < n ? rootAll_ : -1;
        while (root >= 0) {
            int head = -1, tail = -1;
            Split(root, 1, head, tail);
            order_.push_back(head);
            root = Gather(head, tail);
        }
        for (int i = 0; i < n; ++i)
            it[i] = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
    }

private:
    struct Node {
        int left = -1, right = -1, parent = -1, size = 1;
        uint32_t prio = 0;
    };
    struct Slice {
        int root, prev, next;
    };

    // Fills class_ (-1: no material) and the members of each class; false when no class has
    // two members, so the merge leaves the order as it is.
    bool Classify(ozmRenderItem** it, int n)
    {
        byMaterial_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            byMaterial_[static_cast<size_t>(i)] = i;
        std::sort(byMaterial_.begin(), byMaterial_.end(), [it](int a, int b) {
            const auto ma = reinterpret_cast<uintptr_t>(it[a]->material);
            const auto mb = reinterpret_cast<uintptr_t>(it[b]->material);
            return ma != mb ? ma < mb : a < b;
        });
        class_.assign(static_cast<size_t>(n), -1);
        reps_.clear();
        memberStart_.clear();
        counts_.clear();
        bool shared = false;
        int classCount = 0;
        for (size_t k = 0; k < byMaterial_.size(); ++k) {
            const int x = byMaterial_[k];
            if (!it[x]->material)
                continue;
            if (k == 0 || it[byMaterial_[k - 1]]->material != it[x]->material)
                reps_.clear();
            int found = -1;
            for (int r : reps_)
                if (it[x]->SameSamplerOptions(*it[r])) {
                    found = class_[static_cast<size_t>(r)];
                    break;
                }
            if (found < 0) {
                found = classCount++;
                reps_.push_back(x);
                counts_.push_back(0);
            } else {
                shared = true;
            }
            class_[static_cast<size_t>(x)] = found;
            ++counts_[static_cast<size_t>(found)];
        }
        if (!shared)
            return false;
        memberStart_.assign(static_cast<size_t>(classCount) + 1, 0);
        for (int c = 0; c < classCount; ++c)
            memberStart_[static_cast<size_t>(c) + 1] =
                memberStart_[static_cast<size_t>(c)] + counts_[static_cast<size_t>(c)];
        members_.resize(static_cast<size_t>(memberStart_.back()));
        counts_.assign(memberStart_.begin(), memberStart_.end() - 1); // now the fill positions
        for (int x : byMaterial_)
            if (class_[static_cast<size_t>(x)] >= 0)
                members_[static_cast<size_t>(
                    counts_[static_cast<size_t>(class_[static_cast<size_t>(x)])]++)] = x;
        return true;
    }

    // Gathers head's matches from tail behind head (into order_) and returns the new tail.
    int Gather(int head, int tail)
    {
        const int c = class_[static_cast<size_t>(head)];
        if (c < 0 || tail < 0)
            return tail;
        matches_.clear();
        const ozmRenderItem* headItem = items_[static_cast<size_t>(head)];
        for (int k = memberStart_[static_cast<size_t>(c)]; k < memberStart_[static_cast<size_t>(c) + 1];
             ++k) {
            const int m = members_[static_cast<size_t>(k)];
            if (m != head && !done_[static_cast<size_t>(m)] && items_[static_cast<size_t>(m)] != headItem)
                matches_.push_back({Rank(m), m});
        }
        done_[static_cast<size_t>(head)] = 1;
        if (matches_.empty())
            return tail;
        std::sort(matches_.begin(), matches_.end());
        for (const auto& match : matches_) {
            done_[static_cast<size_t>(match.second)] = 1;
            items_[static_cast<size_t>(match.second)]->applyMaterial = 0;
            order_.push_back(match.second);
        }
        // Cut the tail into the runs between the matches, from the back so the ranks hold.
        runs_.assign(matches_.size() + 1, -1);
        int rest = tail;
        for (size_t t = matches_.size(); t-- > 0;) {
            int front = -1, from = -1, match = -1, after = -1;
            Split(rest, matches_[t].first, front, from);
            Split(from, 1, match, after);
            runs_[t + 1] = after;
            rest = front;
        }
        runs_[0] = rest;

        // Lay the runs into the ring: each run goes in before the cursor, each match moves the
        // cursor on by one.
        slices_.clear();
        int cursor = -1, offset = 0;
        for (size_t t = 0; t < runs_.size(); ++t) {
            if (t > 0 && cursor >= 0 &&
                ++offset == t_[static_cast<size_t>(slices_[static_cast<size_t>(cursor)].root)].size) {
                cursor = slices_[static_cast<size_t>(cursor)].next;
                offset = 0;
            }
            const int run = runs_[t];
            if (run < 0)
                continue;
            if (cursor < 0) {
                slices_.push_back({run, 0, 0});
                cursor = 0;
                continue;
            }
            if (offset > 0) {
                int left = -1, right = -1;
                Split(slices_[static_cast<size_t>(cursor)].root, offset, left, right);
                slices_[static_cast<size_t>(cursor)].root = left;
                cursor = Insert(slices_[static_cast<size_t>(cursor)].next, right);
                offset = 0;
            }
            Insert(cursor, run);
        }
        if (cursor < 0)
            return -1; // the tail held only matches
        // The ring read from the cursor.
        int left = -1, first = -1;
        Split(slices_[static_cast<size_t>(cursor)].root, offset, left, first);
        int result = first;
        for (int s = slices_[static_cast<size_t>(cursor)].next; s != cursor;
             s = slices_[static_cast<size_t>(s)].next)
            result = Merge(result, slices_[static_cast<size_t>(s)].root);
        result = Merge(result, left);
        t_[static_cast<size_t>(result)].parent = -1;
        return result;
    }

    // Puts a slice holding root in the ring before slice `before`; returns its index.
    int Insert(int before, int root)
    {
        const int index = static_cast<int>(slices_.size());
        const int prev = slices_[static_cast<size_t>(before)].prev;
        slices_.push_back({root, prev, before});
        slices_[static_cast<size_t>(prev)].next = index;
        slices_[static_cast<size_t>(before)].prev = index;
        return index;
    }

    void Build(int n)
    {
        t_.assign(static_cast<size_t>(n), Node{});
        done_.assign(static_cast<size_t>(n), 0);
        uint32_t seed = 2463534242u;
        rootAll_ = -1;
        for (int i = 0; i < n; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            t_[static_cast<size_t>(i)].prio = seed;
            rootAll_ = Merge(rootAll_, i);
        }
    }

    int Size(int x) const { return x < 0 ? 0 : t_[static_cast<size_t>(x)].size; }

    void Pull(int x)
    {
        Node& node = t_[static_cast<size_t>(x)];
        node.size = 1 + Size(node.left) + Size(node.right);
        if (node.left >= 0)
            t_[static_cast<size_t>(node.left)].parent = x;
        if (node.right >= 0)
            t_[static_cast<size_t>(node.right)].parent = x;
    }

    int Merge(int a, int b)
    {
        const int root = MergeNodes(a, b);
        if (root >= 0)
            t_[static_cast<size_t>(root)].parent = -1;
        return root;
    }

    int MergeNodes(int a, int b)
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (t_[static_cast<size_t>(a)].prio > t_[static_cast<size_t>(b)].prio) {
            t_[static_cast<size_t>(a)].right = MergeNodes(t_[static_cast<size_t>(a)].right, b);
            Pull(a);
            return a;
        }
        t_[static_cast<size_t>(b)].left = MergeNodes(a, t_[static_cast<size_t>(b)].left);
        Pull(b);
        return b;
    }

    // The first k nodes of x into a, the rest into b.
    void Split(int x, int k, int& a, int& b)
    {
        SplitNodes(x, k, a, b);
        if (a >= 0)
            t_[static_cast<size_t>(a)].parent = -1;
        if (b >= 0)
            t_[static_cast<size_t>(b)].parent = -1;
    }

    void SplitNodes(int x, int k, int& a, int& b)
    {
        if (x < 0) {
            a = b = -1;
            return;
        }
        Node& node = t_[static_cast<size_t>(x)];
        if (Size(node.left) >= k) {
            SplitNodes(node.left, k, a, t_[static_cast<size_t>(x)].left);
            Pull(x);
            b = x;
        } else {
            SplitNodes(node.right, k - Size(node.left) - 1, t_[static_cast<size_t>(x)].right, b);
            Pull(x);
            a = x;
        }
    }

    // Position of x in its tree.
    int Rank(int x) const
    {
        int rank = Size(t_[static_cast<size_t>(x)].left);
        for (int p = t_[static_cast<size_t>(x)].parent; p >= 0; x = p, p = t_[static_cast<size_t>(p)].parent)
            if (t_[static_cast<size_t>(p)].right == x)
                rank += Size(t_[static_cast<size_t>(p)].left) + 1;
        return rank;
    }

    std::vector<ozmRenderItem*> items_;
    std::vector<Node> t_;
    std::vector<uint8_t> done_;
    std::vector<int> byMaterial_, class_, reps_, counts_, memberStart_, members_, order_, runs_;
    std::vector<std::pair<int, int>> matches_;
    std::vector<Slice> slices_;
    int rootAll_ = -1;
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

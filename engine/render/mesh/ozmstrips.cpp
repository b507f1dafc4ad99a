/*
 * Converts indexed triangle lists to strips and strips back to lists; each call works only on its
 * own job record and local tables. BuildTriangleStrips checks the job, then a Builder runs three
 * steps in a fixed order. FindNeighbours links each triangle to the neighbours across its edges
 * that wind the same way. Build grows runs, starting from the triangles with the fewest unused
 * neighbours. Finish copies the indices, corner ids and strip table into new arrays. Every write
 * goes through a fixed-capacity StripOutput whose overflow flag makes the whole build fail instead
 * of writing past it.
 */
#include "engine/render/mesh/ozmstrips.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Indexed by edge number, where edge e runs from vertex e to vertex (e + 1) % 3; the opposite
// vertex is the one new index a neighbour adds to the strip.
constexpr int kOpposite[3] = {2, 0, 1}; // the vertex opposite edge 0, 1, 2

// Output indices (and corner ids) with every write checked against the size set aside.
class StripOutput {
public:
    // Without corner ids, corners_ stays empty, and every corner access tests for that instead of
    // keeping a separate flag.
    StripOutput(size_t capacity, bool cornerIds) : indices_(capacity), corners_(cornerIds ? capacity : 0) {}

    void Put(uint32_t index, uint32_t corner)
    {
        // Past capacity nothing is written and the flag stays set, so Build stops early and Finish
        // fails.
        if (size_ >= indices_.size()) {
            overflow_ = true;
            return;
        }
        indices_[size_] = index;
        if (!corners_.empty())
            corners_[size_] = corner;
        ++size_;
    }
    // Repeating the last index adds a degenerate triangle; it pads a run to even length and is the
    // first half of a joint. It does nothing on an empty output.
    void RepeatLast()
    {
        if (size_ > 0)
            Put(indices_[size_ - 1], corners_.empty() ? 0 : corners_[size_ - 1]);
    }
    // Turns x, y, z at the end into x, y, x, z.
    void Swap()
    {
        // Example: 4, 7, 9 becomes 4, 7, 4, 9; the following triangles are (4,7,4), then (7,4,9),
        // drawn as (4,7,9), so the next index builds across (4,9) instead of (7,9).
        if (size_ < 3)
            return;
        const uint32_t z = indices_[size_ - 1];
        const uint32_t zc = corners_.empty() ? 0 : corners_[size_ - 1];
        indices_[size_ - 1] = indices_[size_ - 3];
        if (!corners_.empty())
            corners_[size_ - 1] = corners_[size_ - 3];
        Put(z, zc);
    }
    uint32_t Last() const { return indices_[size_ - 1]; }
    uint32_t LastCorner() const { return corners_.empty() ? 0 : corners_[size_ - 1]; }
    uint32_t At(size_t i) const { return indices_[i]; }
    size_t Size() const { return size_; }
    bool Overflowed() const { return overflow_; }
    bool HasCorners() const { return !corners_.empty(); }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<uint32_t>& Corners() const { return corners_; }

private:
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> corners_;
    size_t size_ = 0;
    bool overflow_ = false;
};

// Allocates at least one element, so an empty output still yields an array for the caller to
// delete[]. It copies only count entries and returns null when allocation fails.
uint32_t* NewCopy(const std::vector<uint32_t>& v, size_t count)
{
    uint32_t* p = new (std::nothrow) uint32_t[count == 0 ? 1 : count];
    if (p && count > 0)
        std::memcpy(p, v.data(), count * sizeof(uint32_t));
    return p;
}

// One strip build. table_ collects a (start, length) pair per strip, and its last entry is the
// strip still being filled.
class Builder {
public:
    Builder(ozmStripBuilder& job)
        : job_(job), tris_(static_cast<size_t>(job.triangleCount)),
          out_(static_cast<size_t>(job.triangleCount) * 6, job.cornerIds)
    {
        // A joint or new run is only added while the strip is at most limit_ long. With
        // maxStripLength 10, limit_ is 4: a strip of 4 takes a joint (6), a run's first triangle
        // (9) and one more triangle (10) before it closes, so the six held back keep strips within
        // the maximum.
        limit_ = job.maxStripLength - 6;
        // The first strip's entry opens at offset 0; CloseStrip fills in its length and opens the
        // next one.
        table_.push_back({0, 0});
    }

    void FindNeighbours();
    void Build();
    bool Finish(int32_t& strips);

private:
    bool HasReverseEdge(const ozmTriangleRecord& t, uint32_t a, uint32_t b, int& edge) const;
    void Link(int32_t t, int e, int32_t other);
    void StartRun(int32_t s);
    void Retire(int32_t t);
    int32_t StripLength() const { return static_cast<int32_t>(out_.Size()) - stripStart_; }
    void CloseStrip();

    ozmStripBuilder& job_;
    std::vector<ozmTriangleRecord> tris_;
    std::vector<std::vector<int32_t>> vertexEdges_; // edge records through each vertex
    std::vector<int32_t> edgeFirst_;                // each edge record's first triangle
    StripOutput out_;
    std::vector<std::pair<int32_t, int32_t>> table_;
    int32_t limit_ = 0;
    int32_t stripStart_ = 0;
    int32_t runsInStrip_ = 0;
    int32_t closed_ = 0;
};

// Looks in t for the edge running from b to a, opposite to the querying edge a to b. Only such a
// triangle winds the same way, so triangles facing opposite ways over an edge are never linked.
bool Builder::HasReverseEdge(const ozmTriangleRecord& t, uint32_t a, uint32_t b, int& edge) const
{
    for (int e = 0; e < 3; ++e) {
        if (t.vertex[e] == b && t.vertex[(e + 1) % 3] == a) {
            edge = e;
            return true;
        }
    }
    return false;
}

// Fills the first free slot and counts it in remaining; if all three slots are taken, the link is
// dropped.
void Builder::Link(int32_t t, int e, int32_t other)
{
    ozmTriangleRecord& r = tris_[static_cast<size_t>(t)];
    for (int slot = 0; slot < 3; ++slot) {
        if (r.neighbour[slot] == -1) {
            r.neighbour[slot] = other;
            r.neighbourEdge[slot] = e;
            ++r.remaining;
            return;
        }
    }
}

// Each edge gets one record, listed under both its endpoints, the first time it is seen. Example:
// triangle 0 = (1,2,3) opens records for (1,2), (2,3) and (3,1). Triangle 1 = (2,1,4) finds the
// record shared by vertices 2 and 1, sees that triangle 0 runs 1 to 2, and the two link over edge
// 0 of each.
void Builder::FindNeighbours()
{
    vertexEdges_.resize(static_cast<size_t>(job_.vertexCount));
    for (int32_t t = 0; t < job_.triangleCount; ++t) {
        ozmTriangleRecord& r = tris_[static_cast<size_t>(t)];
        r.number = t;
        for (int c = 0; c < 3; ++c) {
            r.vertex[c] = job_.indices[3 * static_cast<size_t>(t) + static_cast<size_t>(c)];
            // Corner id 3t + c is this index's position in the input list; it travels with the
            // vertex through rotations into the output.
            r.corner[c] = static_cast<uint32_t>(3 * t + c);
        }
        // A triangle with a repeated index draws nothing. It is left out of the strips: linked,
        // a run could step through it and lose the winding of the triangles after it, and
        // written, its repeats read back as joints and turn into triangles that were never there.
        if (r.vertex[0] == r.vertex[1] || r.vertex[1] == r.vertex[2] || r.vertex[0] == r.vertex[2]) {
            r.used = true;
            continue;
        }
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = r.vertex[e];
            const uint32_t b = r.vertex[(e + 1) % 3];
            bool paired = false;
            for (int32_t ea : vertexEdges_[a]) {
                for (int32_t eb : vertexEdges_[b]) {
                    if (ea != eb)
                        continue;
                    const int32_t other = edgeFirst_[static_cast<size_t>(ea)];
                    int otherEdge = -1;
                    // A triangle is never its own neighbour (only degenerate ones could try).
                    if (other == t || !HasReverseEdge(tris_[static_cast<size_t>(other)], a, b, otherEdge))
                        continue;
                    Link(t, e, other);
                    Link(other, otherEdge, t);
                    paired = true;
                    break;
                }
                if (paired)
                    break;
            }
            // An edge is unpaired when no record matches, or when the earlier triangle runs it the
            // same way; either case opens a new record.
            if (!paired) {
                edgeFirst_.push_back(t);
                const int32_t id = static_cast<int32_t>(edgeFirst_.size()) - 1;
                vertexEdges_[a].push_back(id);
                vertexEdges_[b].push_back(id);
            }
        }
    }
}

// Marks a triangle used and takes it out of its neighbours' slots.
void Builder::Retire(int32_t t)
{
    ozmTriangleRecord& r = tris_[static_cast<size_t>(t)];
    r.used = true;
    for (int slot = 0; slot < 3; ++slot) {
        const int32_t n = r.neighbour[slot];
        if (n < 0)
            continue;
        // Two triangles over the same three vertices can be linked more than once: every link goes.
        ozmTriangleRecord& nr = tris_[static_cast<size_t>(n)];
        // k advances only past slots that do not match, so after a shift the same slot is tested
        // again, and the emptied last slot is set to -1.
        for (int k = 0; k < 3;) {
            if (nr.neighbour[k] != t) {
                ++k;
                continue;
            }
            for (int m = k; m < 2; ++m) {
                nr.neighbour[m] = nr.neighbour[m + 1];
                nr.neighbourEdge[m] = nr.neighbourEdge[m + 1];
            }
            nr.neighbour[2] = -1;
            nr.neighbourEdge[2] = -1;
            --nr.remaining;
        }
    }
}

// Both callers pad to an even length first, so the next strip starts at offset 0 with no joint.
void Builder::CloseStrip()
{
    table_.back().second = StripLength();
    ++closed_;
    stripStart_ = static_cast<int32_t>(out_.Size());
    table_.push_back({stripStart_, 0});
}

// Grows one run from triangle s. Each step retires the current triangle, picks a linked neighbour,
// and writes that neighbour's one new index. The run stops when no neighbour fits or the strip
// passes limit_.
void Builder::StartRun(int32_t s)
{
    ozmTriangleRecord& start = tris_[static_cast<size_t>(s)];
    OrientStartTriangle(start, tris_.data());

    int32_t length = StripLength();
    // Within the limit, a later run is joined by repeating the last index and then its own first
    // index. Over the limit, the strip is padded to even and closed, and the run opens the next
    // strip with no joint.
    if (length <= limit_) {
        if (runsInStrip_ > 0) {
            out_.RepeatLast();
            out_.Put(start.vertex[0], start.corner[0]);
        }
    } else {
        if (length & 1)
            out_.RepeatLast();
        CloseStrip();
        runsInStrip_ = 0;
    }
    const size_t runStart = out_.Size();
    for (int c = 0; c < 3; ++c)
        out_.Put(start.vertex[c], start.corner[c]);
    ++runsInStrip_;

    int32_t cur = s;
    for (;;) {
        ozmTriangleRecord& cr = tris_[static_cast<size_t>(cur)];
        int32_t best = -1;
        int bestScore = -100;
        bool bestSwap = false;
        int bestEdge = -1; // the winner's edge toward cur
        for (int slot = 0; slot < 3; ++slot) {
            const int32_t n = cr.neighbour[slot];
            if (n < 0)
                continue;
            const ozmTriangleRecord& nr = tris_[static_cast<size_t>(n)];
            const int e = cr.neighbourEdge[slot];
            const uint32_t a = cr.vertex[e];
            const uint32_t b = cr.vertex[(e + 1) % 3];
            // cur's shared edge as an unordered pair; it is used both to find n's matching edge
            // and to test which output indices it covers.
            auto sameEdge = [&](uint32_t p, uint32_t q) { return (p == a && q == b) || (p == b && q == a); };
            bool linked = false;
            int back = -1; // n's edge toward cur: the one over the same two vertices
            for (int k = 0; k < 3; ++k) {
                if (nr.neighbour[k] != cur)
                    continue;
                linked = true;
                const int ke = nr.neighbourEdge[k];
                if (ke >= 0 && sameEdge(nr.vertex[ke], nr.vertex[(ke + 1) % 3]))
                    back = ke;
            }
            if (nr.remaining == 0 || !linked)
                break; // the best so far stands
            if (back == -1)
                continue;
            const size_t n0 = out_.Size();
            // In place means the shared edge is the strip's last two indices, so n's opposite
            // vertex can simply be appended.
            const bool inPlace = sameEdge(out_.At(n0 - 2), out_.At(n0 - 1));
            // A swap (x, y, z -> x, y, x, z) only reaches a neighbour across (x, z); one across
            // (x, y) would come out as a triangle that is not in the input.
            if (!inPlace && !sameEdge(out_.At(n0 - 3), out_.At(n0 - 1)))
                continue;
            // In-place extensions beat swaps by four points, and among equals the neighbour with
            // fewer unused neighbours wins; ties keep the earlier slot. Example: in place with
            // remaining 2 scores 0, and a swap with remaining 1 scores -3.
            const int score = (inPlace ? 2 : -2) - nr.remaining;
            if (score > bestScore) {
                bestScore = score;
                best = n;
                bestSwap = !inPlace;
                bestEdge = back;
            }
        }
        // cur leaves every neighbour's slots and remaining count before the next step scores them.
        Retire(cur);
        if (best < 0)
            break;
        const ozmTriangleRecord& w = tris_[static_cast<size_t>(best)];
        if (bestSwap)
            out_.Swap();
        // Only the winner's vertex opposite the shared edge is new; after any swap, the other two
        // are already the last two indices.
        out_.Put(w.vertex[kOpposite[bestEdge]], w.corner[kOpposite[bestEdge]]);
        if (StripLength() <= limit_) {
            cur = best;
            continue;
        }
        // The winner is complete in this strip; the next run opens the next strip.
        Retire(best);
        if (StripLength() & 1)
            out_.RepeatLast();
        CloseStrip();
        break;
    }
    // An odd run length is padded, so after its two joint indices the next run again starts at an
    // even offset.
    if ((out_.Size() - runStart) & 1)
        out_.RepeatLast();
}

// Runs start from unused triangles with at most k unused neighbours. k climbs from 1 to 3 only
// while a pass starts nothing and drops back to 1 after any run, so chain ends go before
// interiors. Since remaining never exceeds 3, a pass at k = 3 that starts nothing means every
// triangle is used.
void Builder::Build()
{
    int k = 1;
    while (k < 4) {
        bool started = false;
        for (int32_t t = 0; t < job_.triangleCount; ++t) {
            const ozmTriangleRecord& r = tris_[static_cast<size_t>(t)];
            // r is read afresh each time, so triangles taken by an earlier run in the same pass
            // are skipped.
            if (!r.used && r.remaining <= k) {
                StartRun(t);
                started = true;
            }
        }
        k = started ? 1 : k + 1;
        if (out_.Overflowed())
            return;
    }
}

bool Builder::Finish(int32_t& strips)
{
    if (out_.Overflowed())
        return false;
    // A zero final length stays in the table as an empty entry and is counted in stripTableEntries
    // but not in strips. With no triangles, the arrays are written and 0 strips are reported.
    table_.back().second = StripLength();
    strips = closed_ + (table_.back().second != 0 ? 1 : 0);

    // Without compact, the arrays keep their full capacity with a zero tail; outIndexCount gives
    // how many entries are filled.
    const size_t written = job_.compact ? out_.Size() : out_.Indices().size();
    uint32_t* indices = NewCopy(out_.Indices(), written);
    uint32_t* corners = out_.HasCorners() ? NewCopy(out_.Corners(), written) : nullptr;
    int32_t* table = new (std::nothrow) int32_t[table_.size() * 2];
    // On failure, whatever was allocated is freed and the job's output fields keep their old
    // values.
    if (!indices || (out_.HasCorners() && !corners) || !table) {
        delete[] indices;
        delete[] corners;
        delete[] table;
        return false;
    }
    for (size_t i = 0; i < table_.size(); ++i) {
        table[2 * i] = table_[i].first;
        table[2 * i + 1] = table_[i].second;
    }
    job_.outIndices = indices;
    job_.outCornerIds = corners;
    job_.stripTable = table;
    job_.stripTableEntries = static_cast<int32_t>(table_.size());
    job_.outIndexCount = static_cast<int32_t>(out_.Size());
    return true;
}

} // namespace

// Picks the neighbour with the fewest remaining neighbours, a later slot winning ties. It rotates
// s so the shared edge becomes edge 1, the last two indices written; rotating keeps the winding.
// With no neighbour, the edge 0 rotation is applied.
void OrientStartTriangle(ozmTriangleRecord& s, const ozmTriangleRecord* all)
{
    int chosen = -1;
    int fewest = 10;
    for (int slot = 0; slot < 3; ++slot) {
        const int32_t n = s.neighbour[slot];
        if (n < 0)
            continue;
        if (all[n].remaining <= fewest) {
            fewest = all[n].remaining;
            chosen = slot;
        }
    }
    const int edge = chosen < 0 ? 0 : s.neighbourEdge[chosen];
    if (edge == 1)
        return;
    // edge 2: (second, third, first); edge 0 or no neighbour: (third, first, second).
    const int from = edge == 2 ? 1 : 2;
    // Maps old edge numbers to new ones. For edge 2 the rotation gives (v1, v2, v0), so old edge
    // 0, (v0, v1), now runs from position 2 to 0 and becomes edge 2.
    const int edgeMap[2][3] = {{2, 0, 1}, {1, 2, 0}};
    const int* map = edgeMap[edge == 2 ? 0 : 1];
    uint32_t v[3], c[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = s.vertex[(from + i) % 3];
        c[i] = s.corner[(from + i) % 3];
    }
    for (int i = 0; i < 3; ++i) {
        s.vertex[i] = v[i];
        s.corner[i] = c[i];
        if (s.neighbourEdge[i] >= 0)
            s.neighbourEdge[i] = map[s.neighbourEdge[i]];
    }
}

int32_t BuildTriangleStrips(ozmStripBuilder& job)
{
    if (!job.indices || job.triangleCount < 0)
        return 0;
    if (job.maxStripLength < 10)
        job.maxStripLength = 10;
    // Every index is checked before the builder exists, so no out-of-range index reaches the
    // per-vertex edge lists; the raised maxStripLength stays in the job.
    const size_t count = static_cast<size_t>(job.triangleCount) * 3;
    for (size_t i = 0; i < count; ++i)
        if (job.vertexCount <= 0 || job.indices[i] >= static_cast<uint32_t>(job.vertexCount))
            return 0;

    Builder builder(job);
    builder.FindNeighbours();
    builder.Build();
    int32_t strips = 0;
    return builder.Finish(strips) ? strips : 0;
}

// Tracks the last two strip indices (prev, last) and a parity. A new index equal to prev is read
// as a swap, one equal to last as a joint, and any other as one more triangle wound for its
// position.
int32_t StripsToTriangleList(ozmStripConversion& job)
{
    if (!job.indices)
        return 0;
    const int32_t count = std::max(job.indexCount, 0);
    const uint32_t* s = job.indices;
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(count) * 3);
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) { out.insert(out.end(), {a, b, c}); };

    // With fewer than three indices, no triangle is emitted, yet NewCopy still returns a
    // one-element array.
    if (count >= 3) {
        triangle(s[0], s[1], s[2]);
        uint32_t prev = s[1];
        uint32_t last = s[2];
        int parity = 1;
        int32_t pos = 3;
        int32_t remaining = count - 3;
        while (remaining > 0) {
            const uint32_t c = s[pos++];
            --remaining;
            if (c == prev) {
                // A swap in the strip.
                if (remaining == 0)
                    break;
                const uint32_t d = s[pos++];
                --remaining;
                if (parity & 1)
                    triangle(last, c, d);
                else
                    triangle(last, d, c);
                prev = c;
                last = d;
            } else if (c == last) {
                // A joint of degenerate triangles.
                const bool mark = remaining > 4 && s[pos] == c && s[pos + 1] == c && s[pos + 2] != c;
                if (remaining == 0)
                    break;
                const uint32_t e = s[pos++];
                --remaining;
                if (remaining == 0)
                    break;
                if (e == last && !mark) {
                    ++pos;
                    --remaining;
                    if (remaining == 0)
                        break;
                }
                // After a joint, the next three indices open a fresh triangle at parity 1, as at a
                // strip's start; this happens only when three remain.
                if (remaining >= 3) {
                    triangle(s[pos], s[pos + 1], s[pos + 2]);
                    prev = s[pos + 1];
                    last = s[pos + 2];
                    parity = 1;
                    pos += 3;
                    remaining -= 3;
                }
            } else {
                // The new triangle reuses the last two list indices. For the strip 0, 1, 2, 3, 4
                // this gives (0,1,2), then odd (1,3,2), then even (2,3,4), all wound like the
                // first.
                const size_t n = out.size();
                const uint32_t p = out[n - 2];
                const uint32_t q = out[n - 1];
                if (parity & 1)
                    triangle(p, c, q);
                else
                    triangle(q, p, c);
                prev = last;
                last = c;
                ++parity;
            }
        }
    }

    // At most three list indices per strip index: the list never outgrows its array.
    const size_t written = out.size();
    // Without compact, the list is sized at three per strip index with the tail zero-filled by
    // resize; triangleCount counts only the triangles written.
    const size_t size = job.compact ? written : static_cast<size_t>(count) * 3;
    out.resize(size);
    uint32_t* list = NewCopy(out, size);
    if (!list)
        return 0;
    job.outList = list;
    job.triangleCount = static_cast<int32_t>(written / 3);
    return 1;
}

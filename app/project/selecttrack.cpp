#include "app/project/selecttrack.h"

#include "app/files/textscanner.h"
#include "app/project/takefileio.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>

namespace {

constexpr int32_t kReplaceDistance = 3000;
constexpr int32_t kResetCapacity = 5;
constexpr int32_t kGrowth = 10;

} // namespace

SelectTrack::SelectTrack(const SelectTrack& other)
{
    *this = other;
}

SelectTrack& SelectTrack::operator=(const SelectTrack& other)
{
    if (this == &other)
        return *this;
    Clear();
    if (other.capacity_ > 0) {
        pairs_ = std::make_unique<SelectPair[]>(other.capacity_);
        std::copy(other.pairs_.get(), other.pairs_.get() + other.count_, pairs_.get());
    }
    count_ = other.count_;
    capacity_ = other.capacity_;
    return *this;
}

void SelectTrack::Clear()
{
    pairs_.reset();
    count_ = 0;
    capacity_ = 0;
}

void SelectTrack::Reset()
{
    pairs_ = std::make_unique<SelectPair[]>(kResetCapacity);
    capacity_ = kResetCapacity;
    pairs_[0] = {0, 0};
    count_ = 1;
}

int32_t SelectTrack::CountAtOrBefore(int32_t time) const
{
    if (count_ == 0)
        return 0;
    const SelectPair* end = pairs_.get() + count_;
    return static_cast<int32_t>(std::upper_bound(static_cast<const SelectPair*>(pairs_.get()), end, time,
                                                 [](int32_t t, const SelectPair& p) { return t < p.time; }) -
                                pairs_.get());
}

int32_t SelectTrack::FindAtOrBefore(int32_t time) const
{
    return CountAtOrBefore(time) - 1;
}

int32_t SelectTrack::FindAtOrAfter(int32_t time) const
{
    if (count_ == 0)
        return -1;
    const SelectPair* end = pairs_.get() + count_;
    const SelectPair* at = std::lower_bound(static_cast<const SelectPair*>(pairs_.get()), end, time,
                                            [](const SelectPair& p, int32_t t) { return p.time < t; });
    return at == end ? -1 : static_cast<int32_t>(at - pairs_.get());
}

void SelectTrack::InsertAt(int32_t index, int32_t time, int32_t value)
{
    if (count_ == capacity_) {
        auto grown = std::make_unique<SelectPair[]>(capacity_ + kGrowth);
        if (count_ > 0)
            std::copy(pairs_.get(), pairs_.get() + count_, grown.get());
        pairs_ = std::move(grown);
        capacity_ += kGrowth;
    }
    std::copy_backward(pairs_.get() + index, pairs_.get() + count_, pairs_.get() + count_ + 1);
    pairs_[index] = {time, value};
    ++count_;
}

void SelectTrack::RemoveAt(int32_t index)
{
    std::copy(pairs_.get() + index + 1, pairs_.get() + count_, pairs_.get() + index);
    --count_;
}

void SelectTrack::Insert(int32_t time, int32_t value)
{
    int32_t k = CountAtOrBefore(time);
    if (k > 0) {
        SelectPair& inEffect = pairs_[k - 1];
        if (std::llabs(static_cast<int64_t>(inEffect.time) - time) < kReplaceDistance) {
            inEffect = {time, value};
            Merge();
            return;
        }
    }
    InsertAt(k, time, value);
    Merge();
}

void SelectTrack::InsertExact(int32_t time, int32_t value)
{
    int32_t k = CountAtOrBefore(time);
    if (k > 0 && pairs_[k - 1].time == time) {
        pairs_[k - 1].value = value;
        Merge();
        return;
    }
    InsertAt(k, time, value);
    Merge();
}

void SelectTrack::SetValueAt(int32_t time, int32_t value)
{
    int32_t j = FindAtOrBefore(time);
    if (j >= 0 && pairs_[j].value != value)
        pairs_[j].value = value;
    Merge();
}

void SelectTrack::Merge()
{
    // One pass: each pair is kept when its value differs from the last pair kept.
    int32_t kept = count_ > 0 ? 1 : 0;
    for (int32_t i = 1; i < count_; ++i) {
        if (pairs_[i].value != pairs_[kept - 1].value)
            pairs_[kept++] = pairs_[i];
    }
    count_ = kept;
}

std::string SelectTrack::FormatSceneTrack() const
{
    TextWriter w;
    w.Int(count_).Text("\n");
    for (int32_t i = 0; i < count_; ++i)
        w.Int(pairs_[i].time).Text(" ").Int(pairs_[i].value).Text("\n");
    return w.Str();
}

std::string SelectTrack::FormatCameraTrack() const
{
    // The trailing number was a reserved field; it is written and never read.
    return FormatSceneTrack() + "0.00";
}

void SelectTrack::ParseSceneTrack(std::string_view text)
{
    ParsePairs(text, false);
}

void SelectTrack::ParseCameraTrack(std::string_view text)
{
    ParsePairs(text, true);
}

namespace {

// The pairs of a track being read, ordered by time. Each pair read is recorded with the same
// rules as Insert and InsertExact, but in logarithmic time, so reading takes n log n at worst
// (and linear time for the ascending times every saved file has) whatever the count.
class PairReader {
public:
    void Record(int32_t time, int32_t value, bool exact)
    {
        auto after = pairs_.upper_bound(time);
        if (after != pairs_.begin()) {
            auto inEffect = std::prev(after);
            const int64_t distance = std::llabs(static_cast<int64_t>(inEffect->first) - time);
            if (inEffect->first == time || (!exact && distance < kReplaceDistance)) {
                // The pair in effect takes the new time and value; no pair lies between them.
                auto changed = inEffect->first == time
                                   ? inEffect
                                   : pairs_.emplace_hint(pairs_.erase(inEffect), time, value);
                changed->second = value;
                MergeAround(changed);
                return;
            }
        }
        MergeAround(pairs_.emplace_hint(after, time, value));
    }

    const std::map<int32_t, int32_t>& Pairs() const { return pairs_; }

private:
    using Iterator = std::map<int32_t, int32_t>::iterator;

    // Only the changed pair and its neighbours can have become equal to the pair before them;
    // the earlier pair of a run is kept, as Merge does.
    void MergeAround(Iterator changed)
    {
        if (changed != pairs_.begin()) {
            auto before = std::prev(changed);
            if (before->second == changed->second) {
                pairs_.erase(changed);
                changed = before;
            }
        }
        auto after = std::next(changed);
        if (after != pairs_.end() && after->second == changed->second)
            pairs_.erase(after);
    }

    std::map<int32_t, int32_t> pairs_;
};

} // namespace

void SelectTrack::ParsePairs(std::string_view text, bool exact)
{
    Clear();
    TextScanner in(text);
    int32_t count = 0;
    if (!in.ReadInt(count))
        return;
    PairReader reader;
    // The count bounds the loop; the data ends it earlier when it holds fewer pairs.
    for (int32_t i = 0; i < count; ++i) {
        int32_t time = 0, value = 0;
        if (!in.ReadInt(time) || !in.ReadInt(value))
            break;
        reader.Record(time, value, exact);
    }
    const auto& pairs = reader.Pairs();
    if (pairs.empty())
        return;
    // The room the pairs would have grown to, one step of 10 at a time.
    count_ = static_cast<int32_t>(pairs.size());
    capacity_ = (count_ + kGrowth - 1) / kGrowth * kGrowth;
    pairs_ = std::make_unique<SelectPair[]>(static_cast<size_t>(capacity_));
    int32_t i = 0;
    for (const auto& [time, value] : pairs)
        pairs_[i++] = {time, value};
}

bool SelectTrack::LoadSceneTrack(const std::string& path)
{
    return LoadFile(path, false);
}

bool SelectTrack::LoadCameraTrack(const std::string& path)
{
    return LoadFile(path, true);
}

bool SelectTrack::LoadFile(const std::string& path, bool exact)
{
    std::string text;
    if (!ReadTakeFile(path, text)) {
        Reset();
        return false;
    }
    ParsePairs(text, exact);
    return true;
}

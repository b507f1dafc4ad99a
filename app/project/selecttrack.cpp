#include "app/project/selecttrack.h"

#include "app/project/takefileio.h"
#include "app/project/textscanner.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kReplaceDistance = 3000;
constexpr int32_t kResetCapacity = 5;
constexpr int32_t kGrowth = 10;

}  // namespace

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
    int32_t k = 0;
    while (k < count_ && pairs_[k].time <= time)
        ++k;
    return k;
}

int32_t SelectTrack::FindAtOrBefore(int32_t time) const
{
    return CountAtOrBefore(time) - 1;
}

int32_t SelectTrack::FindAtOrAfter(int32_t time) const
{
    for (int32_t i = 0; i < count_; ++i) {
        if (pairs_[i].time >= time)
            return i;
    }
    return -1;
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
    int32_t i = 1;
    while (i < count_) {
        if (pairs_[i].value == pairs_[i - 1].value)
            RemoveAt(i);
        else
            ++i;
    }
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

void SelectTrack::ParsePairs(std::string_view text, bool exact)
{
    Clear();
    TextScanner in(text);
    int32_t count = 0;
    if (!in.ReadInt(count))
        return;
    // The count bounds the loop; the data ends it earlier when it holds fewer pairs.
    for (int32_t i = 0; i < count; ++i) {
        int32_t time = 0, value = 0;
        if (!in.ReadInt(time) || !in.ReadInt(value))
            return;
        if (exact)
            InsertExact(time, value);
        else
            Insert(time, value);
    }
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

bool SelectTrack::SaveSceneTrack(const std::string& path) const
{
    return WriteTakeFile(path, FormatSceneTrack());
}

bool SelectTrack::SaveCameraTrack(const std::string& path) const
{
    return WriteTakeFile(path, FormatCameraTrack());
}

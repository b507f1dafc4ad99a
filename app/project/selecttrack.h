// A selection track: the switch points of a take.
//
// A track is a sorted array of (time, value) pairs; a value stays in effect from its pair's
// time until the next pair. Times are millionths of the song (0 the start, 1,000,000 the end),
// values are scene or camera indices. After every change the times ascend and no two
// neighbouring pairs carry the same value (the earlier pair of a run is kept).
//
// States: empty (no array; after construction and Clear), reset (one pair (0, 0) with room for
// 5; after Reset and after loading a missing file), populated. The array grows by 10 pairs.
//
// The take files "scenesel" and "camsel" are read and written here; the project and each scene
// own one track (the camera track also names its scene's location for the file name, which the
// caller passes in as the path).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct SelectPair {
    int32_t time;
    int32_t value;
};

class SelectTrack {
public:
    SelectTrack() = default;
    SelectTrack(const SelectTrack& other);
    SelectTrack& operator=(const SelectTrack& other);

    void Clear();
    void Reset();

    int32_t FindAtOrBefore(int32_t time) const;
    int32_t FindAtOrAfter(int32_t time) const;

    // Records a switch; a switch closer than 3000 after the pair in effect replaces that pair.
    void Insert(int32_t time, int32_t value);
    // Records a switch; only a pair at exactly the same time is replaced (its value).
    void InsertExact(int32_t time, int32_t value);
    // The pair in effect at the time takes the value; then Merge.
    void SetValueAt(int32_t time, int32_t value);
    // Removes every pair whose value equals that of the pair before it.
    void Merge();

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    const SelectPair& Pair(int32_t index) const { return pairs_[index]; }

    // Take files. Loading empties the track first; a missing file leaves the reset track.
    // The take writer saves the tracks in the formats below.
    bool LoadSceneTrack(const std::string& path);
    bool LoadCameraTrack(const std::string& path);

    // The same formats over text, for the take writer and the file readers.
    std::string FormatSceneTrack() const;
    std::string FormatCameraTrack() const;
    void ParseSceneTrack(std::string_view text);
    void ParseCameraTrack(std::string_view text);

private:
    // Scene files insert with the 3000 rule, camera files exactly.
    void ParsePairs(std::string_view text, bool exact);
    bool LoadFile(const std::string& path, bool exact);
    void InsertAt(int32_t index, int32_t time, int32_t value);
    void RemoveAt(int32_t index);
    // Number of leading pairs whose time is at or before the given time.
    int32_t CountAtOrBefore(int32_t time) const;

    std::unique_ptr<SelectPair[]> pairs_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

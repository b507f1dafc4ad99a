// An animation set: the tracks of one animated object, chained through ozmAnimTrack::next.
//
// The set holds as many references on each of its tracks as it has itself: AddTrack gives a
// new track the references it lacks, AddRef passes on to every track, and Release releases
// every track once, unlinking those that reach 0. At 0 with destroy the set deletes itself;
// a track still referenced from elsewhere then survives on its own.
#pragma once

#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozmobject.h"

#include <cstdint>

class ozmAnimSet : public ozmObject {
public:
    ozmAnimSet() = default;
    ~ozmAnimSet() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;

    // Adds the track and any tracks chained behind it at the end; null adds a new empty track.
    // Returns the (first) track added.
    ozmAnimTrack* AddTrack(ozmAnimTrack* track);
    ozmAnimTrack* GetTrack(int index) const;
    // A new set (count 1) with a clone of every track.
    ozmAnimSet* Clone() const;
    // Bytes the set takes in a saved model.
    int32_t GetSavedSize() const;

    int32_t trackCount = 0;
    ozmAnimTrack* firstTrack = nullptr;
};

/*
 * Keeps the tracks chained from firstTrack holding as many references as the set itself: AddTrack
 * tops up new tracks, AddRef and Release pass every change down the chain, and Release unlinks
 * tracks that reach zero before the set may delete itself.
 */
#include "engine/core/ozmanimset.h"

ozmAnimSet::~ozmAnimSet()
{
    OZM_CHECK_REFS();
    // Tracks still referenced elsewhere outlive the set; they no longer belong to it.
    for (ozmAnimTrack* track = firstTrack; track;) {
        // next is read first because the loop clears each track's link.
        ozmAnimTrack* next = track->next;
        track->owner = nullptr;
        track->next = nullptr;
        track = next;
    }
}

int ozmAnimSet::AddRef(int n)
{
    int count = ozmObject::AddRef(n);
    // Passing the same n to every track keeps each track's count equal to the set's.
    for (ozmAnimTrack* track = firstTrack; track; track = track->next)
        track->AddRef(n);
    return count;
}

int ozmAnimSet::Release(bool destroy)
{
    int count = ozmObject::Release(destroy);
    ozmAnimTrack* previous = nullptr;
    for (ozmAnimTrack* track = firstTrack; track;) {
        ozmAnimTrack* next = track->next;
        if (track->Release(destroy) == 0) {
            // Released with destroy, the track is gone: unlink without touching it.
            (previous ? previous->next : firstTrack) = next;
            if (!destroy) {
                track->next = nullptr;
                track->owner = nullptr;
            }
            --trackCount;
        } else {
            previous = track;
        }
        track = next;
    }
    // The set is deleted only after the walk, which still reads firstTrack and trackCount.
    if (count == 0 && destroy)
        delete this;
    return count;
}

ozmAnimTrack* ozmAnimSet::AddTrack(ozmAnimTrack* track)
{
    if (!track)
        track = new ozmAnimTrack;
    ozmAnimTrack* tail = firstTrack;
    while (tail && tail->next)
        tail = tail->next;
    (tail ? tail->next : firstTrack) = track;
    for (ozmAnimTrack* added = track; added; added = added->next) {
        added->owner = this;
        ++trackCount;
        // A track arriving with one reference gets refCount - 1 more: a set at count 3 calls
        // AddRef(2), so the track also ends at 3.
        added->AddRef(refCount - 1);
    }
    return track;
}

ozmAnimTrack* ozmAnimSet::GetTrack(int index) const
{
    if (index < 0)
        return nullptr;
    ozmAnimTrack* track = firstTrack;
    // An index past the end yields null.
    for (int i = 0; track && i < index; ++i)
        track = track->next;
    return track;
}

ozmAnimSet* ozmAnimSet::Clone() const
{
    auto* copy = new ozmAnimSet;
    for (const ozmAnimTrack* track = firstTrack; track; track = track->next)
        copy->AddTrack(track->Clone());
    return copy;
}

int32_t ozmAnimSet::GetSavedSize() const
{
    int32_t size = 4;
    for (const ozmAnimTrack* track = firstTrack; track; track = track->next)
        size += track->GetSavedSize();
    return size;
}

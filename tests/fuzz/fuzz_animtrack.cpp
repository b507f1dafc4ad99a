// Random key lists and clip clocks: keys of every kind added in any order (duplicate and
// backward times included), tangents, reduction, evaluation at random times and clock steps.
// Keys built from finite numbers must evaluate to finite values, and every clock step must
// end (and stay finite) whatever range and speed it is given.
#include "engine/core/ozmanimobject.h"
#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozmenginecore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Hands out the input's bytes in order and zeros once they run out, so each operation can read all
// its fields whatever the length.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int16_t Short() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
    // Fixed-point numbers keep everything finite and bounded, with exact repeats likely.
    float Time() { return Short() / 64.0f; }
    float Value() { return Short() / 256.0f; }
    float Param() { return static_cast<int8_t>(Byte()) / 64.0f; }
    ozmVector3 Vector() { return ozmVector3(Value(), Value(), Value()); }
    ozmQuat Quat() { return ozmQuat(Param(), Param(), Param(), Param()); }
    ozmSplineParams Params() { return {Param(), Param(), Param(), Param(), Param()}; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool Finite(const ozmVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const ozmQuat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A trap makes the fuzzer record the input as a crash.
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Evaluates all three channels at t and requires every component to be finite.
void Evaluate(ozmAnimTrack* track, float t, bool loop)
{
    ozmVector3 p, s;
    ozmQuat r;
    track->EvaluatePosition(t, p, loop);
    track->EvaluateRotation(t, r, loop);
    track->EvaluateScale(t, s, loop);
    Check(Finite(p) && Finite(r) && Finite(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 8192 bytes are skipped.
    if (size > 8192)
        return 0;
    // One engine is kept for all runs; message boxes are turned off so reported errors do not wait
    // for a user.
    static ozmEngineCore engine;
    engine.GetErrorHandler().messageBoxes = false;
    Reader in(data, size);
    auto* set = new ozmAnimSet;
    ozmAnimTrack* track = set->AddTrack(nullptr);

    int steps = 0;
    // At most 400 operations per input.
    while (!in.Done() && steps++ < 400) {
        uint8_t op = in.Byte();
        // Bit 0x80 picks appending over sorted insertion, the low four bits pick the operation,
        // and bit 0x10 turns on looping for evaluations.
        bool append = op & 0x80;
        switch (op & 0x0F) {
        case 0: {
            ozmVector3 v = in.Vector();
            float xyz[3] = {v.x, v.y, v.z};
            track->AddPositionKey(in.Time(), xyz, append);
            break;
        }
        case 1: {
            float t = in.Time();
            ozmVector3 v = in.Vector();
            float xyz[3] = {v.x, v.y, v.z};
            ozmSplineParams p = in.Params();
            track->AddPositionSplineKey(t, xyz, &p, append);
            break;
        }
        case 2: {
            float t = in.Time();
            ozmQuat q = in.Quat();
            track->AddRotationKey(t, &q, append);
            break;
        }
        case 3: {
            float t = in.Time();
            ozmQuat q = in.Quat();
            ozmSplineParams p = in.Params();
            track->AddRotationSplineKey(t, &q, &p, append);
            break;
        }
        case 4: {
            float t = in.Time();
            ozmScaleKey k(t, in.Vector());
            if (append)
                track->scaleKeys.Append(&k, 1);
            else
                track->scaleKeys.Insert(k);
            break;
        }
        case 5: {
            float t = in.Time();
            ozmVector3 v = in.Vector();
            ozmScaleSplineKey k(t, v, in.Params());
            track->scaleSplineKeys.Append(&k, 1);
            // The key goes straight into the array, so the tangents are marked for recomputation
            // by hand.
            track->scaleTangentsDirty = 1;
            break;
        }
        case 6:
            Evaluate(track, in.Time(), op & 0x10);
            break;
        case 7:
            // Tolerance from 0 to 255/512, about 0.5.
            track->ReduceKeys(in.Byte() / 512.0f);
            break;
        case 8:
            track->FixRotationHemispheres();
            break;
        case 9: {
            ozmMorphKey k(in.Time(), nullptr);
            track->morphKeys.Insert(k);
            break;
        }
        case 10: {
            ozmAnimTrack* copy = track->Clone();
            Evaluate(copy, in.Time(), op & 0x10);
            copy->Release(true);
            break;
        }
        case 11:
            // The count guard avoids a modulo by zero; 0 to 3 keys are removed, starting at a
            // random existing key.
            if (track->positionKeys.count > 0)
                track->positionKeys.RemoveKeys(
                    track->positionKeys.keys + in.Byte() % track->positionKeys.count, in.Byte() % 4);
            break;
        case 12: {
            // One clip clock step with arbitrary settings.
            auto* object = new ozmAnimObject;
            object->play.flags = in.Byte() & 0x17;
            object->play.direction = (in.Byte() & 1) ? 1 : -1;
            object->play.rangeStart = in.Time();
            object->play.rangeEnd = in.Time();
            // ldexp scales a byte by 2 to the 0 to 99, giving rates from 0 to about 1.6e32, which
            // are extreme but finite.
            object->play.fps = std::ldexp(static_cast<float>(in.Byte()), static_cast<int>(in.Byte() % 100));
            if (in.Byte() & 1)
                object->play.stopTime = in.Time();
            // Start times as large as about 512 times 2 to the 109, still within float range.
            object->time = std::ldexp(in.Time(), static_cast<int>(in.Byte() % 110));
            object->reverseRequest = in.Byte() & 1;
            object->blending = 1;
            object->blendDuration = in.Param();
            // The engine timer's delta, from 0 to 1, for these four steps.
            engine.GetTimer().delta = in.Byte() / 255.0f;
            for (int i = 0; i < 4; ++i) {
                object->AdvanceTime();
                Check(std::isfinite(object->time));
            }
            // ozmShare adds a reference for the object, so releasing the object leaves the set,
            // which the fuzz loop still uses, alive.
            object->SetAnimSet(ozmShare(set));
            object->currentTrack = set->GetTrack(0);
            object->Evaluate(-1.0f);
            Check(Finite(object->position) && Finite(object->rotation) && Finite(object->scale));
            object->Release(true);
            break;
        }
        default:
            track->positionTangentsDirty = track->rotationTangentsDirty = track->scaleTangentsDirty = 1;
            Evaluate(track, in.Time(), op & 0x10);
            break;
        }
    }
    // A final sweep from -2 to 38.75 in steps of 1.25 covers times before, inside and after most
    // keys.
    for (float t = -2.0f; t < 40.0f; t += 1.25f)
        Evaluate(track, t, false);
    set->Release(true);
    return 0;
}

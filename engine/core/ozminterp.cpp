// Interpolation between a key and its successor, and the spline keys' tangent set-up.
#include "engine/core/ozminterp.h"

#include <cmath>

// Maps a segment fraction onto an ease curve: a quadratic ramp up over the first a, a straight
// middle, and a quadratic ramp down over the last b. Example: a = b = 0.25 gives k = 1/1.5. Then u
// = 0.1 gives 0.0267, u = 0.5 gives 0.5, and u = 0.75 gives 0.833. The pieces meet at u = a (both
// k·a) and at u = 1 - b (both 1 - k·b).
float EaseCurve(float u, float a, float b)
{
    float s = a + b;
    if (s == 0.0f)
        return u;
    // Whole-frame keys land exactly on u = 1, where the last branch would divide 0 by a zero
    // easeTo; the curve ends at 1 in every case.
    if (u >= 1.0f)
        return 1.0f;
    // Ease values summing past 1 are scaled to sum to 1 so the ramps cannot overlap: a = 0.8 and b
    // = 0.4 become 0.667 and 0.333.
    if (s > 1.0f) {
        a /= s;
        b /= s;
    }
    float k = 1.0f / (2.0f - a - b);
    if (u < a)
        return a > 0.0f ? (k / a) * u * u : 0.0f; // only a time before the key reaches a <= 0 here
    if (u < 1.0f - b)
        return k * (2.0f * u - a);
    if (b == 0.0f)
        return 1.0f;
    return 1.0f - (k / b) * (1.0f - u) * (1.0f - u);
}

// Returns four tangent weights from tension, continuity and bias. fp and fn correct for uneven key
// spacing. Example: times 0, 1 and 4 give span 4, fp = 0.5 and fn = 1.5.
template <class Key> ozmTcb TcbCoefficients(const Key* previous, const Key& key, const Key* next)
{
    float fp = 1.0f, fn = 1.0f;
    const ozmSplineParams& p = key.params;
    if (previous && next) {
        float tp = previous->time, tk = key.time, tn = next->time;
        // Across the wrap of a looping channel the neighbour's time is taken relative to the
        // key that closes the loop.
        if (tp > tk && !previous->isLast)
            tp = tp - (previous + 1)->time + tk;
        if (tn < tk && !next->isFirst)
            tn = tn - (next - 1)->time + tk;
        float span = tn - tp;
        // Keys sharing one time (untrusted files have them) count as evenly spaced.
        if (span != 0.0f && std::isfinite(span)) {
            fp = 2.0f * (tk - tp) / span;
            fn = 2.0f * (tn - tk) / span;
        }
        // Continuity magnitude pulls both spacing factors toward 1. With |c| = 1 the spacing is
        // ignored.
        float a = std::fabs(p.continuity);
        fp = fp + a - a * fp;
        fn = fn + a - a * fn;
    }
    // With tension, bias and continuity all zero and even spacing, every weight is 0.5. Each
    // tangent is then the mean of the back and ahead differences.
    float t = p.tension, b = p.bias, c = p.continuity;
    return {
        (1.0f - t) * (1.0f - c) * (1.0f + b) * fp / 2.0f, (1.0f - t) * (1.0f + c) * (1.0f - b) * fp / 2.0f,
        (1.0f - t) * (1.0f + c) * (1.0f + b) * fn / 2.0f, (1.0f - t) * (1.0f - c) * (1.0f - b) * fn / 2.0f};
}

template ozmTcb TcbCoefficients(const ozmPosSplineKey*, const ozmPosSplineKey&, const ozmPosSplineKey*);
template ozmTcb TcbCoefficients(const ozmScaleSplineKey*, const ozmScaleSplineKey&, const ozmScaleSplineKey*);
template ozmTcb TcbCoefficients(const ozmRotSplineKey*, const ozmRotSplineKey&, const ozmRotSplineKey*);

namespace {

// The segment fraction of t after key (whose successor is next). A successor that does not
// lie after the key (duplicate or unordered times) is reached at once.
template <class Key> float SegmentFraction(const Key& key, const Key& next, float t)
{
    float span = next.time - key.time;
    // The negated test also sends a NaN span to the successor's value.
    if (!(span > 0.0f))
        return 1.0f;
    return (t - key.time) / span;
}

// Whether the key gives its own value at t (the last key, or t not after it).
bool HoldsValue(const ozmKey& key, float t)
{
    // Besides picking the key's own value, this keeps the callers from reading past the last key
    // through &key + 1.
    return key.isLast || !(t > key.time);
}

template <class Key> bool LinearVector(const Key& key, float t, ozmVector3& out)
{
    if (HoldsValue(key, t)) {
        out = key.value;
        return true;
    }
    // The successor is the next array element. HoldsValue has already ruled out the last key, so
    // it exists.
    const Key& next = *(&key + 1);
    float u = SegmentFraction(key, next, t);
    out = key.value + (next.value - key.value) * u;
    return true;
}

template <class Key> bool HermiteVector(const Key& key, float t, ozmVector3& out)
{
    if (HoldsValue(key, t)) {
        out = key.value;
        return true;
    }
    const Key& next = *(&key + 1);
    // The key's easeFrom and the successor's easeTo shape this segment only.
    float u = EaseCurve(SegmentFraction(key, next, t), key.params.easeFrom, next.params.easeTo);
    float u2 = u * u, u3 = u2 * u;
    // Hermite basis: at u = 0 only h1 is 1, and at u = 1 only h2 is 1. h3 and h4 scale the
    // tangents and vanish at both ends.
    float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    float h2 = 3.0f * u2 - 2.0f * u3;
    float h3 = u3 - 2.0f * u2 + u;
    float h4 = u3 - u2;
    out = key.value * h1 + next.value * h2 + key.outTangent * h3 + next.inTangent * h4;
    return true;
}

// Tangents of a position or scale spline key; mirrorMissing selects the position rule for a
// missing neighbour (reflect the other one through the key) over the scale rule (copy it).
template <class Key>
bool SetupVectorTangents(Key& key, const Key* previous, const Key* next, bool mirrorMissing)
{
    key.inTangent = ozmVector3();
    key.outTangent = ozmVector3();
    // A lone key keeps zero tangents and reports false.
    if (!previous && !next)
        return false;
    ozmVector3 p, n;
    if (mirrorMissing) {
        // Example: key 5, next 7, no previous. The position rule gives p = 3, so back = ahead = 2.
        // The scale rule gives p = 7, so back = -2 and ahead = 2, and with the 0.5 weights both
        // tangents come out zero.
        p = previous ? previous->value : key.value * 2.0f - next->value;
        n = next ? next->value : key.value * 2.0f - previous->value;
    } else {
        p = previous ? previous->value : next->value;
        n = next ? next->value : p;
    }
    ozmTcb k = TcbCoefficients(previous, key, next);
    ozmVector3 back = key.value - p, ahead = n - key.value;
    key.inTangent = back * k.k0 + ahead * k.k1;
    key.outTangent = back * k.k2 + ahead * k.k3;
    return true;
}

// q and -q give the same rotation. The key takes whichever sign lies nearer, by summed component
// distance, to the previous key's value. Example: previous (0,0,0,1) and key (0,0,0,-1) give d = 2
// and e = 0, so the key is negated.
template <class Key> void FixRotationHemisphere(Key& key)
{
    if (key.isFirst)
        return;
    const Key& previous = *(&key - 1);
    const ozmQuat& k = key.value;
    const ozmQuat& p = previous.value;
    float d = std::fabs(k.x - p.x) + std::fabs(k.y - p.y) + std::fabs(k.z - p.z) + std::fabs(k.w - p.w);
    float e = std::fabs(-k.x - p.x) + std::fabs(-k.y - p.y) + std::fabs(-k.z - p.z) + std::fabs(-k.w - p.w);
    if (d > e)
        key.value = -key.value;
}

ozmQuat Scaled(const ozmQuat& q, float s)
{
    return ozmQuat(q.x * s, q.y * s, q.z * s, q.w * s);
}

ozmQuat Sum(const ozmQuat& a, const ozmQuat& b)
{
    return ozmQuat(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}

} // namespace

// The isSpline flag picks the spline subclass. The static_cast relies on the flag matching the
// key's real type.
bool ozmPosKey::Interpolate(float t, ozmVector3& out) const
{
    if (isSpline)
        return static_cast<const ozmPosSplineKey*>(this)->Interpolate(t, out);
    return LinearVector(*this, t, out);
}

bool ozmScaleKey::Interpolate(float t, ozmVector3& out) const
{
    if (isSpline)
        return static_cast<const ozmScaleSplineKey*>(this)->Interpolate(t, out);
    return LinearVector(*this, t, out);
}

bool ozmRotKey::Interpolate(float t, ozmQuat& out) const
{
    if (isSpline)
        return static_cast<const ozmRotSplineKey*>(this)->Interpolate(t, out);
    if (HoldsValue(*this, t)) {
        out = value;
        return true;
    }
    const ozmRotKey& next = *(this + 1);
    out.Slerp(value, next.value, SegmentFraction(*this, next, t), 0.0f, false);
    return true;
}

bool ozmPosSplineKey::Interpolate(float t, ozmVector3& out) const
{
    return HermiteVector(*this, t, out);
}

bool ozmScaleSplineKey::Interpolate(float t, ozmVector3& out) const
{
    return HermiteVector(*this, t, out);
}

bool ozmRotSplineKey::Interpolate(float t, ozmQuat& out) const
{
    if (HoldsValue(*this, t)) {
        out = value;
        return true;
    }
    const ozmRotSplineKey& next = *(this + 1);
    float u = EaseCurve(SegmentFraction(*this, next, t), params.easeFrom, next.params.easeTo);
    ozmQuat q1, q2;
    q1.Slerp(value, next.value, u, 0.0f, true);
    q2.Slerp(outTangent, next.inTangent, u, 0.0f, true);
    // The blend weight 2u(1 - u) is 0 at both ends and 0.5 at u = 0.5, so the curve passes through
    // both key values.
    out.Slerp(q1, q2, 2.0f * u * (1.0f - u), 0.0f, true);
    return true;
}

bool ozmPosSplineKey::SetupTangents(const ozmPosSplineKey* previous, const ozmPosSplineKey* next)
{
    return SetupVectorTangents(*this, previous, next, true);
}

bool ozmScaleSplineKey::SetupTangents(const ozmScaleSplineKey* previous, const ozmScaleSplineKey* next)
{
    return SetupVectorTangents(*this, previous, next, false);
}

bool ozmRotSplineKey::SetupTangents(const ozmRotSplineKey* previous, const ozmRotSplineKey* next)
{
    inTangent.SetIdentity();
    outTangent.SetIdentity();
    ozmQuat qm, qp;
    // Each neighbour is brought into the key's hemisphere before its log difference is taken.
    if (previous) {
        ozmQuat p;
        p.SetHemisphere(previous->value, value);
        qm.LogDifference(p, value);
    }
    if (next) {
        ozmQuat n;
        n.SetHemisphere(next->value, value);
        qp.LogDifference(value, n);
    }
    // A missing neighbour borrows the log difference of the other side.
    if (!previous)
        qm = qp;
    if (!next)
        qp = qm;
    ozmTcb k = TcbCoefficients(previous, *this, next);
    // The two TCB-weighted combinations of the incoming and outgoing log differences are
    // exponentiated and applied to the key value to give its tangents.
    ozmQuat a = Scaled(Sum(Scaled(qm, k.k2), Scaled(qp, k.k3 - 1.0f)), 0.5f);
    ozmQuat b = Scaled(Sum(Scaled(qm, 1.0f - k.k0), Scaled(qp, -k.k1)), 0.5f);
    a.Exp(a);
    b.Exp(b);
    inTangent.Product(value, a);
    outTangent.Product(value, b);
    inTangent.Normalize();
    outTangent.Normalize();
    return true;
}

// A key's tangents depend on its neighbours' values. After this key changes, the previous key, the
// next key and this key are all recomputed.
void ozmRotSplineKey::SetupNeighbours()
{
    if (!isFirst) {
        ozmRotSplineKey& previous = *(this - 1);
        previous.SetupTangents(previous.isFirst ? nullptr : &previous - 1, this);
    }
    if (!isLast) {
        ozmRotSplineKey& next = *(this + 1);
        next.SetupTangents(this, next.isLast ? nullptr : &next + 1);
    }
    SetupTangents(isFirst ? nullptr : this - 1, isLast ? nullptr : this + 1);
}

void ozmRotKey::FixHemisphere()
{
    // Linear keys have no tangents, so only the spline branch recomputes them after the sign fix.
    if (isSpline) {
        static_cast<ozmRotSplineKey*>(this)->FixHemisphere();
        return;
    }
    FixRotationHemisphere(*this);
}

void ozmRotSplineKey::FixHemisphere()
{
    FixRotationHemisphere(*this);
    SetupNeighbours();
}

/*
 * Places boxes, spheres and capsules in world space and answers overlap, containment and ray
 * questions about them. A sphere or capsule is a segment with a radius, the sphere's segment being
 * a single point, so one set of helpers serves both; point and ray tests on a box move into the
 * box's own axes. The factories make the sizes non-negative, which the tests rely on. Overlaps
 * picks a helper by the pair of kinds, and Raycast asks Contains first, because its helpers expect
 * an origin that is not strictly inside.
 */
#include "engine/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel {
namespace {

// Compared with squared lengths in the segment and box tests, where it means a length of 0.001,
// but with a plain length in RaycastRound.
constexpr float PARALLEL_EPSILON = 1e-6f;

Vector3 Axis(const Quaternion& q, int i)
{
    return q * Vector3{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
}

float Component(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

float SqrDistancePointSegment(Vector3 p, Vector3 a, Vector3 b)
{
    Vector3 ab = b - a;
    float len2 = ab.SqrMagnitude();
    float t = len2 > 0 ? Clamp01(Vector3::Dot(p - a, ab) / len2) : 0.0f;
    return (a + ab * t - p).SqrMagnitude();
}

// Closest points of two segments, clamped to both; the classic parametric solution.
float SqrDistanceSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2)
{
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.SqrMagnitude(), e = d2.SqrMagnitude(), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= PARALLEL_EPSILON && e <= PARALLEL_EPSILON)
        return r.SqrMagnitude();
    if (a <= PARALLEL_EPSILON) {
        t = Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= PARALLEL_EPSILON) {
            s = Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // denom is 0 for parallel segments. Any s serves there as a start, and the steps below
            // fit t and s to it.
            s = denom > 0 ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // The nearest point lies before the second segment, so t is pinned to its start and s
            // is worked out again for that point. Segments (0,0,0)-(2,0,0) and (1,1,0)-(1,3,0)
            // give t = -0.5, then t = 0, s = 0.5 and a squared distance of 1.
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).SqrMagnitude();
}

Vector3 ToBoxLocal(const ColliderShape& box, Vector3 p) { return box.rotation.Inverse() * (p - box.center); }

float SqrDistancePointBox(const ColliderShape& box, Vector3 p)
{
    Vector3 l = ToBoxLocal(box, p);
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        // Only the axes on which the point lies outside add to the distance: for half extents of 1
        // the point (4, 0.5, -5) gives 3 * 3 + 4 * 4 = 25.
        float excess = std::fabs(Component(l, i)) - Component(box.halfExtents, i);
        if (excess > 0)
            sum += excess * excess;
    }
    return sum;
}

// The distance from a box to a point running along a segment is convex in the segment parameter,
// so a ternary search finds its minimum; 40 rounds narrow it to 1e-7 of the segment.
bool SegmentWithinOfBox(const ColliderShape& box, Vector3 a, Vector3 b, float radius)
{
    const float r2 = radius * radius;
    auto f = [&](float t) { return SqrDistancePointBox(box, Vector3::Lerp(a, b, t)); };
    if (f(0) <= r2 || f(1) <= r2)
        return true;
    float lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        float f1 = f(m1), f2 = f(m2);
        if (f1 <= r2 || f2 <= r2)
            return true;
        // With a convex function the minimum cannot lie beyond the higher of the two samples, so
        // that outer third is dropped.
        if (f1 < f2)
            hi = m2;
        else
            lo = m1;
    }
    return f((lo + hi) / 2) <= r2;
}

// Separating-axis test over the 3 + 3 face normals and the 9 edge cross products.
bool BoxesOverlap(const ColliderShape& a, const ColliderShape& b)
{
    Vector3 au[3], bu[3];
    for (int i = 0; i < 3; ++i) {
        au[i] = Axis(a.rotation, i);
        bu[i] = Axis(b.rotation, i);
    }
    Vector3 t = b.center - a.center;
    auto separatedAlong = [&](Vector3 axis) {
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            // ra and rb are half the lengths of the boxes' shadows on the axis. Two aligned boxes
            // with half extents of 1 and centres 2 apart along a face axis give 2 > 2, which is
            // false, so touching boxes overlap.
            ra += Component(a.halfExtents, i) * std::fabs(Vector3::Dot(au[i], axis));
            rb += Component(b.halfExtents, i) * std::fabs(Vector3::Dot(bu[i], axis));
        }
        return std::fabs(Vector3::Dot(t, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separatedAlong(au[i]) || separatedAlong(bu[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Vector3 axis = Vector3::Cross(au[i], bu[j]);
            if (axis.SqrMagnitude() < PARALLEL_EPSILON)
                continue;   // parallel edges: the face axes already decide
            if (separatedAlong(axis.Normalized()))
                return false;
        }
    return true;
}

// Entry of a ray into a ball; the origin is known not to be strictly inside.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t)
{
    Vector3 w = o - c;
    // With a unit d the entry solves t * t + 2 * b * t + cc = 0. From (0,0,-5) along z to a ball
    // of radius 1 at the origin: b = -5, cc = 24, disc = 1, t = 4.
    float b = Vector3::Dot(w, d);
    float cc = w.SqrMagnitude() - r * r;
    if (cc > 0 && b > 0)
        return false;
    float disc = b * b - cc;
    if (disc < 0)
        return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

bool RaycastRound(const ColliderShape& s, Vector3 o, Vector3 d, float& t, Vector3& normal)
{
    float best = std::numeric_limits<float>::infinity();
    Vector3 bestNormal = -d;
    auto consider = [&](float candidate, Vector3 surfaceNormal) {
        if (candidate < best) {
            best = candidate;
            bestNormal = surfaceNormal;
        }
    };
    // The first entry into the union of the two end balls and the side of the cylinder between
    // them is the first of the three entries; the cylinder's flat ends lie inside the balls.
    Vector3 axis = s.segmentB - s.segmentA;
    float length = axis.Magnitude();
    if (length > PARALLEL_EPSILON) {
        Vector3 u = axis / length;
        Vector3 w = o - s.segmentA;
        // Taking out the parts along the axis leaves a ray against a circle in the plane across
        // it. A ray along the axis has almost nothing left and can enter only through the end
        // balls.
        Vector3 dp = d - u * Vector3::Dot(d, u);
        Vector3 wp = w - u * Vector3::Dot(w, u);
        float a = dp.SqrMagnitude();
        if (a > PARALLEL_EPSILON * PARALLEL_EPSILON) {
            float b = Vector3::Dot(wp, dp);
            float c = wp.SqrMagnitude() - s.radius * s.radius;
            float disc = b * b - a * c;
            if (disc >= 0) {
                float hit = (-b - std::sqrt(disc)) / a;
                float along = Vector3::Dot(w + d * hit, u);
                // The formula is for an endless cylinder; an entry beyond either end of the
                // segment is left to the balls.
                if (hit >= 0 && along >= 0 && along <= length) {
                    Vector3 p = o + d * hit;
                    consider(hit, (p - (s.segmentA + u * along)).Normalized());
                }
            }
        }
    }
    for (Vector3 end : {s.segmentA, s.segmentB}) {
        float hit;
        if (RaySphere(o, d, end, s.radius, hit)) {
            Vector3 n = (o + d * hit - end).Normalized();
            // A ball of radius 0 is hit at its centre and has no outward direction, so the normal
            // faces back along the ray.
            consider(hit, n.SqrMagnitude() > 0 ? n : -d);
        }
    }
    if (!std::isfinite(best))
        return false;
    t = best;
    normal = bestNormal;
    return true;
}

bool RaycastBox(const ColliderShape& box, Vector3 o, Vector3 d, float& t, Vector3& normal)
{
    Vector3 lo = ToBoxLocal(box, o);
    Vector3 ld = box.rotation.Inverse() * d;
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        float oi = Component(lo, i), di = Component(ld, i), h = Component(box.halfExtents, i);
        if (std::fabs(di) < 1e-12f) {
            if (std::fabs(oi) > h)
                return false;   // parallel to this slab and outside it
            continue;
        }
        // Where the ray crosses the two faces of this slab. With h = 1, oi = 3 and di = -1 they
        // are 4 and 2; the swap makes 2 the entry, through the positive face.
        float t1 = (-h - oi) / di, t2 = (h - oi) / di;
        float sign = -1;   // entering through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // The ray is in the box once it has entered the last slab and until it leaves the first,
        // so enter takes the largest and exit the smallest value. On a tie the lower axis gives
        // the normal.
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        exit = std::min(exit, t2);
    }
    if (enterAxis < 0 || enter > exit || enter < 0)
        return false;   // enter < 0: the origin is inside or on the surface heading out
    t = enter;
    Vector3 local{};
    (enterAxis == 0 ? local.x : (enterAxis == 1 ? local.y : local.z)) = enterSign;
    normal = box.rotation * local;
    return true;
}

}  // namespace

ColliderShape ColliderShape::Box(Vector3 center, Quaternion rotation, Vector3 halfExtents)
{
    ColliderShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.rotation = rotation;
    // A negative scale gives negative extents; the box is symmetric, so only their size counts.
    s.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return s;
}

ColliderShape ColliderShape::Sphere(Vector3 center, float radius)
{
    ColliderShape s;
    s.kind = Kind::Sphere;
    s.center = s.segmentA = s.segmentB = center;
    s.radius = std::fabs(radius);
    return s;
}

ColliderShape ColliderShape::Capsule(Vector3 a, Vector3 b, float radius)
{
    ColliderShape s;
    s.kind = Kind::Capsule;
    s.segmentA = a;
    s.segmentB = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::fabs(radius);
    return s;
}

Bounds ColliderShape::WorldBounds() const
{
    if (kind == Kind::Box) {
        Vector3 e;
        for (int j = 0; j < 3; ++j) {
            // Each box axis adds its reach along the world axes: half extents (2,1,1) turned 90
            // degrees about z give e = (1,2,1).
            Vector3 axis = Axis(rotation, j) * Component(halfExtents, j);
            e += Vector3{std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)};
        }
        return {center - e, center + e};
    }
    Vector3 r{radius, radius, radius};
    return {Min(segmentA, segmentB) - r, Max(segmentA, segmentB) + r};
}

bool ColliderShape::Overlaps(const ColliderShape& other) const
{
    // Spheres are capsules with a point for a segment, so three cases cover all pairs.
    const bool boxA = kind == Kind::Box, boxB = other.kind == Kind::Box;
    if (boxA && boxB)
        return BoxesOverlap(*this, other);
    if (boxA)
        return SegmentWithinOfBox(*this, other.segmentA, other.segmentB, other.radius);
    if (boxB)
        return SegmentWithinOfBox(other, segmentA, segmentB, radius);
    float reach = radius + other.radius;
    return SqrDistanceSegmentSegment(segmentA, segmentB, other.segmentA, other.segmentB) <= reach * reach;
}

bool ColliderShape::Contains(Vector3 point) const
{
    if (kind == Kind::Box) {
        Vector3 l = ToBoxLocal(*this, point);
        // Strict on each axis, so a box that is flat along one of them contains no point.
        return std::fabs(l.x) < halfExtents.x && std::fabs(l.y) < halfExtents.y && std::fabs(l.z) < halfExtents.z;
    }
    return SqrDistancePointSegment(point, segmentA, segmentB) < radius * radius;
}

bool ColliderShape::Raycast(Vector3 origin, Vector3 unitDirection, float maxDistance, float& distance,
                            Vector3& normal) const
{
    if (Contains(origin))
        return false;
    float t;
    Vector3 n;
    bool hit = kind == Kind::Box ? RaycastBox(*this, origin, unitDirection, t, n)
                                 : RaycastRound(*this, origin, unitDirection, t, n);
    // t and n are set only on a hit, so hit is tested first; the caller's outputs stay untouched
    // on a miss.
    if (!hit || t > maxDistance)
        return false;
    distance = t;
    normal = n;
    return true;
}

}  // namespace kestrel

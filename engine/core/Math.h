/*
 * Plain value types for vector, rotation and matrix arithmetic, with degrees at the interface and
 * radians inside. Transform chains them: a child's world rotation is the parent's quaternion times
 * its own, and a point is scaled, then rotated, then offset at each level. Rotations are expected
 * to have unit length, which the rotate and inverse formulas rely on. Default values are neutral:
 * zero vectors, the identity rotation and the identity matrix.
 */
#pragma once
// Small vector, quaternion and matrix types for the world and the interface.
#include <cmath>

namespace kestrel {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    // Compares float values, so -0 equals 0 and a NaN equals nothing; Transform's setters compare
    // bits instead.
    bool operator==(const Vector3&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Saves the square root, so limits must be squared too: LookAt's 1e-12 stands for a distance
    // of 1e-6.
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    // A length of 1e-12 or less, or NaN, yields the zero vector instead of a division by almost
    // nothing.
    Vector3 Normalized() const { float m = Magnitude(); return m > 1e-12f ? *this / m : Vector3{}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // t is not clamped: 1.5 lands half the distance beyond b.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    static Quaternion Identity() { return {}; }
    static Quaternion AngleAxis(float degrees, Vector3 axis)
    {
        // Half the angle, as quaternions need: 90 degrees about +y gives (0, 0.707, 0, 0.707).
        float r = degrees * 3.14159265358979f / 180.0f * 0.5f;
        Vector3 a = axis.Normalized() * std::sin(r);
        return {a.x, a.y, a.z, std::cos(r)};
    }
    // Yaw (y), pitch (x), roll (z) in degrees, applied z, x, y.
    static Quaternion Euler(float pitchX, float yawY, float rollZ)
    {
        return AngleAxis(yawY, {0, 1, 0}) * AngleAxis(pitchX, {1, 0, 0}) * AngleAxis(rollZ, {0, 0, 1});
    }
    // Rotation that makes +z look along forward with +y as close to up as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
    // The right-hand rotation acts first, so the order of factors matters.
    Quaternion operator*(Quaternion q) const
    {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const
    {
        // Rotates without building a matrix; holds for unit length only. With 90 degrees about +y
        // and v = (0, 0, 1), t is (1.414, 0, 0), and the sum v + (1, 0, 0) + (0, 0, -1) is (1, 0,
        // 0).
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // The conjugate, which equals the inverse only at unit length.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    bool operator==(const Quaternion&) const = default;
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
};

// Column-major 4x4 affine matrix.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    Matrix4 operator*(const Matrix4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4 InverseAffine() const;
};

// A NaN fails both comparisons and comes back unchanged.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace kestrel

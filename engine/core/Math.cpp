/*
 * Builds rotations and affine transforms from vectors and quaternions. Matrices are stored by
 * column, element (row, c) at m[c * 4 + row], with the translation in m[12] to m[14], and they act
 * on column vectors. TRS, the product, the two Multiply methods and the inverse all depend on that
 * layout, so it can only be changed in all of them together.
 */
#include "engine/core/Math.h"

namespace kestrel {

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up)
{
    Vector3 f = forward.Normalized();
    // A forward without usable length gives no direction, so the result is no rotation.
    if (f.SqrMagnitude() < 1e-12f)
        return Identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    // Up parallel to forward makes the cross product vanish; the z axis then stands in for up.
    // Looking along (0, 1, 0) with the same up gives r = (-1, 0, 0) and u = (0, 0, 1).
    if (r.SqrMagnitude() < 1e-12f)
        r = Vector3::Cross({0, 0, 1}, f).Normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f converted to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times the component it takes from the diagonal, chosen so that
    // this is not near zero. A half turn about y has the diagonal -1, 1, -1 and trace -1, so the
    // third branch runs with s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    // Below about 1.8 degrees between the four-component vectors, sin(theta) is too small to
    // divide by, so it interpolates linearly and renormalises. This also keeps a dot rounded above
    // 1 away from acos.
    if (dot > 0.9995f) {
        Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return {q.x / n, q.y / n, q.z / n, q.w / n};
    }
    float theta = std::acos(dot);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion q, Vector3 s)
{
    Matrix4 r;
    // Each column is the image of one axis, scaled and then rotated, so a point is scaled first,
    // rotated next and moved last.
    Vector3 cx = q * Vector3{1, 0, 0} * s.x;
    Vector3 cy = q * Vector3{0, 1, 0} * s.y;
    Vector3 cz = q * Vector3{0, 0, 1} * s.z;
    float v[16] = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
    for (int i = 0; i < 16; ++i)
        r.m[i] = v[i];
    return r;
}

// The product applies o first, then this matrix.
Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

// Takes the point's fourth coordinate as 1 and ignores the bottom row, so there is no perspective
// divide.
Vector3 Matrix4::MultiplyPoint(Vector3 p) const
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves the translation out, as suits directions and offsets.
Vector3 Matrix4::MultiplyVector(Vector3 v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4 Matrix4::InverseAffine() const
{
    // Inverse of the 3x3 part by cofactors, then the translation.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A flattened matrix, such as one with a zero scale on an axis, has no inverse; the caller
    // gets a default-constructed Matrix4.
    if (std::fabs(det) < 1e-20f)
        return Matrix4{};
    float inv = 1.0f / det;
    Matrix4 r;
    r.m[0] = A * inv; r.m[4] = -(b * i - c * h) * inv; r.m[8] = (b * f - c * e) * inv;
    r.m[1] = B * inv; r.m[5] = (a * i - c * g) * inv; r.m[9] = -(a * f - c * d) * inv;
    r.m[2] = C * inv; r.m[6] = -(a * h - b * g) * inv; r.m[10] = (a * e - b * d) * inv;
    r.m[3] = r.m[7] = r.m[11] = 0; r.m[15] = 1;
    Vector3 t{m[12], m[13], m[14]};
    // Needs the inverted 3x3 part already in r. For scale 2 and translation (4, 0, 0), the inverse
    // scales by 0.5 and moves by -2 in x.
    Vector3 it = r.MultiplyVector(t);
    r.m[12] = -it.x; r.m[13] = -it.y; r.m[14] = -it.z;
    return r;
}

}  // namespace kestrel

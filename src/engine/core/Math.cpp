/*
 * Vector, quaternion and angle arithmetic for the engine, with angles taken and returned in
 * degrees. Rotations are built from an axis, Euler angles, a view direction or a pair of
 * directions, and most paths end in Normalized so that rounding does not build up. Inputs without
 * a usable direction give a fixed fallback, such as a zero vector or the identity, instead of
 * dividing by nearly zero.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace th {

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -90 needs a turn added to become 270.
    if (r < 0) r += 360.0f;
    // A tiny negative rounds to exactly 360 after the addition; this brings it back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Vec3::Normalized() const {
    float m = Magnitude();
    if (m > 1e-5f) return *this / m;
    // Callers such as AngleAxis and LookRotation test for this zero vector to notice a missing
    // direction.
    return Zero();
}

Vec3 Vec3::Lerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    return a + (b - a) * t;
}

Vec3 Vec3::ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    float sq = normal.SqrMagnitude();
    if (sq < 1e-12f) return v;
    // Dividing by the squared length lets the normal have any length: (1, 2, 0) with normal (0, 2,
    // 0) gives (1, 0, 0).
    return v - normal * (Dot(v, normal) / sq);
}

float Vec3::Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos returns NaN.
    return std::acos(Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

std::ostream& operator<<(std::ostream& os, const Vec3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

Quat Quat::AngleAxis(float deg, const Vec3& axis) {
    Vec3 n = axis.Normalized();
    if (n.SqrMagnitude() == 0.0f) return Identity();
    // A unit quaternion stores the sine and cosine of half the angle.
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y: q = qy * qx * qz.
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

namespace {

// Quaternion of the rotation whose columns are the basis vectors r, u, f.
Quat FromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times one component. Choosing one that is not small keeps s away
    // from zero: a half turn about y has trace -1, takes the m11 branch with s = 4 and gives y =
    // 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return q.Normalized();
}

}  // namespace

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    // Up cross forward gives right, in this order; swapping them would mirror the basis.
    Vec3 r = Vec3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) {
        // Up is parallel to forward: any perpendicular up will do; keep it stable.
        Vec3 alt = std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Forward();
        if (std::fabs(f.z) > 0.9f && std::fabs(f.y) >= 0.9f) alt = Vec3::Right();
        r = Vec3::Cross(alt, f);
    }
    r = r.Normalized();
    // Already of unit length, since f and r are perpendicular unit vectors.
    Vec3 u = Vec3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Vec3::Dot(a, b);
    if (d > 0.999999f) return Identity();
    // For opposite directions the cross product vanishes and 1 + d nears zero, so a half turn
    // about some perpendicular axis is used.
    if (d < -0.999999f) {
        Vec3 axis = Vec3::Cross(Vec3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::Cross(a, b);
    // Normalizing (sin, 1 + cos) yields the half angle without trigonometry. For 90 degrees, a
    // unit cross product and w = 1 both become 0.707.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign of b takes the shorter way round.
    float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
           a.w + (b.w * sign - a.w) * t};
    return r.Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    Quat bb = b;
    if (d < 0) {
        d = -d;
        bb = {-b.x, -b.y, -b.z, -b.w};
    }
    // For nearly equal rotations sin(theta) nears zero and the weights would lose precision; the
    // straight blend is close enough there.
    if (d > 0.9995f) return Lerp(a, bb, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb}
        .Normalized();
}

float Quat::Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // A dot product of 0.7071 is 45 degrees between the quaternions and so a 90 degree turn. Turns
    // below about 0.16 degrees count as none.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat Quat::Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n < 1e-20f) return Identity();
    // Dividing by the squared length makes this a true inverse for quaternions that are not of
    // unit length too.
    return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-20f) return Identity();
    return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::EulerAngles() const {
    // Rotation matrix entries of R = Ry * Rx * Rz.
    Quat q = Normalized();
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // m12 is minus the sine of x; clamped because rounding could take it outside the range of
    // asin.
    float sx = Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        // Both entries carry the same factor cos(x), which atan2 cancels; it is not negative,
        // since asin stays within a quarter turn.
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the whole turn into y.
        ey = std::atan2(-m20, m00);
        // At x = 90 only y - z can be recovered, so y = 30 with z = 10 comes back as y = 20, z =
        // 0.
        ez = 0;
    }
    return {Repeat360(ex * kRad2Deg), Repeat360(ey * kRad2Deg), Repeat360(ez * kRad2Deg)};
}

Quat Quat::operator*(const Quat& b) const {
    const Quat& a = *this;
    // The order matters: a * b turns a vector by b first, then by a.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 Quat::operator*(const Vec3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 qv{x, y, z};
    // This short form holds only for unit quaternions; another length would distort the result.
    Vec3 t = Vec3::Cross(qv, v) * 2.0f;
    return v + t * w + Vec3::Cross(qv, t);
}

bool Quat::operator==(const Quat& o) const {
    // Meant for unit quaternions: equal within a small tolerance, with q and -q counted as the
    // same rotation.
    return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f;
}

std::ostream& operator<<(std::ostream& os, const Quat& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace th

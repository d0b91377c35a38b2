#pragma once
// Game-facing math. Left-handed axes: x right, y up, z forward. Lengths in metres, angles in degrees.

#include <cmath>
#include <ostream>

namespace th {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Unclamped linear blend; callers clamp the factor where the contract says so.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Wraps an angle in degrees to [0, 360).
float Repeat360(float degrees);

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2& operator+=(const Vec2& o) { return *this = *this + o; }
    bool operator==(const Vec2& o) const { return (x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) < 1e-10f; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    Vec3& operator/=(float s) { return *this = *this / s; }

    // Equal when the squared length of the difference is below 1e-10.
    bool operator==(const Vec3& o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector, or zero for vectors shorter than 1e-5.
    Vec3 Normalized() const;

    static constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Magnitude(); }
    // Factor clamped to [0, 1].
    static Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
    static Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
    // Unsigned angle between two directions, in degrees.
    static float Angle(const Vec3& a, const Vec3& b);
};
inline constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}
std::ostream& operator<<(std::ostream& os, const Vec3& v);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    // Rotates z degrees about z, then x about x, then y about y.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quat AngleAxis(float deg, const Vec3& axis);
    // Rotation whose forward (z) axis points along `forward` and whose up axis lies as close to `up` as
    // possible. A zero forward gives identity; an up parallel to forward picks another up.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
    static Quat FromToRotation(const Vec3& from, const Vec3& to);
    // Normalised interpolation, factor clamped to [0, 1], along the shorter arc.
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle between two rotations in degrees.
    static float Angle(const Quat& a, const Quat& b);

    Quat Inverse() const;
    Quat Normalized() const;
    // Euler angles (x, y, z) in [0, 360) such that Euler(result) reproduces this rotation.
    Vec3 EulerAngles() const;

    // a * b applies b first, then a.
    Quat operator*(const Quat& b) const;
    Vec3 operator*(const Vec3& v) const;
    // Same rotation: q and -q compare equal.
    bool operator==(const Quat& o) const;
    bool operator!=(const Quat& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Quat& q);

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    bool operator==(const Color& o) const {
        return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
               std::fabs(a - o.a) < 1e-5f;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace th

/*
 * Breaks shapes down into flat-shaded triangles and gathers them in one growing mesh. Every shape
 * ends in Triangle, which applies the pose and settles the winding, then hands the points to Emit
 * to be stored in the current colour. Pose and colour are kept between calls, so they must be set
 * before the shape they are meant for. Build comes last: it measures the bounds and moves the mesh
 * out of the builder.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace th {

// Measures from the bounds' centre, so boundsMin and boundsMax must be set first. Squared
// distances are compared and one root is taken at the end. A unit box at the origin has corners at
// squared distance 0.75, giving about 0.866; a mesh without vertices gives 0.
float MeshData::BoundingRadius() const {
    Vec3 c = BoundsCentre();
    float r2 = 0;
    for (const auto& v : vertices) r2 = std::max(r2, (v.position - c).SqrMagnitude());
    return std::sqrt(r2);
}

// Expects points that are already posed and wound, since it takes the normal straight from their
// order.
void MeshBuilder::Emit(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = Vec3::Cross(b - a, c - a).Normalized();
    if (n == Vec3::Zero()) return;  // degenerate: nothing to draw
    for (const Vec3* p : {&a, &b, &c}) {
        MeshVertex v;
        v.position = *p;
        v.normal = n;
        v.r = paint_.color.r;
        v.g = paint_.color.g;
        v.b = paint_.color.b;
        v.paint = paint_.paint;
        // The index is the vertex count before the push, so it names the vertex about to be added.
        // Corners are not shared between triangles: each needs its own face's normal for flat
        // shading.
        data_.indices.push_back(static_cast<uint32_t>(data_.vertices.size()));
        data_.vertices.push_back(v);
    }
}

// `outward` is a direction, so the pose turns it but does not shift it. Only the sign of the dot
// product counts: it need not be unit length or exactly perpendicular, just on the right side of
// the face.
void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward) {
    a = Place(a);
    b = Place(b);
    c = Place(c);
    // Clockwise seen from the front means the plain cross product of the edges points at the viewer.
    Vec3 n = Vec3::Cross(b - a, c - a);
    if (Vec3::Dot(n, poseRotation_ * outward) < 0) std::swap(b, c);
    Emit(a, b, c);
}

// The corners must run round the edge, in either direction, because the quad is cut along the a-c
// diagonal. Each half settles its own winding.
void MeshBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
}

void MeshBuilder::Box(const Vec3& centre, const Vec3& size) {
    TaperedBox(centre, size, 0, 0);
}

// When the two tapers add up to the full depth, the top shrinks to a line and the shape is a
// wedge; Emit then drops the triangles that have no area.
void MeshBuilder::TaperedBox(const Vec3& c, const Vec3& s, float taperFront, float taperBack) {
    float hx = s.x / 2, hy = s.y / 2, hz = s.z / 2;
    // Bottom corners, then top corners (the top pulled in along z).
    Vec3 b0 = c + Vec3{-hx, -hy, -hz}, b1 = c + Vec3{hx, -hy, -hz}, b2 = c + Vec3{hx, -hy, hz},
         b3 = c + Vec3{-hx, -hy, hz};
    Vec3 t0 = c + Vec3{-hx, hy, -hz + taperBack}, t1 = c + Vec3{hx, hy, -hz + taperBack},
         t2 = c + Vec3{hx, hy, hz - taperFront}, t3 = c + Vec3{-hx, hy, hz - taperFront};
    Quad(b0, b1, b2, b3, Vec3::Down());
    Quad(t0, t1, t2, t3, Vec3::Up());
    Quad(b0, b3, t3, t0, Vec3::Left());
    Quad(b1, b2, t2, t1, Vec3::Right());
    // The front and back may lean; their outward direction is the mean of forward and up by the lean.
    Vec3 frontOut = Vec3{0, taperFront, s.y}.Normalized();
    // With height 1 and taper 0.5 the front edge climbs along (0, 1, -0.5), and (0, 0.5, 1) is
    // perpendicular to it. Without a taper this leaves plain forward and back.
    Vec3 backOut = Vec3{0, taperBack, -s.y}.Normalized();
    Quad(b3, b2, t2, t3, frontOut);
    Quad(b0, b1, t1, t0, backOut);
}

namespace {

// Puts `along` on the chosen axis and u, v on the other two, so Cylinder needs one set of formulas
// for three directions. Any axis other than 0 or 1 means z.
Vec3 AxisPoint(int axis, float along, float u, float v) {
    switch (axis) {
        case 0:
            return {along, u, v};
        case 1:
            return {u, along, v};
        default:
            return {u, v, along};
    }
}

}  // namespace

void MeshBuilder::Cylinder(const Vec3& c, float radius, float length, int axis, int segments, bool caps) {
    // Fewer than three sides would enclose no volume.
    segments = std::max(segments, 3);
    float h = length / 2;
    Vec3 axisDir = AxisPoint(axis, 1, 0, 0);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        float u0 = std::cos(a0) * radius, v0 = std::sin(a0) * radius;
        float u1 = std::cos(a1) * radius, v1 = std::sin(a1) * radius;
        Vec3 p00 = c + AxisPoint(axis, -h, u0, v0), p01 = c + AxisPoint(axis, h, u0, v0);
        Vec3 p10 = c + AxisPoint(axis, -h, u1, v1), p11 = c + AxisPoint(axis, h, u1, v1);
        // The middle angle is where the flat side really faces: with 6 segments the first side
        // spans 0 to 60 degrees and faces 30.
        float am = (a0 + a1) / 2;
        Vec3 out = AxisPoint(axis, 0, std::cos(am), std::sin(am));
        Quad(p00, p10, p11, p01, out);
        if (caps) {
            Triangle(c + axisDir * h, p01, p11, axisDir);
            Triangle(c - axisDir * h, p00, p10, -axisDir);
        }
    }
}

void MeshBuilder::Cone(const Vec3& base, float radius, float height, int segments, bool withBase) {
    segments = std::max(segments, 3);
    Vec3 apex = base + Vec3{0, height, 0};
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        Vec3 p0 = base + Vec3{std::cos(a0) * radius, 0, std::sin(a0) * radius};
        Vec3 p1 = base + Vec3{std::cos(a1) * radius, 0, std::sin(a1) * radius};
        float am = (a0 + a1) / 2;
        // The slope runs from (radius, 0) to (0, height), so its perpendicular has `height`
        // outwards and `radius` upwards.
        Vec3 out = Vec3{std::cos(am) * height, radius, std::sin(am) * height}.Normalized();
        Triangle(p0, p1, apex, out);
        if (withBase) Triangle(base, p0, p1, Vec3::Down());
    }
}

void MeshBuilder::Sphere(const Vec3& c, float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    auto point = [&](int ring, int seg) {
        float theta = kPi * ring / rings;  // from the top
        float phi = 2 * kPi * seg / segments;
        return c + Vec3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)} *
                       radius;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vec3 a = point(r, s), b = point(r, s + 1), d = point(r + 1, s), e = point(r + 1, s + 1);
            Vec3 out = ((a + b + d + e) * 0.25f - c).Normalized();
            // At the top ring a and b are both the pole, and at the bottom ring d and e are, so
            // one triangle of each patch there has no area and is skipped. That leaves 2 ×
            // segments × (rings - 1) triangles: 42 for 4 rings and 7 segments.
            if (r > 0) Triangle(a, b, e, out);
            if (r < rings - 1) Triangle(a, e, d, out);
        }
}

void MeshBuilder::Ring(const Vec3& c, float outer, float inner, float thickness, int segments) {
    segments = std::max(segments, 3);
    float h = thickness / 2;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        auto at = [&](float a, float r, float y) { return c + Vec3{std::cos(a) * r, y, std::sin(a) * r}; };
        float am = (a0 + a1) / 2;
        Vec3 radial{std::cos(am), 0, std::sin(am)};
        // Top, bottom, outer wall and inner wall; the inner wall faces the axis, hence the negated
        // radial.
        Quad(at(a0, inner, h), at(a1, inner, h), at(a1, outer, h), at(a0, outer, h), Vec3::Up());
        Quad(at(a0, inner, -h), at(a1, inner, -h), at(a1, outer, -h), at(a0, outer, -h), Vec3::Down());
        Quad(at(a0, outer, -h), at(a1, outer, -h), at(a1, outer, h), at(a0, outer, h), radial);
        Quad(at(a0, inner, -h), at(a1, inner, -h), at(a1, inner, h), at(a0, inner, h), -radial);
    }
}

void MeshBuilder::Plane(const Vec3& c, float sx, float sz, int n) {
    n = std::max(n, 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // A cell's far edge uses the same formula as its neighbour's near edge, so the two
            // meet without a crack.
            float x0 = -sx / 2 + sx * i / n, x1 = -sx / 2 + sx * (i + 1) / n;
            float z0 = -sz / 2 + sz * j / n, z1 = -sz / 2 + sz * (j + 1) / n;
            Quad(c + Vec3{x0, 0, z0}, c + Vec3{x1, 0, z0}, c + Vec3{x1, 0, z1}, c + Vec3{x0, 0, z1},
                 Vec3::Up());
        }
}

MeshData MeshBuilder::Build() && {
    // Without this an empty mesh would keep the infinite starting bounds below, and its centre
    // would not be a number.
    if (data_.vertices.empty()) {
        data_.boundsMin = data_.boundsMax = Vec3::Zero();
        return std::move(data_);
    }
    float inf = std::numeric_limits<float>::infinity();
    Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const auto& v : data_.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    data_.boundsMin = lo;
    data_.boundsMax = hi;
    return std::move(data_);
}

}  // namespace th

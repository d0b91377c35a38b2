#pragma once
// Builds low-poly meshes from primitives. Every face is given with the direction it faces; the builder
// winds it clockwise seen from that side and gives it a flat normal, so shapes cannot come out inside-out.

#include "engine/render/MeshData.h"

namespace th {

struct MeshPaint {
    Color color = Color::White();
    // 1: takes the renderer's colour; 0: keeps `color`.
    float paint = 1;
};

class MeshBuilder {
public:
    // Colour of the faces added from now on.
    void SetColor(const Color& c, bool painted) { paint_ = {c, painted ? 1.0f : 0.0f}; }
    // Pose applied to the primitives added from now on (their own coordinates are local to it).
    void SetPose(const Vec3& position, const Quat& rotation = Quat::Identity()) {
        posePosition_ = position;
        poseRotation_ = rotation;
    }

    // A triangle facing `outward` (the winding follows that side).
    void Triangle(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward);
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward);
    // An axis-aligned box (before the pose) around `centre`.
    void Box(const Vec3& centre, const Vec3& size);
    // A box whose top face is narrower along z by `taperFront`/`taperBack` metres (hoods, roofs).
    void TaperedBox(const Vec3& centre, const Vec3& size, float taperFront, float taperBack);
    // A prism along `axis` (0 x, 1 y, 2 z) with `segments` sides; radius at each end.
    void Cylinder(const Vec3& centre, float radius, float length, int axis, int segments, bool caps = true);
    void Cone(const Vec3& baseCentre, float radius, float height, int segments, bool base = true);
    void Sphere(const Vec3& centre, float radius, int rings, int segments);
    // A flat ring in the xz plane (annulus) of the given thickness.
    void Ring(const Vec3& centre, float outerRadius, float innerRadius, float thickness, int segments);
    // A plane in xz facing up, split into n × n quads.
    void Plane(const Vec3& centre, float sizeX, float sizeZ, int n);

    MeshData Build() &&;

private:
    Vec3 Place(const Vec3& local) const { return posePosition_ + poseRotation_ * local; }
    void Emit(const Vec3& a, const Vec3& b, const Vec3& c);

    MeshData data_;
    MeshPaint paint_;
    Vec3 posePosition_;
    Quat poseRotation_;
};

}  // namespace th

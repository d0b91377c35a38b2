/*
 * Builds left-handed glm matrices with clip depth from -1 to 1, and tests spheres and boxes
 * against the planes of such a matrix. glm indexes by column, so m[3] is the translation.
 */
#include "engine/render/RenderMath.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace th {

glm::mat4 PoseMatrix(const Vec3& p, const Quat& q, const Vec3& s) {
    Vec3 x = q * Vec3::Right() * s.x, y = q * Vec3::Up() * s.y, z = q * Vec3::Forward() * s.z;
    glm::mat4 m(1.0f);
    m[0] = {x.x, x.y, x.z, 0};
    m[1] = {y.x, y.y, y.z, 0};
    m[2] = {z.x, z.y, z.z, 0};
    m[3] = {p.x, p.y, p.z, 1};
    return m;
}

// The inverse of an unscaled pose: the transposed rotation, and the position measured along each
// lens axis and negated.
glm::mat4 ViewMatrix(const Vec3& p, const Quat& q) {
    Vec3 x = q * Vec3::Right(), y = q * Vec3::Up(), z = q * Vec3::Forward();
    glm::mat4 v(1.0f);
    // Rows of the rotation's transpose are the lens's axes.
    v[0] = {x.x, y.x, z.x, 0};
    v[1] = {x.y, y.y, z.y, 0};
    v[2] = {x.z, y.z, z.z, 0};
    v[3] = {-Vec3::Dot(x, p), -Vec3::Dot(y, p), -Vec3::Dot(z, p), 1};
    return v;
}

glm::mat4 PerspectiveMatrix(float fovY, float aspect, float n, float f) {
    // The limits avoid division by zero: the field of view stays within 1 to 179 degrees and far
    // stays beyond near.
    return glm::perspectiveLH_NO(glm::radians(Clamp(fovY, 1, 179)), std::max(aspect, 1e-3f),
                                 std::max(n, 1e-3f), std::max(f, n + 1e-2f));
}

// `h` is half the height of the view.
glm::mat4 OrthographicMatrix(float h, float aspect, float n, float f) {
    h = std::max(h, 1e-3f);
    return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, n, std::max(f, n + 1e-2f));
}

Frustum::Frustum(const glm::mat4& m) {
    // Gribb and Hartmann: each plane is the fourth row plus or minus one of the others.
    glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
        r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes_[0] = r3 + r0;
    planes_[1] = r3 - r0;
    planes_[2] = r3 + r1;
    planes_[3] = r3 - r1;
    planes_[4] = r3 + r2;
    planes_[5] = r3 - r2;
    // Unit normals make the plane equation a distance in metres, which the radius test needs. They
    // point inwards, so negative means outside.
    for (auto& p : planes_) p /= glm::length(glm::vec3(p));
}

bool Frustum::SphereVisible(const glm::vec3& c, float r) const {
    for (const auto& p : planes_)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::BoxVisible(const glm::vec3& lo, const glm::vec3& hi) const {
    for (const auto& p : planes_) {
        // The corner farthest along the normal; if even that is outside, the whole box is. A box
        // near a frustum corner may still pass.
        glm::vec3 v{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
        if (glm::dot(glm::vec3(p), v) + p.w < 0) return false;
    }
    return true;
}

bool Frustum::BoxInside(const glm::vec3& lo, const glm::vec3& hi) const {
    for (const auto& p : planes_) {
        // The opposite corner, the one nearest to leaving: if it is inside every plane, so is the
        // whole box.
        glm::vec3 v{p.x >= 0 ? lo.x : hi.x, p.y >= 0 ? lo.y : hi.y, p.z >= 0 ? lo.z : hi.z};
        if (glm::dot(glm::vec3(p), v) + p.w < 0) return false;
    }
    return true;
}

}  // namespace th

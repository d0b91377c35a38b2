#pragma once
// Conversions from the game's math to GLM matrices, and view-frustum tests. Left-handed throughout:
// view space looks along +z, clip space is OpenGL's (-1..1 depth).

#include <glm/glm.hpp>

#include "engine/core/Math.h"

namespace th {

inline glm::vec3 ToGlm(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const Color& c) {
    return {c.r, c.g, c.b};
}

// World matrix of a pose: translation × rotation × scale.
glm::mat4 PoseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale);
// The inverse of the lens's pose (no scale).
glm::mat4 ViewMatrix(const Vec3& position, const Quat& rotation);
glm::mat4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearClip, float farClip);
glm::mat4 OrthographicMatrix(float halfHeight, float aspect, float nearClip, float farClip);

class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProj);
    bool SphereVisible(const glm::vec3& centre, float radius) const;
    bool BoxVisible(const glm::vec3& lo, const glm::vec3& hi) const;
    // True when the whole box lies inside.
    bool BoxInside(const glm::vec3& lo, const glm::vec3& hi) const;

private:
    glm::vec4 planes_[6];
};

}  // namespace th

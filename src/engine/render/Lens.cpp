/*
 * Picks the main lens, finds the pose a lens is drawn from and projects world points to pixels.
 * WorldToScreen starts from DrawnPose rather than the transform, so its positions match the drawn
 * picture.
 */
#include "engine/render/Lens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace th {

Lens* Lens::Main(const Scene& scene) {
    Lens* best = nullptr;
    // The strict comparison keeps the first lens found when depths are equal.
    for (Lens* l : scene.FindObjectsOfType<Lens>())
        if (l->targetTexture.empty() && (!best || l->depth > best->depth)) best = l;
    return best;
}

void Lens::DrawnPose(Vec3& position, Quat& rotation) const {
    if (const PhysicsWorld* physics = scene().FindService<PhysicsWorld>()) {
        physics->InterpolatedPose(entity(), position, rotation);
        return;
    }
    position = transform().position();
    rotation = transform().rotation();
}

Vec2 Lens::WorldToScreen(const Vec3& world, Vec2 screenSize, bool& ahead) const {
    Vec3 eye;
    Quat q;
    DrawnPose(eye, q);
    Vec3 d = q.Inverse() * (world - eye);
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    float x, y;
    if (orthographic) {
        ahead = true;
        float h = std::max(orthographicSize, 1e-3f);
        x = d.x / (h * aspect);
        y = d.y / h;
    } else {
        ahead = d.z > 1e-4f;
        // Dividing by the absolute depth keeps a point behind the lens on its own side instead of
        // mirroring it; the minimum avoids dividing by zero.
        float depth = std::max(std::fabs(d.z), 1e-4f);
        // The limits keep the tangent above zero and finite.
        float t = std::tan(Clamp(fieldOfView, 1, 179) * kDeg2Rad / 2);
        x = d.x / (depth * t * aspect);
        y = d.y / (depth * t);
    }
    // Maps -1..1 to pixels without clamping, so points out of view land outside the screen. At 90
    // degrees, a point 10 m ahead and 5 m up has y = 0.5, which is pixel 540 of 720.
    return {(x + 1) * 0.5f * screenSize.x, (y + 1) * 0.5f * screenSize.y};
}

void Lens::Register(TypeRegistry& types) {
    types.Register<Lens>("Lens")
        .Field("fieldOfView", &Lens::fieldOfView)
        .Field("orthographic", &Lens::orthographic)
        .Field("orthographicSize", &Lens::orthographicSize)
        .Field("nearClip", &Lens::nearClip)
        .Field("farClip", &Lens::farClip)
        .Field("depth", &Lens::depth)
        .Field("targetTexture", &Lens::targetTexture)
        .Field("clearColor", &Lens::clearColor)
        .Field("cullingMask", &Lens::cullingMask)
        .Describe([](const Lens& l, Json& j) {
            j["fieldOfView"] = FloatToJson(l.fieldOfView);
            j["orthographic"] = l.orthographic;
            j["orthographicSize"] = FloatToJson(l.orthographicSize);
        });
}

}  // namespace th

#include "engine/render/Lens.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace th {

Lens* Lens::Main(const Scene& scene) {
    Lens* best = nullptr;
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

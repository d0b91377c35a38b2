#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"

namespace th {

MeshRenderer::Fit MeshRenderer::FitBounds(const Vec3& boundsMin, const Vec3& boundsMax) const {
    Fit f;
    if (size == Vec3::Zero()) return f;
    Vec3 extent = boundsMax - boundsMin;
    Vec3 middle = (boundsMin + boundsMax) * 0.5f;
    // A flat mesh (a plane) has no extent to stretch across its thin axis; it keeps that axis as it is.
    auto axis = [](float want, float have) { return want > 0 && have > 1e-4f ? want / have : 1.0f; };
    f.scale = {axis(size.x, extent.x), axis(size.y, extent.y), axis(size.z, extent.z)};
    f.offset = center - Vec3::Scale(f.scale, middle);
    return f;
}

void MeshRenderer::Register(TypeRegistry& types) {
    types.Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("color", &MeshRenderer::color)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("size", &MeshRenderer::size)
        .Field("center", &MeshRenderer::center);
}

}  // namespace th

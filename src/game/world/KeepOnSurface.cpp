/*
 * Repeats the shared surface drop every frame with its own offsets and mask, after one layer check
 * at start; a missed ray leaves the previous hit in place.
 */
#include "game/world/KeepOnSurface.h"

#include "game/world/SurfaceRay.h"

namespace th {

void KeepOnSurface::Start() {
    surface::WarnIfOnGroundLayer(*this, GroundLayer);
}

void KeepOnSurface::Update() {
    surface::Drop(*this, PivotOffset, RayOffset, GroundLayer, hit);
}

void KeepOnSurface::Register(TypeRegistry& types) {
    types.Register<KeepOnSurface>("KeepOnSurface")
        .Field("PivotOffset", &KeepOnSurface::PivotOffset)
        .Field("RayOffset", &KeepOnSurface::RayOffset)
        .Field("GroundLayer", &KeepOnSurface::GroundLayer)
        .State("hit", &KeepOnSurface::hit);
}

}  // namespace th

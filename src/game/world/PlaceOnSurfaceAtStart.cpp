/*
 * Drops its entity onto the ground once, at start, and does not follow the ground afterwards; the
 * hit is a local because nothing here reads it after the drop.
 */
#include "game/world/PlaceOnSurfaceAtStart.h"

#include "game/world/SurfaceRay.h"

namespace th {

void PlaceOnSurfaceAtStart::Start() {
    surface::WarnIfOnGroundLayer(*this, GroundLayer);
    RaycastHit hit;
    surface::Drop(*this, PivotOffset, RayOffset, GroundLayer, hit);
}

void PlaceOnSurfaceAtStart::Register(TypeRegistry& types) {
    types.Register<PlaceOnSurfaceAtStart>("PlaceOnSurfaceAtStart")
        .Field("PivotOffset", &PlaceOnSurfaceAtStart::PivotOffset)
        .Field("RayOffset", &PlaceOnSurfaceAtStart::RayOffset)
        .Field("GroundLayer", &PlaceOnSurfaceAtStart::GroundLayer);
}

}  // namespace th

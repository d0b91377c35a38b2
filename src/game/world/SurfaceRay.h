#pragma once
// What KeepOnSurface and PlaceOnSurfaceAtStart share: the start-up check of the ground layers and the
// drop onto the ground below.

#include "engine/core/Layers.h"
#include "engine/physics/RaycastHit.h"

namespace th {

class Component;

namespace surface {

// Warns when the component's entity lies on one of the ground layers, so that the ray may hit the entity
// itself instead of the ground. Nothing else changes.
void WarnIfOnGroundLayer(const Component& c, LayerMask groundLayer);

// Casts from `rayOffset` above the entity straight down against `groundLayer`; on a hit (kept in `hit`)
// moves the entity vertically so that it stands `pivotOffset` above the hit point. Without a hit nothing
// moves and `hit` keeps its value.
bool Drop(Component& c, float pivotOffset, float rayOffset, LayerMask groundLayer, RaycastHit& hit);

}  // namespace surface
}  // namespace th

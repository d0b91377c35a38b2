#pragma once
// Keeps its entity PivotOffset above the ground below it, every frame (a marker that rides the terrain).
// The ground is what a ray straight down from RayOffset above the entity hits on GroundLayer; with no
// ground below, the entity stays where it is.

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/RaycastHit.h"

namespace th {

class KeepOnSurface : public Component {
public:
    // Metres of the entity's position above the ground.
    float PivotOffset = 0;
    // Metres above the entity's position where the downward ray starts.
    float RayOffset = 100;
    // The layers that count as ground (none by default).
    LayerMask GroundLayer = 0;
    // The last ground hit.
    RaycastHit hit;

    void Start() override;
    void Update() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th

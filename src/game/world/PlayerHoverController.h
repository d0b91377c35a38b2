#pragma once
// A hovering walker for looking round a terrain scene without a truck: it glides over the ground, moves
// forward and back on the "Vertical" axis and sideways on "Horizontal", faster forward while the run key
// is held. Its height follows the last ground hit on groundLayer plus 1.8, and the move adds 1.8 once
// more, so an upright walker rides 3.6 above the ground below it (1.8 before any ground was hit).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/RaycastHit.h"

namespace th {

class PlayerHoverController : public Component {
public:
    // Units per second at full input.
    float forwardSpeed = 10;
    float strafeSpeed = 10;
    // Factor on the forward speed while runKey is held.
    float runMultiplier = 2;
    // An input key name ("LeftShift": the keyboard's left Shift and the gamepad's left shoulder).
    std::string runKey = "LeftShift";
    LayerMask groundLayer = 0;
    // The last ground hit, and the height it gives (its point's height + 1.8).
    RaycastHit hit;
    float hoverHeight = 0;

    void Update() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th

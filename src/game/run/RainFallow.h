#pragma once
// Attaches the mission's rain effect to the truck half a second after the scene starts, so that the rain
// falls wherever the truck goes.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class RainFallow : public Component {
public:
    // The rain effect (a particle emitter's entity).
    Ref<Entity> Effect;

    void Start() override;
    // Delayed call: finds the truck (tag "Vehicle") and parents the effect to it, keeping its world pose.
    void Rain();

    static void Register(TypeRegistry& types);

private:
    Ref<Entity> truck;
};

}  // namespace th

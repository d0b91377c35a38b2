#pragma once
// A simple particle effect (rain): particles spawn in a box above the entity and fall; the effect
// follows its entity, so parenting the entity to the truck makes the rain follow the truck.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class ParticleEmitter : public Component {
public:
    // Particles per second.
    float rate = 800;
    // Extent of the spawn box in metres (x and z), centred on the entity.
    Vec3 area{30, 1, 30};
    // Fall velocity in m/s (world axes).
    Vec3 velocity{0, -18, 0};
    float lifetime = 1.5f;
    Color color{0.7f, 0.75f, 0.85f, 0.6f};
    // Streak length in metres.
    float size = 0.5f;

    static void Register(TypeRegistry& types);
};

}  // namespace th

#pragma once
// A 2D circle of `radius` metres, scaled by the larger of the entity's x and y scale.

#include "engine/physics/Collider2D.h"

namespace th {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    b2Fixture* AddFixture(b2Body& body, Vec2 at, float angle, float density) const override;
    float Area() const override;

    static void Register(TypeRegistry& types);
};

}  // namespace th

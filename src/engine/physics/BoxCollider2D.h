#pragma once
// A 2D box of `size` metres, scaled with the entity's x and y scale.

#include "engine/physics/Collider2D.h"

namespace th {

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};

    b2Fixture* AddFixture(b2Body& body, Vec2 at, float angle, float density) const override;
    float Area() const override;

    static void Register(TypeRegistry& types);
};

}  // namespace th

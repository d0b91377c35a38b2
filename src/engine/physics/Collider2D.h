#pragma once
// The base of the 2D colliders (Box2D). Like the 3D ones: a collider moves with the nearest enabled
// Rigidbody2D on its entity or above it, and is static without one. 2D space is the x-y plane of the
// entity's world position; angles are turns about the z axis, counter-clockwise seen from -z.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class b2Body;
class b2Fixture;

namespace th {

class Rigidbody2D;

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;  // metres, in the entity's axes
    float friction = 0.4f;
    float bounciness = 0;

    Rigidbody2D* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // Adds this collider's fixture to `body`; `at` and `angle` place it in the body's frame.
    // Physics-internal.
    virtual b2Fixture* AddFixture(b2Body& body, Vec2 at, float angle, float density) const = 0;
    // Area in m², for spreading a body's mass over its fixtures.
    virtual float Area() const = 0;

protected:
    template <class T>
    static TypeBuilder<T>& RegisterCommon(TypeBuilder<T>& b) {
        return b.Field("isTrigger", static_cast<bool T::*>(&Collider2D::isTrigger))
            .Field("offset", static_cast<Vec2 T::*>(&Collider2D::offset))
            .Field("friction", static_cast<float T::*>(&Collider2D::friction))
            .Field("bounciness", static_cast<float T::*>(&Collider2D::bounciness));
    }

private:
    friend class PhysicsWorld2D;
    Rigidbody2D* owner_ = nullptr;
    b2Body* staticBody_ = nullptr;
    bool registered_ = false;
};

}  // namespace th

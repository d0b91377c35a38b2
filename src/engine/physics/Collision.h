#pragma once
// What a collision event tells its receivers. Passed by reference to OnCollisionEnter; the handles read as
// none once their targets are destroyed, so a copy can be kept safely.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace th {

class Collider;
class Rigidbody;
class Entity;

struct ContactPoint {
    Vec3 point;  // world position, metres
    // Unit normal of the contact, pointing from the other side toward the receiver.
    Vec3 normal;
    // Negative while the shapes overlap, metres.
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    // The other side: its collider (at the first contact point) and its body (none for a static collider).
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    // The receiver's own collider at the first contact point.
    Ref<Collider> thisCollider;
    // Velocity of the other side relative to the receiver at the first contact, before the step resolved
    // the impact, m/s. A body falling onto the ground at 5 m/s sees (0, 5, 0).
    Vec3 relativeVelocity;
    // Impulse the solver applied to the receiver in the step of the impact, N·s.
    Vec3 impulse;
    // At least one point.
    std::vector<ContactPoint> contacts;

    Entity* entity() const;
};

}  // namespace th

#pragma once
// The result of a ray, line or sphere cast.

#include <limits>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Collider;
class Rigidbody;
class Entity;
class Transform;

// Casts without a length reach as far as anything in the scene.
constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vec3 point;   // world position of the hit, metres
    Vec3 normal;  // unit surface normal at the hit, facing the cast
    // From the cast origin to the hit (for a sphere cast: how far the sphere travelled), metres.
    float distance = 0;
    Ref<Collider> collider;
    // The body the collider belongs to; none for a static collider.
    Ref<Rigidbody> rigidbody;

    // The entity carrying the collider (none once it is destroyed).
    Entity* entity() const;
    Transform* transform() const;
};

// For dumps of components that keep their last hit: {"point", "normal", "distance", "collider"} (the
// collider's entity path, or null). Data may only clear a hit (null).
template <>
struct FieldTraits<RaycastHit> {
    static std::string Name() { return "ray hit"; }
    static Json ToJson(const RaycastHit& h);
    static void FromJson(RaycastHit& h, const Json& j, RefResolver& r);
};

}  // namespace th

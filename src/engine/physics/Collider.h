#pragma once
// The base of every 3D collider. A collider on an entity, or on any child below it, moves with the nearest
// enabled Rigidbody on that entity or above it (its shapes are compounded into that body); a collider
// with no body above it is static. Deactivating the entity or disabling the collider takes it out of the
// simulation at once.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/ColliderShape.h"

namespace th {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    // A trigger reports OnTriggerEnter / OnTriggerExit and pushes nothing. Two triggers do not report each
    // other.
    bool isTrigger = false;
    // Offset of the shape from the entity's origin, in the entity's own axes (scaled with it), metres.
    Vec3 center;
    // Coulomb friction coefficient (0.6 is rubber on dry ground) and bounciness (0 no bounce, 1 elastic).
    // The solid colliders of one body share the values of the first of them.
    float friction = 0.6f;
    float bounciness = 0;
    // Resistance to rolling, metres: the lever arm by which the contact's push brakes the body rolling over
    // whatever it touches (the ground, a trailer's bed, another log of a heap; two such bodies brake each
    // other): 0 rolls on for ever; about a tenth of the radius for a rough log on dirt, 0.02 to 0.05 m.
    // Taken from the body's first solid collider, like friction.
    float rollingResistance = 0;

    // The body this collider moves with, or nullptr for a static collider (or one not yet in a world).
    Rigidbody* attachedRigidbody() const;
    // Entity tag shortcut for trigger handlers (exact comparison).
    bool CompareTag(std::string_view tag) const;

    void OnEnable() override;
    void OnDisable() override;

    // The shape in the entity's axes for the entity's world scale, centred on `center`'s point (the
    // world adds the offset); Kind::None when there is nothing to collide with.
    virtual ColliderShape Shape(const Vec3& scale) const = 0;
    // Volume of the shape for the given scale, m³; weights the automatic centre of mass.
    virtual float Volume(const Vec3& scale) const = 0;
    // Where the shape's own origin lies from `center`, in the entity's axes (a heightfield's origin is its
    // middle, while the terrain's entity sits at its corner).
    virtual Vec3 ShapeOffset(const Vec3& /*scale*/) const { return {}; }

protected:
    template <class T>
    static TypeBuilder<T>& RegisterCommon(TypeBuilder<T>& b) {
        return b.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .Field("center", static_cast<Vec3 T::*>(&Collider::center))
            .Field("friction", static_cast<float T::*>(&Collider::friction))
            .Field("bounciness", static_cast<float T::*>(&Collider::bounciness))
            .Field("rollingResistance", static_cast<float T::*>(&Collider::rollingResistance));
    }

private:
    friend class PhysicsWorld;
    struct ColliderRec* rec_ = nullptr;  // set while registered with the scene's world
};

}  // namespace th

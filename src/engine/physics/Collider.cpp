/*
 * Enters the collider into its scene's physics world while it is enabled and takes it out again
 * when disabled. The body it moves with is read from the world's record, so it is null outside
 * that span.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsInternals.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace th {

void Collider::OnEnable() {
    scene().Service<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (auto* w = scene().FindService<PhysicsWorld>()) w->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!rec_ || !rec_->owner) return nullptr;
    return rec_->owner->rb;
}

bool Collider::CompareTag(std::string_view tag) const {
    return entity().CompareTag(tag);
}

}  // namespace th

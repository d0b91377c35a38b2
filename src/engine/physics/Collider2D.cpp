/*
 * Registers the collider with its scene's 2D world while enabled; attachedRigidbody merely reads
 * back the stored owner.
 */
#include "engine/physics/Collider2D.h"

#include "engine/physics/PhysicsWorld2D.h"

namespace th {

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return owner_;
}

void Collider2D::OnEnable() {
    scene().Service<PhysicsWorld2D>().AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (auto* w = scene().FindService<PhysicsWorld2D>()) w->RemoveCollider(*this);
}

}  // namespace th

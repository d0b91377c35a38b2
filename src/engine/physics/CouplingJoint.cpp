/*
 * Registers the joint with the scene's physics world while enabled and measures how far it has
 * strayed. Separation reads the Bullet constraint held in the joint's record, whereas
 * RelativeAngles works from the entities' transforms and needs no constraint.
 */
#include "engine/physics/CouplingJoint.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternals.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace th {

void CouplingJoint::OnEnable() {
    scene().Service<PhysicsWorld>().AddJoint(*this);
}

void CouplingJoint::OnDisable() {
    if (auto* w = scene().FindService<PhysicsWorld>()) w->RemoveJoint(*this);
}

float CouplingJoint::Separation() const {
    auto* w = scene().FindService<PhysicsWorld>();
    if (!w || !rec_) return 0;
    w->Sync(false);
    // Without a constraint of this type there are no joint frames to compare, so the distance
    // reads as 0, the same as an intact joint.
    auto* c = dynamic_cast<const btGeneric6DofSpring2Constraint*>(rec_->constraint.get());
    if (!c) return 0;
    btVector3 pa = c->getCalculatedTransformA().getOrigin();
    btVector3 pb = c->getCalculatedTransformB().getOrigin();
    return (pa - pb).length();
}

Vec3 CouplingJoint::RelativeAngles() const {
    Rigidbody* other = connectedBody.Get();
    if (!other) return {};
    Quat rel = transform().rotation().Inverse() * other->transform().rotation() * restRotation_;
    Vec3 e = rel.EulerAngles();
    // Maps turns above 180 to negative ones, so 350 reads as -10 and can be compared with limits
    // that apply either way.
    auto wrap = [](float a) { return a > 180 ? a - 360 : a; };
    // Reordered to yaw, pitch, roll, so the result's x holds the turn about y.
    return {wrap(e.y), wrap(e.x), wrap(e.z)};
}

void CouplingJoint::Register(TypeRegistry& types) {
    types.Register<CouplingJoint>("CouplingJoint")
        .Field("connectedBody", &CouplingJoint::connectedBody)
        .Field("anchor", &CouplingJoint::anchor)
        .Field("yawLimit", &CouplingJoint::yawLimit)
        .Field("pitchLimit", &CouplingJoint::pitchLimit)
        .Field("rollLimit", &CouplingJoint::rollLimit)
        .Field("enableCollision", &CouplingJoint::enableCollision);
}

}  // namespace th

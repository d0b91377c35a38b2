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

std::unique_ptr<btTypedConstraint> CouplingJoint::CreateConstraint(btRigidBody& self, btRigidBody& other,
                                                                   const Vec3& selfAnchor,
                                                                   const Vec3& otherAnchor) const {
    // The constraint's own axes in the body's: x = up (yaw), y = forward (roll), z = right (pitch). The
    // rotation order makes z the middle angle, the one that must stay within ±90°, so yaw may go far.
    btMatrix3x3 axes;
    axes.setValue(0, 0, 1, 1, 0, 0, 0, 1, 0);
    btTransform inSelf(axes, ToBt(selfAnchor));
    btMatrix3x3 rest(ToBt(restRotation_));
    btTransform inOther(rest * axes, ToBt(otherAnchor));
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(self, other, inSelf, inOther, RO_XZY);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    float yaw = yawLimit * kDeg2Rad, roll = rollLimit * kDeg2Rad, pitch = pitchLimit * kDeg2Rad;
    c->setAngularLowerLimit(btVector3(-yaw, -roll, -pitch));
    c->setAngularUpperLimit(btVector3(yaw, roll, pitch));
    return c;
}

float CouplingJoint::Separation() const {
    Rigidbody* other = connectedBody.Get();
    if (!other) return 0;
    auto* self = entity().GetComponent<Rigidbody>();
    btRigidBody* sb = self ? self->bulletBody() : nullptr;
    btRigidBody* ob = other->bulletBody();
    if (!sb || !ob) return 0;
    for (int i = 0; i < sb->getNumConstraintRefs(); ++i) {
        auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(sb->getConstraintRef(i));
        if (!c) continue;
        btVector3 pa = c->getCalculatedTransformA().getOrigin();
        btVector3 pb = c->getCalculatedTransformB().getOrigin();
        return (pa - pb).length();
    }
    return 0;
}

Vec3 CouplingJoint::RelativeAngles() const {
    Rigidbody* other = connectedBody.Get();
    if (!other) return {};
    Quat rel = transform().rotation().Inverse() * other->transform().rotation() * restRotation_;
    Vec3 e = rel.EulerAngles();
    auto wrap = [](float a) { return a > 180 ? a - 360 : a; };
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

// The fixed step: bringing Bullet up to date (topology, bodies, joints, moved transforms), stepping it and
// writing the poses back to the entities.

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/PhysicsShapes.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace th {

namespace {

bool Moved(const Pose& now, const Vec3& p, const Quat& q) {
    if ((now.p - p).SqrMagnitude() > 1e-10f) return true;
    // Against the rotations' own lengths: a rotation read back a hair off unit length is still the same
    // rotation, and taking it for a move would wake a sleeping body every step.
    float d = Quat::Dot(now.q, q);
    return d * d < Quat::Dot(now.q, now.q) * Quat::Dot(q, q) * (1.0f - 2e-7f);
}

int Depth(const Entity& e) {
    int d = 0;
    for (Entity* p = e.parent(); p; p = p->parent()) ++d;
    return d;
}

// The coupling's constraint between the two built bodies; anchors in the bodies' centre of mass frames.
std::unique_ptr<btTypedConstraint> MakeCoupling(const CouplingJoint& j, btRigidBody& self, btRigidBody& other,
                                                const Vec3& selfAnchor, const Vec3& otherAnchor) {
    // The constraint's own axes in the body's: x = up (yaw), y = forward (roll), z = right (pitch). The
    // rotation order makes z the middle angle, the one that must stay within ±90°, so yaw may go far.
    btMatrix3x3 axes;
    axes.setValue(0, 0, 1, 1, 0, 0, 0, 1, 0);
    btTransform inSelf(axes, ToBt(selfAnchor));
    btMatrix3x3 rest(ToBt(j.restRotation()));
    btTransform inOther(rest * axes, ToBt(otherAnchor));
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(self, other, inSelf, inOther, RO_XZY);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    float yaw = j.yawLimit * kDeg2Rad, roll = j.rollLimit * kDeg2Rad, pitch = j.pitchLimit * kDeg2Rad;
    c->setAngularLowerLimit(btVector3(-yaw, -roll, -pitch));
    c->setAngularUpperLimit(btVector3(yaw, roll, pitch));
    return c;
}

}  // namespace

void PhysicsWorld::Impl::RebuildJoints() {
    jointsDirty = false;
    for (auto& jr : joints) {
        CouplingJoint& j = *jr->joint;
        auto find = [&](const Entity* e) -> BodyRec* {
            auto it = e ? bodyByEntity.find(e) : bodyByEntity.end();
            return it == bodyByEntity.end() ? nullptr : it->second;
        };
        BodyRec* a = find(&j.entity());
        BodyRec* b = j.connectedBody ? find(&j.connectedBody->entity()) : nullptr;
        bool ok = a && b && a != b && a->inWorld && b->inWorld && !a->carrier && !b->carrier;
        if (jr->constraint && !jr->dirty && jr->a == a && jr->b == b && ok) continue;
        if (jr->constraint) world->removeConstraint(jr->constraint.get());
        jr->constraint.reset();
        jr->a = a;
        jr->b = b;
        jr->dirty = false;
        if (!ok) continue;
        Pose pa = EntityPose(a->rb->entity());
        Pose pb = EntityPose(b->rb->entity());
        if (!jr->haveConnectedAnchor) {
            jr->connectedAnchor = pb.Inverse().Apply(pa.Apply(j.anchor));
            jr->haveConnectedAnchor = true;
            j.restRotation_ = (pb.q.Inverse() * pa.q).Normalized();
        }
        jr->constraint = MakeCoupling(j, *a->body, *b->body, j.anchor - a->com, jr->connectedAnchor - b->com);
        if (jr->constraint) world->addConstraint(jr->constraint.get(), !j.enableCollision);
    }
}

void PhysicsWorld::Impl::RefreshWriteOrder() {
    writeOrderDirty = false;
    writeOrder.clear();
    for (auto& b : bodies) {
        if (!b->inWorld || b->carrier) continue;
        b->depth = Depth(b->rb->entity());
        writeOrder.push_back(b.get());
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
}

void PhysicsWorld::Impl::Sync(bool full) {
    if (inStep) return;
    if (full) {
        for (auto& cr : colliders)
            if (cr->assigned && cr->info.trigger != cr->collider->isTrigger) topologyDirty = true;
        for (auto& b : bodies) ApplyProperties(*b);
    }
    if (topologyDirty) RefreshTopology();
    if (bodiesDirty) {
        bodiesDirty = false;
        for (auto& b : bodies)
            if (b->dirty && b->carrier) b->carrier->dirty = true;
        // Carried bodies first (they leave the world), then the rest.
        for (auto& b : bodies)
            if (b->dirty && b->carrier) RebuildBody(*b);
        for (auto& b : bodies)
            if (b->dirty) RebuildBody(*b);
    }
    if (writeOrderDirty) RefreshWriteOrder();
    if (jointsDirty) RebuildJoints();
    if (full) PushTransforms();
}

void PhysicsWorld::Impl::PushTransforms() {
    for (BodyRec* br : writeOrder) {
        Pose now = EntityPose(br->rb->entity());
        btRigidBody& body = *br->body;
        if (br->appliedKinematic) {
            br->motion->setWorldTransform(ToBt(now.Apply(br->com), now.q));
        } else if (Moved(now, br->writtenPos, br->writtenRot)) {
            btTransform T = ToBt(now.Apply(br->com), now.q);
            body.setWorldTransform(T);
            body.setInterpolationWorldTransform(T);
            body.activate(true);
            world->updateSingleAabb(&body);
            br->writtenPos = br->prevPos = br->curPos = now.p;
            br->writtenRot = br->prevRot = br->curRot = now.q;
        }
        if (!br->triggers.empty()) {
            btTransform E = ToBt(now.p, now.q);
            for (ColliderRec* tr : br->triggers)
                if (tr->object) tr->object->setWorldTransform(E * tr->localToBody);
        }
    }
    for (auto& cr : colliders) {
        if (cr->owner || !cr->inWorld) continue;
        Pose pose = ColliderPose(*cr->collider);
        if (!Moved(pose, cr->lastPos, cr->lastRot)) continue;
        cr->object->setWorldTransform(ToBt(pose.p, pose.q));
        world->updateSingleAabb(cr->object.get());
        cr->lastPos = pose.p;
        cr->lastRot = pose.q;
    }
}

void PhysicsWorld::Impl::WritePoses() {
    for (BodyRec* br : writeOrder) {
        br->prevPos = br->curPos;
        br->prevRot = br->curRot;
        Entity& e = br->rb->entity();
        btRigidBody& body = *br->body;
        if (!br->appliedKinematic && body.isActive()) {
            btVector3 w = body.getAngularVelocity();
            float maxW = std::max(0.0f, br->rb->maxAngularVelocity);
            if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
            const btTransform& T = body.getWorldTransform();
            Quat q = FromBt(T.getRotation()).Normalized();
            e.transform().SetPositionAndRotation(FromBt(T.getOrigin()) - q * br->com, q);
            Pose now = EntityPose(e);
            br->writtenPos = br->curPos = now.p;
            br->writtenRot = br->curRot = now.q;
        } else if (br->appliedKinematic) {
            Pose now = EntityPose(e);
            br->curPos = now.p;
            br->curRot = now.q;
        } else if (br->depth > 0 && Moved(EntityPose(e), br->writtenPos, br->writtenRot)) {
            // Asleep below a body written earlier in this pass, which carried the entity along: it goes
            // back to where its body lies (a log on the ground stays there when the trailer moves on).
            const btTransform& T = body.getWorldTransform();
            Quat q = FromBt(T.getRotation()).Normalized();
            e.transform().SetPositionAndRotation(FromBt(T.getOrigin()) - q * br->com, q);
            Pose now = EntityPose(e);
            br->writtenPos = br->curPos = br->prevPos = now.p;
            br->writtenRot = br->curRot = br->prevRot = now.q;
        }
        Pose carrier{br->curPos, br->curRot};
        for (BodyRec* cb : br->carried) {
            Pose p = carrier * Pose{cb->carriedPos, cb->carriedRot};
            Entity& ce = cb->rb->entity();
            ce.transform().SetPositionAndRotation(p.p, p.q);
            Pose now = EntityPose(ce);
            cb->prevPos = cb->curPos;
            cb->prevRot = cb->curRot;
            cb->writtenPos = cb->curPos = now.p;
            cb->writtenRot = cb->curRot = now.q;
        }
    }
}

void PhysicsWorld::Impl::BrakeRolling() {
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int pc = m->getNumContacts();
        if (pc == 0) continue;
        float push = 0;  // N·s this step
        for (int j = 0; j < pc; ++j) push += m->getContactPoint(j).getAppliedImpulse();
        if (push <= 0) continue;
        const btVector3& normal = m->getContactPoint(0).m_normalWorldOnB;
        auto* i0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
        auto* i1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
        if (!i0 || !i1 || i0->trigger || i1->trigger) continue;
        // A body with a rolling resistance is braked where it rolls over anything: the ground, a trailer's
        // bed, another log of a heap.
        for (const ObjectInfo* info : {i0, i1}) {
            BodyRec* br = info->body;
            if (!br || br->rollingResistance <= 0 || br->appliedKinematic || !br->body->isActive()) continue;
            btRigidBody& body = *br->body;
            // The turn about axes lying in the contact plane is rolling; turning about the normal is not.
            btVector3 w = body.getAngularVelocity();
            btVector3 rolling = w - normal * normal.dot(w);
            btScalar speed = rolling.length();
            if (speed < 1e-6f) continue;
            btVector3 axis = rolling / speed;
            // The angular impulse the push allows, as a change of turn rate about the rolling axis, at most
            // enough to stop it.
            btScalar perImpulse = axis.dot(body.getInvInertiaTensorWorld() * axis);
            btScalar slowing = std::min(speed, br->rollingResistance * push * perImpulse);
            body.setAngularVelocity(w - axis * slowing);
        }
    }
}

void PhysicsWorld::Impl::StopCreeping(btRigidBody& body) {
    // Below these a body is creeping, not moving: the small pushes a heap's contacts hand around would
    // otherwise keep it from resting for many seconds.
    constexpr float kCreepSpeed = 0.1f;    // m/s
    constexpr float kCreepTurn = 0.1f;     // rad/s
    constexpr float kCreepKeeps = 0.005f;  // share of the motion left after a step
    btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
    if (v.length2() >= kCreepSpeed * kCreepSpeed || w.length2() >= kCreepTurn * kCreepTurn) return;
    body.setLinearVelocity(v * kCreepKeeps);
    body.setAngularVelocity(w * kCreepKeeps);
}

void PhysicsWorld::Impl::SleepTriggersWith(BodyRec& br) {
    // A trigger on a resting body cannot start or stop touching anything that rests too; only pairs with
    // something awake need looking at, as for the body's own shapes.
    bool awake = br.appliedKinematic || br.body->isActive();
    for (ColliderRec* tr : br.triggers) {
        if (!tr->object || tr->awake == awake) continue;
        tr->object->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        tr->awake = awake;
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    if (dt != stepDt) {
        stepDt = dt;
        for (auto& b : bodies) b->appliedDrag = -1;
    }
    Sync();
    for (BodyRec* br : writeOrder) {
        btRigidBody& body = *br->body;
        if (!br->appliedKinematic) {
            btVector3 w = body.getAngularVelocity();
            float maxW = std::max(0.0f, br->rb->maxAngularVelocity);
            if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
            if (br->rb->stopCreeping && body.isActive()) StopCreeping(body);
        }
        br->preVel = FromBt(body.getLinearVelocity());
        br->preAngVel = FromBt(body.getAngularVelocity());
        br->preCom = FromBt(body.getCenterOfMassPosition());
        SleepTriggersWith(*br);
    }
    inStep = true;
    world->stepSimulation(dt, 0, dt);
    inStep = false;
    BrakeRolling();
    WritePoses();
    ++owner.steps_;
    ProcessContacts();
}

}  // namespace th

/*
 * Puts force, velocity and carrying calls through to Bullet. All state beyond the public fields
 * sits in `rec_`, the record held while the component is registered with the world; without it,
 * calls do nothing or give defaults. Calls that need the Bullet body first run the world's Sync,
 * which builds pending changes, and only then read the body from the record. For a carried body
 * the motion getters ask the carrier, while forces and velocity setters release it first and then
 * act on its own body.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternals.h"
#include "engine/physics/PhysicsWorld.h"

namespace th {

PhysicsWorld& Rigidbody::World() const {
    return scene().Service<PhysicsWorld>();
}

void Rigidbody::Awake() {
    World();
}

void Rigidbody::OnEnable() {
    World().AddBody(*this);
}

void Rigidbody::OnDisable() {
    // The world may already be gone when a scene is torn down, so it is looked up as a pointer and
    // tested.
    if (auto* w = scene().FindService<PhysicsWorld>()) w->RemoveBody(*this);
}

namespace {

// The Bullet body of this one (null when not built), after building pending changes.
btRigidBody* BuiltBody(PhysicsWorld& w, BodyRec* rec) {
    // Sync comes before `body` is read, since it may build or replace that body.
    w.Sync(false);
    return rec ? rec->body.get() : nullptr;
}

// The Bullet body that moves this one: its own, or its carrier's while carried.
btRigidBody* Mover(PhysicsWorld& w, BodyRec* rec) {
    if (!rec) return nullptr;
    w.Sync(false);
    // Follows one step only, to the direct carrier. A body that is built but not in the world
    // counts as none.
    BodyRec* m = rec->carrier ? rec->carrier : rec;
    return m->inWorld ? m->body.get() : nullptr;
}

// A force wakes a sleeping body, but leaves an awake one's count towards sleep running: a body held still by
// balanced forces (a parked truck on its springs) may still fall asleep.
void Wake(btRigidBody& b) {
    if (!b.isActive()) b.activate(true);
}

// Bullet keeps only the inverse inertia tensor, so this inverts it back to turn an angular
// acceleration into a torque. A zero determinant (a body that cannot turn about some axis) has no
// inverse and gives zero.
Vec3 InertiaTimes(const btRigidBody& b, const Vec3& v) {
    btMatrix3x3 inv = b.getInvInertiaTensorWorld();
    if (inv.determinant() == 0) return {};
    return FromBt(inv.inverse() * ToBt(v));
}

}  // namespace

Vec3 Rigidbody::velocity() const {
    // A velocity set before the body is in the world is read back from the record, so a get after
    // a set agrees.
    if (rec_ && !rec_->inWorld && !rec_->carrier && rec_->hasPendingVel) return rec_->pendingVel;
    btRigidBody* b = Mover(World(), rec_);
    if (!b) return {};
    // Cargo also moves with the carrier's turning: 3 m from the axis of a carrier turning at 2
    // rad/s, it gains 6 m/s over the carrier's own velocity.
    if (rec_->carrier) return GetPointVelocity(worldCenterOfMass());
    return FromBt(b->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!rec_) return;
    // Comes before the kinematic test, so the call frees even a kinematic body, whose velocity is
    // then left alone.
    if (rec_->carrier) Release();
    World().Sync(false);
    if (isKinematic) return;
    if (!rec_->body || !rec_->inWorld) {
        rec_->hasPendingVel = true;
        rec_->pendingVel = v;
        return;
    }
    rec_->body->setLinearVelocity(ToBt(v));
    // Setting zero does not wake a sleeping body.
    if (v.SqrMagnitude() > 0) rec_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    if (rec_ && !rec_->inWorld && !rec_->carrier && rec_->hasPendingAngVel) return rec_->pendingAngVel;
    btRigidBody* b = Mover(World(), rec_);
    // Every point of a rigid body turns at the same rate, so the carrier's value needs no
    // correction for place.
    return b ? FromBt(b->getAngularVelocity()) : Vec3{};
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!rec_) return;
    if (rec_->carrier) Release();
    World().Sync(false);
    if (isKinematic) return;
    Vec3 clamped = w;
    float maxW = std::max(0.0f, maxAngularVelocity);
    // Keeps the axis and shortens the length: (0, 10, 0) with a limit of 7 becomes (0, 7, 0). A
    // negative limit counts as 0.
    if (clamped.SqrMagnitude() > maxW * maxW) clamped = clamped.Normalized() * maxW;
    if (!rec_->body || !rec_->inWorld) {
        rec_->hasPendingAngVel = true;
        rec_->pendingAngVel = clamped;
        return;
    }
    rec_->body->setAngularVelocity(ToBt(clamped));
    if (clamped.SqrMagnitude() > 0) rec_->body->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    btRigidBody* b = Mover(World(), rec_);
    if (!b) return {};
    // Bullet wants the offset from the centre of mass, in world axes, and adds angular velocity ×
    // offset to the linear velocity.
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

float Rigidbody::GetEffectiveMass(const Vec3& worldPoint, const Vec3& direction) const {
    btRigidBody* b = Mover(World(), rec_);
    if (!b || b->getInvMass() == 0) return 0;
    Vec3 d = direction.Normalized();
    if (d.SqrMagnitude() == 0) return 0;
    // The denominator is 1/mass plus a term for how easily the push turns the body. For 1000 kg, a
    // push through the centre of mass meets 1/0.001 = 1000 kg; where turning adds another 0.001,
    // it meets 500 kg. A body of infinite mass or a zero direction gives 0.
    float denom = b->computeImpulseDenominator(ToBt(worldPoint), ToBt(d));
    return denom > 0 ? 1.0f / denom : 0.0f;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (!rec_) return transform().position();
    World().Sync(false);
    // A carried body has no pose of its own in Bullet, so its centre comes from the entity's pose
    // and the recorded offset.
    if (rec_->carrier) return transform().position() + transform().rotation() * rec_->com;
    if (rec_->body && rec_->inWorld) return FromBt(rec_->body->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass;
}

float Rigidbody::totalMass() const {
    if (!rec_) return mass;
    World().Sync(false);
    return rec_->carrier ? mass : rec_->totalMass;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // Unlike in SetVelocity, the kinematic test comes first, so a force does not free a kinematic
    // body from its carrier.
    if (!rec_ || isKinematic) return;
    if (rec_->carrier) Release();
    btRigidBody* b = BuiltBody(World(), rec_);
    // Forces on a body outside the world are dropped, not kept for later as velocities are.
    if (!b || !rec_->inWorld) return;
    Wake(*b);
    // Bullet divides by mass, so the modes that ignore mass multiply by it first: an acceleration
    // of 2 m/s² on 1500 kg carrying 500 kg is applied as 4000 N.
    float m = rec_->totalMass;
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            b->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(ToBt(force * m));
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    AddForce(transform().rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!rec_ || isKinematic) return;
    if (rec_->carrier) Release();
    btRigidBody* b = BuiltBody(World(), rec_);
    if (!b || !rec_->inWorld) return;
    Wake(*b);
    // The offset from the centre of mass gives the push its lever arm, so it turns the body as
    // well as moving it.
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    float m = rec_->totalMass;
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(ToBt(force), rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(ToBt(force * m), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(ToBt(force), rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(ToBt(force * m), rel);
            break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!rec_ || isKinematic) return;
    if (rec_->carrier) Release();
    btRigidBody* b = BuiltBody(World(), rec_);
    if (!b || !rec_->inWorld) return;
    Wake(*b);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(ToBt(torque));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the inertia cancels Bullet's division by it, leaving `torque` as the
            // angular acceleration.
            b->applyTorque(ToBt(InertiaTimes(*b, torque)));
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque));
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(transform().rotation() * torque, mode);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!rec_ || isKinematic) return;
    if (rec_->carrier) Release();
    btRigidBody* b = BuiltBody(World(), rec_);
    if (!b || !rec_->inWorld) return;
    btVector3 mn, mx;
    b->getAabb(mn, mx);
    Vec3 lo = FromBt(mn), hi = FromBt(mx);
    // Clamping each axis gives the box point nearest the centre. For a box from x = 0 to 2 and a
    // centre at x = -1 level with it, that is x = 0, so d = 1; with radius 4 the falloff is 0.75.
    Vec3 at{Clamp(centre.x, lo.x, hi.x), Clamp(centre.y, lo.y, hi.y), Clamp(centre.z, lo.z, hi.z)};
    float d = Vec3::Distance(at, centre);
    if (radius > 0 && d >= radius) return;
    float falloff = radius > 0 ? 1.0f - d / radius : 1.0f;
    Vec3 apparent = centre - Vec3::Up() * upwardsModifier;
    Vec3 dir = (at - apparent).Normalized();
    // A centre inside the box is its own nearest point, so without a modifier there is no
    // direction and the push goes up.
    if (dir.SqrMagnitude() == 0) dir = Vec3::Up();
    AddForceAtPosition(dir * (force * falloff), at, mode);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Mover(World(), rec_);
    return b && !b->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = Mover(World(), rec_)) b->activate(true);
}

void Rigidbody::Sleep() {
    // Mover would return the carrier here, and putting cargo to sleep must not stop the carrier.
    if (!rec_ || rec_->carrier) return;
    if (btRigidBody* b = Mover(World(), rec_)) {
        // Zeroed first, so that the body does not take up its old motion when it wakes.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::AttachTo(Rigidbody& carrier) {
    if (!rec_) return;
    World().AttachBody(*this, carrier);
}

void Rigidbody::Release() {
    if (!rec_) return;
    World().ReleaseBody(*this);
}

bool Rigidbody::isCarried() const {
    return rec_ && rec_->carrier;
}

Rigidbody* Rigidbody::carrier() const {
    return rec_ && rec_->carrier ? rec_->carrier->rb : nullptr;
}

void Rigidbody::Register(TypeRegistry& types) {
    types.Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("centerOfMass", &Rigidbody::centerOfMass)
        .Field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass)
        .Field("continuousCollision", &Rigidbody::continuousCollision)
        .Field("stopCreeping", &Rigidbody::stopCreeping)
        .Op("WakeUp", &Rigidbody::WakeUp)
        .Op("Release", &Rigidbody::Release);
}

}  // namespace th

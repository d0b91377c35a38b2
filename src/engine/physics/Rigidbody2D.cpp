/*
 * Passes calls on a 2D body through to the Box2D body that the scene's 2D world keeps for it,
 * turning degrees into Box2D's radians and back. While the component is not registered, getters
 * give zero, and setters and forces are dropped.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace th {

void Rigidbody2D::OnEnable() {
    scene().Service<PhysicsWorld2D>().AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (auto* w = scene().FindService<PhysicsWorld2D>()) w->RemoveBody(*this);
}

// Asks the world on each call instead of reading `body_`; null while unregistered, so callers test
// it.
b2Body* Rigidbody2D::Body() const {
    if (!registered_) return nullptr;
    return scene().Service<PhysicsWorld2D>().BodyOf(const_cast<Rigidbody2D&>(*this));
}

Vec2 Rigidbody2D::velocity() const {
    b2Body* b = Body();
    if (!b) return {};
    b2Vec2 v = b->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (b2Body* b = Body()) b->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
    b2Body* b = Body();
    // Box2D turns in radians: π rad/s reads as 180.
    return b ? b->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (b2Body* b = Body()) b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

float Rigidbody2D::rotation() const {
    b2Body* b = Body();
    return b ? b->GetAngle() * kRad2Deg : 0.0f;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    b2Body* b = Body();
    if (!b) return;
    // A force acts over the next step, an impulse changes the velocity at once; `true` wakes a
    // sleeping body, which would otherwise ignore both.
    if (mode == ForceMode2D::Force)
        b->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
        b->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    b2Body* b = Body();
    if (!b) return;
    if (mode == ForceMode2D::Force)
        b->ApplyTorque(torque, true);
    else
        b->ApplyAngularImpulse(torque, true);
}

void Rigidbody2D::Register(TypeRegistry& types) {
    types.Register<Rigidbody2D>("Rigidbody2D")
        .Field("mass", &Rigidbody2D::mass)
        .Field("linearDrag", &Rigidbody2D::linearDrag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("isKinematic", &Rigidbody2D::isKinematic);
}

}  // namespace th

/*
 * Mirrors entity transforms into Box2D bodies and writes the simulated poses back. Adding or
 * removing a component updates a list and sets dirty_; the next Sync then rebuilds the bodies of
 * all listed components in one go. Otherwise Sync compares each rigidbody's entity with the pose
 * last recorded in written_ and writtenAngle_, and pushes the pose to Box2D only if it differs.
 * FixedStep runs Sync, steps the world, then records the poses it wrote, so its own output is not
 * mistaken for a move.
 */
#include "engine/physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace th {

namespace {

struct Pose2 {
    Vec2 p;
    float angle;  // radians
};

// The angle is the direction of the rotated x axis in the xy plane: a quarter turn about z gives
// (0, 1), so pi/2.
Pose2 PoseOf(const Entity& e) {
    Vec3 p = e.transform().position();
    Vec3 r = e.transform().rotation() * Vec3::Right();
    return {{p.x, p.y}, std::atan2(r.y, r.x)};
}

Vec2 Rotate(Vec2 v, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

PhysicsWorld2D::PhysicsWorld2D(Scene&) : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {}

PhysicsWorld2D::~PhysicsWorld2D() {
    // The b2World owns the bodies and frees them with itself, so the components must not keep
    // pointers to them.
    for (auto* rb : bodies_) rb->body_ = nullptr;
    for (auto* c : colliders_) c->staticBody_ = nullptr;
}

// The nearest entity with a listed body wins, starting at the collider's own; null means the
// collider becomes static.
Rigidbody2D* PhysicsWorld2D::FindOwner(const Collider2D& c) const {
    for (const Entity* e = &c.entity(); e; e = e->parent())
        for (auto* rb : bodies_)
            if (&rb->entity() == e) return rb;
    return nullptr;
}

void PhysicsWorld2D::DestroyBody(b2Body*& b) {
    if (b) world_->DestroyBody(b);
    b = nullptr;
}

void PhysicsWorld2D::BuildBody(Rigidbody2D& rb) {
    Vec2 v;
    float w = 0;
    // A rebuild replaces the b2Body, so its velocities are carried over; the pose comes from the
    // entity.
    if (rb.body_) {
        b2Vec2 lv = rb.body_->GetLinearVelocity();
        v = {lv.x, lv.y};
        w = rb.body_->GetAngularVelocity();
        DestroyBody(rb.body_);
    }
    Pose2 pose = PoseOf(rb.entity());
    b2BodyDef def;
    def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position.Set(pose.p.x, pose.p.y);
    def.angle = pose.angle;
    def.linearDamping = std::max(0.0f, rb.linearDrag);
    def.angularDamping = std::max(0.0f, rb.angularDrag);
    def.gravityScale = rb.gravityScale;
    def.linearVelocity.Set(v.x, v.y);
    def.angularVelocity = w;
    rb.body_ = world_->CreateBody(&def);
    for (auto* c : colliders_) {
        if (c->owner_ != &rb) continue;
        Pose2 cp = PoseOf(c->entity());
        // World offset turned into the body's frame. With the body at (2, 0) turned 90 degrees and
        // the collider at (2, 1) without offset, (0, 1) becomes (1, 0).
        Vec2 at = Rotate(cp.p - pose.p + Rotate(c->offset, cp.angle), -pose.angle);
        c->AddFixture(*rb.body_, at, cp.angle - pose.angle, 1.0f);
    }
    b2MassData md;
    rb.body_->GetMassData(&md);
    float mass = std::max(rb.mass, 1e-4f);
    if (md.mass > 0) {
        // Inertia scales with mass: if the fixtures give mass 4 and inertia 2, a wanted mass of 10
        // makes the inertia 5.
        md.I *= mass / md.mass;
    } else {
        md.I = mass * 0.1f;
        md.center.SetZero();
    }
    md.mass = mass;
    rb.body_->SetMassData(&md);
    rb.written_ = pose.p;
    rb.writtenAngle_ = pose.angle;
}

void PhysicsWorld2D::BuildStatic(Collider2D& c) {
    DestroyBody(c.staticBody_);
    Pose2 cp = PoseOf(c.entity());
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec2 at = cp.p + Rotate(c.offset, cp.angle);
    def.position.Set(at.x, at.y);
    def.angle = cp.angle;
    c.staticBody_ = world_->CreateBody(&def);
    c.AddFixture(*c.staticBody_, {}, 0, 1.0f);
}

void PhysicsWorld2D::Rebuild() {
    dirty_ = false;
    for (auto* c : colliders_) {
        // Old static bodies go first, because a collider may have gained an owner since they were
        // built.
        DestroyBody(c->staticBody_);
        c->owner_ = FindOwner(*c);
    }
    for (auto* rb : bodies_) BuildBody(*rb);
    for (auto* c : colliders_)
        if (!c->owner_) BuildStatic(*c);
}

void PhysicsWorld2D::Sync() {
    if (dirty_) Rebuild();
    for (auto* rb : bodies_) {
        Pose2 now = PoseOf(rb->entity());
        if ((now.p - rb->written_).Magnitude() > 1e-5f || std::fabs(now.angle - rb->writtenAngle_) > 1e-5f) {
            rb->body_->SetTransform(b2Vec2(now.p.x, now.p.y), now.angle);
            rb->body_->SetAwake(true);
            rb->written_ = now.p;
            rb->writtenAngle_ = now.angle;
        }
    }
}

void PhysicsWorld2D::FixedStep(float dt) {
    Sync();
    world_->Step(dt, 8, 3);
    for (auto* rb : bodies_) {
        const b2Transform& t = rb->body_->GetTransform();
        Transform& tr = rb->entity().transform();
        Vec3 p = tr.position();
        tr.SetPositionAndRotation({t.p.x, t.p.y, p.z}, Quat::Euler(0, 0, t.q.GetAngle() * kRad2Deg));
        // Read back from the transform, not from Box2D, so that rounding in the quaternion
        // conversion does not look like a move to the next Sync.
        Pose2 now = PoseOf(rb->entity());
        rb->written_ = now.p;
        rb->writtenAngle_ = now.angle;
    }
}

void PhysicsWorld2D::OnComponentDestroyed(Component& c) {
    if (auto* rb = dynamic_cast<Rigidbody2D*>(&c)) RemoveBody(*rb);
    if (auto* col = dynamic_cast<Collider2D*>(&c)) RemoveCollider(*col);
}

void PhysicsWorld2D::AddBody(Rigidbody2D& rb) {
    if (rb.registered_) return;
    rb.registered_ = true;
    bodies_.push_back(&rb);
    dirty_ = true;
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D& rb) {
    if (!rb.registered_) return;
    rb.registered_ = false;
    DestroyBody(rb.body_);
    std::erase(bodies_, &rb);
    // The colliders stay listed without an owner until the rebuild finds them another or makes
    // them static.
    for (auto* c : colliders_)
        if (c->owner_ == &rb) c->owner_ = nullptr;
    dirty_ = true;
}

void PhysicsWorld2D::AddCollider(Collider2D& c) {
    if (c.registered_) return;
    c.registered_ = true;
    colliders_.push_back(&c);
    dirty_ = true;
}

void PhysicsWorld2D::RemoveCollider(Collider2D& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    DestroyBody(c.staticBody_);
    c.owner_ = nullptr;
    std::erase(colliders_, &c);
    dirty_ = true;
}

b2Body* PhysicsWorld2D::BodyOf(Rigidbody2D& rb) {
    Sync();
    return rb.body_;
}

}  // namespace th

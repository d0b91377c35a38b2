/*
 * Keeps a record for each registered body, collider and joint, and decides which object pairs
 * Bullet looks at. Adding a component only makes its record and raises dirty flags; the Bullet
 * side is brought up to date later through Sync, while removal takes objects out of Bullet at
 * once. A component's rec_ points to its record and null means not registered, so a repeated add
 * or remove does nothing. Stepping and syncing are handed to Impl, and drawing reads the poses of
 * the last two steps from the body records.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace th {

namespace {

// Pairs Bullet should look at: the layers must collide, two triggers never meet, a body never meets its
// own triggers, and two colliders that cannot move on their own only matter when one is a trigger and the
// other moves with a kinematic body.
class LayerFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both directions must agree: each object's group has to be in the other's mask, so one
        // refusal is enough to drop the pair.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
        auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
        // Objects without an ObjectInfo are judged by their layers alone.
        if (!i0 || !i1) return true;
        if (i0->trigger && i1->trigger) return false;
        if (i0->body && i0->body == i1->body) return false;
        bool moves0 = i0->body && !i0->body->appliedKinematic;
        bool moves1 = i1->body && !i1->body->appliedKinematic;
        // Neither side is a dynamic body here. A kinematic body against a static trigger passes
        // both tests below and is kept; against a static solid or another kinematic solid it is
        // dropped, and so is a static trigger against a static solid.
        if (!moves0 && !moves1) {
            if (!i0->body && !i1->body) return false;
            if (!i0->trigger && !i1->trigger) return false;
        }
        return true;
    }
};

}  // namespace

Pose EntityPose(const Entity& e) {
    return {e.transform().position(), e.transform().rotation()};
}

// Mirrored entities have negative scale, but shape sizes must not: (-2, 1, 1) gives (2, 1, 1).
Vec3 AbsScale(const Entity& e) {
    Vec3 s = e.transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Pose ColliderPose(const Collider& c) {
    const Transform& t = c.entity().transform();
    Vec3 scale = t.lossyScale();
    Quat q = t.rotation();
    // The centre takes the signed scale so that it mirrors with the entity: centre x 1 at scale x
    // -2 lies at -2. The shape's own offset is worked out from the absolute scale. Both are still
    // in the entity's axes and are rotated together below.
    Vec3 offset = Vec3::Scale(c.center, scale) + c.ShapeOffset(AbsScale(c.entity()));
    return {t.position() + q * offset, q};
}

// ---------------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    // Bullet keeps raw pointers to the parts it is given, so each must exist before the object
    // that takes it and outlive it.
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    pairCache = std::make_unique<PartnerPairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<BodyWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    filter = std::make_unique<LayerFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static colliders are refreshed by hand when they move; only moving objects need new bounds per step.
    world->setForceUpdateAllAabbs(false);
    // gravity_ is declared before impl_ in PhysicsWorld, so it already has its value while Impl is
    // being built.
    world->setGravity(ToBt(o.gravity_));
}

PhysicsWorld::Impl::~Impl() {
    // Constraints go first because they refer to bodies. Everything is taken out while the Bullet
    // world still exists, since members are destroyed only after this body has run.
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& b : bodies) RemoveFromWorld(*b);
    for (auto& c : colliders) RemoveObject(*c);
}

// ---------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {
    impl_->stepDt = scene.engine().time().fixedDeltaTime;
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world->setGravity(ToBt(g));
    // Records the opposite of what each body wants, so that comparing the two shows a change and
    // the body's gravity setting is given to Bullet again.
    for (auto& b : impl_->bodies) b->appliedGravity = !b->rb->useGravity;
}

void PhysicsWorld::FixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::Sync(bool full) {
    impl_->Sync(full);
}

int PhysicsWorld::simulatedBodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies)
        if (b->inWorld) ++n;
    return n;
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}

void PhysicsWorld::OnComponentDestroyed(Component& c) {
    // A component that was already removed when disabled has a null rec_, so these calls then do
    // nothing.
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) RemoveBody(*rb);
    if (auto* col = dynamic_cast<Collider*>(&c)) RemoveCollider(*col);
    if (auto* j = dynamic_cast<CouplingJoint*>(&c)) RemoveJoint(*j);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    // A second body on the entity gets no record: its rec_ stays null, and calls that look for a
    // record skip it.
    if (impl_->bodyByEntity.count(&rb.entity())) {
        rb.LogWarning("entity '" + rb.entity().Path() +
                      "' has a second Rigidbody; only the first one simulates");
        return;
    }
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &rb;
    // Bodies and colliders draw from the same counter, so a seq is not repeated between them.
    rec->seq = impl_->nextSeq++;
    rb.rec_ = rec.get();
    impl_->bodyByEntity[&rb.entity()] = rec.get();
    impl_->bodies.Add(std::move(rec));
    impl_->topologyDirty = impl_->bodiesDirty = impl_->writeOrderDirty = impl_->jointsDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyRec* rec = rb.rec_;
    if (!rec) return;
    Impl& m = *impl_;
    while (!rec->carried.empty()) m.ReleaseCarried(*rec->carried.front());
    // Carrying links are undone before the record goes, because carrier and cargo hold raw
    // pointers to each other.
    if (rec->carrier) m.ReleaseCarried(*rec);
    m.RemoveFromWorld(*rec);
    // The colliders moving with it are exactly its own solids and triggers.
    for (auto* list : {&rec->solids, &rec->triggers})
        for (ColliderRec* cr : *list) {
            cr->owner = nullptr;
            // The collider stays registered; clearing assigned together with topologyDirty lets
            // the topology pass place it again without this body.
            cr->assigned = false;
        }
    m.bodyByEntity.erase(&rb.entity());
    rb.rec_ = nullptr;
    m.bodies.Remove(*rec);
    m.topologyDirty = m.bodiesDirty = m.writeOrderDirty = m.jointsDirty = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->seq = impl_->nextSeq++;
    c.rec_ = rec.get();
    impl_->colliders.Add(std::move(rec));
    impl_->topologyDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    Impl& m = *impl_;
    if (rec->owner) {
        BodyRec& o = *rec->owner;
        std::erase(o.solids, rec);
        std::erase(o.triggers, rec);
        // The entry is nulled, not erased, because the index is the child shape's index until the
        // body is rebuilt: removing B from {A, B, C} leaves {A, null, C}, and shape 2 still finds
        // C. A carrier lists its cargo's solids too, so its list gets the same treatment.
        std::replace(o.children.begin(), o.children.end(), rec, static_cast<ColliderRec*>(nullptr));
        if (o.carrier)
            std::replace(o.carrier->children.begin(), o.carrier->children.end(), rec,
                         static_cast<ColliderRec*>(nullptr));
        o.dirty = true;
        if (o.carrier) o.carrier->dirty = true;
        m.bodiesDirty = true;
    }
    m.RemoveObject(*rec);
    c.rec_ = nullptr;
    // Touching pairs may still refer to the record, so it is kept in removedColliders, marked and
    // without its component, until those pairs are forgotten.
    rec->removed = true;
    rec->collider = nullptr;
    m.removedColliders.push_back(m.colliders.Remove(*rec));
    // Many removals without a step between them (a scene torn down, a paused game) still forget their
    // pairs in passes proportional to what was removed.
    if (m.removedColliders.size() > 64 && m.removedColliders.size() > m.touching.size())
        m.ForgetRemovedPairs();
}

void PhysicsWorld::AddJoint(CouplingJoint& j) {
    if (j.rec_) return;
    auto rec = std::make_unique<JointRec>();
    rec->joint = &j;
    j.rec_ = rec.get();
    impl_->joints.push_back(std::move(rec));
    impl_->jointsDirty = true;
}

void PhysicsWorld::RemoveJoint(CouplingJoint& j) {
    JointRec* rec = j.rec_;
    if (!rec) return;
    // The Bullet world holds a raw pointer to the constraint, so it must let go before erasing the
    // record destroys it.
    if (rec->constraint) impl_->world->removeConstraint(rec->constraint.get());
    j.rec_ = nullptr;
    std::erase_if(impl_->joints, [rec](const std::unique_ptr<JointRec>& x) { return x.get() == rec; });
}

void PhysicsWorld::AttachBody(Rigidbody& cargo, Rigidbody& carrier) {
    Sync(false);
    BodyRec* c = cargo.rec_;
    BodyRec* k = carrier.rec_;
    if (!c || !k || c == k) return;
    if (c->carrier == k) return;
    // Carrying is one level deep: the carrier may not be cargo itself, and the cargo may not have
    // cargo of its own.
    if (k->carrier || !c->carried.empty()) {
        cargo.LogWarning("'" + cargo.entity().Path() + "' cannot ride on '" + carrier.entity().Path() +
                         "': carried bodies neither carry nor ride on carried bodies");
        return;
    }
    if (c->carrier) impl_->ReleaseCarried(*c);
    // The cargo's pose in the carrier's frame, without scale: a carrier at (10, 0, 0) with no
    // rotation and cargo at (10, 1, -2) give (0, 1, -2).
    Pose rel = EntityPose(carrier.entity()).Inverse() * EntityPose(cargo.entity());
    c->carrier = k;
    c->carriedPos = rel.p;
    c->carriedRot = rel.q;
    k->carried.push_back(c);
    c->dirty = k->dirty = true;
    impl_->bodiesDirty = impl_->writeOrderDirty = true;
}

void PhysicsWorld::ReleaseBody(Rigidbody& cargo) {
    if (cargo.rec_) impl_->ReleaseCarried(*cargo.rec_);
}

void PhysicsWorld::MarkBodyDirty(Rigidbody& rb) {
    if (!rb.rec_) return;
    rb.rec_->dirty = true;
    impl_->bodiesDirty = true;
}

void PhysicsWorld::InterpolatedPose(const Entity& e, Vec3& position, Quat& rotation) const {
    const Time& time = scene_.engine().time();
    float alpha = Clamp01(time.fixedStepFraction);
    // Walks up from the entity to the nearest one that has a registered body; bodies further up
    // are not considered.
    for (const Entity* a = &e; a; a = a->parent()) {
        auto it = impl_->bodyByEntity.find(a);
        if (it == impl_->bodyByEntity.end()) continue;
        const BodyRec& br = *it->second;
        Pose body{Vec3::Lerp(br.prevPos, br.curPos, alpha), Quat::Slerp(br.prevRot, br.curRot, alpha)};
        if (a == &e) {
            position = body.p;
            rotation = body.q;
            return;
        }
        // The offset from the body comes from the current transforms and is then hung on the
        // interpolated body. A body going from x 0 to x 1 at fraction 0.25 is drawn at 0.25, and a
        // child 2 m ahead of it at 2.25.
        Pose rel = EntityPose(*a).Inverse() * EntityPose(e);
        Pose out = body * rel;
        position = out.p;
        rotation = out.q;
        return;
    }
    position = e.transform().position();
    rotation = e.transform().rotation();
}

}  // namespace th

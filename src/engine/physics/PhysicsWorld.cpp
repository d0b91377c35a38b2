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

int Group(int layer) {
    return static_cast<int>(1u << layer);
}
int Mask(int layer) {
    return static_cast<int>(LayerCollisionMask(layer));
}

float MassOf(const Rigidbody& rb) {
    return std::max(rb.mass, 1e-4f);
}

// Pairs Bullet should look at: the layers must collide, two triggers never meet, a body never meets its
// own triggers, and two colliders that cannot move on their own only matter when one is a trigger and the
// other moves with a kinematic body.
class LayerFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
        auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
        if (!i0 || !i1) return true;
        if (i0->trigger && i1->trigger) return false;
        if (i0->body && i0->body == i1->body) return false;
        bool moves0 = i0->body && !i0->body->appliedKinematic;
        bool moves1 = i1->body && !i1->body->appliedKinematic;
        if (!moves0 && !moves1) {
            if (!i0->body && !i1->body) return false;
            if (!i0->trigger && !i1->trigger) return false;
        }
        return true;
    }
};

bool Moved(const Pose& now, const Vec3& p, const Quat& q) {
    if ((now.p - p).SqrMagnitude() > 1e-10f) return true;
    return 1.0f - std::fabs(Quat::Dot(now.q, q)) > 1e-7f;
}

int Depth(const Entity& e) {
    int d = 0;
    for (Entity* p = e.parent(); p; p = p->parent()) ++d;
    return d;
}

// Drag as a fraction of the velocity lost per second: Bullet's damping d keeps (1 - d)^dt of the velocity
// per step; the components' drag keeps 1 - drag * dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    float keep = 1.0f - drag * dt;
    if (keep <= 0) return 1;
    return 1.0f - std::pow(keep, 1.0f / dt);
}

}  // namespace

Pose EntityPose(const Entity& e) {
    return {e.transform().position(), e.transform().rotation()};
}

Vec3 AbsScale(const Entity& e) {
    Vec3 s = e.transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Pose ColliderPose(const Collider& c) {
    const Transform& t = c.entity().transform();
    Vec3 scale = t.lossyScale();
    Quat q = t.rotation();
    Vec3 offset = Vec3::Scale(c.center, scale) + c.ShapeOffset(AbsScale(c.entity()));
    return {t.position() + q * offset, q};
}

// ---------------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    filter = std::make_unique<LayerFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static colliders are refreshed by hand when they move; only moving objects need new bounds per step.
    world->setForceUpdateAllAabbs(false);
    world->setGravity(ToBt(o.gravity_));
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& b : bodies) RemoveFromWorld(*b);
    for (auto& c : colliders) RemoveObject(*c);
}

BodyRec* PhysicsWorld::Impl::FindOwner(const Collider& c) const {
    for (const Entity* e = &c.entity(); e; e = e->parent()) {
        auto it = bodyByEntity.find(e);
        if (it != bodyByEntity.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Impl::RemoveObject(ColliderRec& cr) {
    if (cr.inWorld) world->removeCollisionObject(cr.object.get());
    cr.inWorld = false;
    cr.object.reset();
    cr.shape.reset();
}

void PhysicsWorld::Impl::PlaceCollider(ColliderRec& cr, BodyRec* want) {
    if (cr.assigned && cr.owner) {
        BodyRec& old = *cr.owner;
        std::erase(old.solids, &cr);
        std::erase(old.triggers, &cr);
        std::replace(old.children.begin(), old.children.end(), &cr, static_cast<ColliderRec*>(nullptr));
        if (old.carrier)
            std::replace(old.carrier->children.begin(), old.carrier->children.end(), &cr,
                         static_cast<ColliderRec*>(nullptr));
        old.dirty = true;
        bodiesDirty = true;
    }
    RemoveObject(cr);
    cr.owner = want;
    cr.assigned = true;
    cr.info = ObjectInfo{want, want ? nullptr : &cr, cr.collider->isTrigger};
    if (want) {
        auto& list = cr.collider->isTrigger ? want->triggers : want->solids;
        auto at =
            std::lower_bound(list.begin(), list.end(), &cr,
                             [](const ColliderRec* a, const ColliderRec* b) { return a->seq < b->seq; });
        list.insert(at, &cr);
        // A trigger moving with a body is its own object; it points at its collider.
        if (cr.collider->isTrigger) cr.info.collider = &cr;
        want->dirty = true;
        bodiesDirty = true;
    } else {
        BuildStatic(cr);
    }
}

void PhysicsWorld::Impl::BuildStatic(ColliderRec& cr) {
    const Collider& c = *cr.collider;
    cr.shape = c.CreateShape(AbsScale(c.entity()));
    if (!cr.shape) return;
    Pose pose = ColliderPose(c);
    cr.object = std::make_unique<btCollisionObject>();
    cr.object->setCollisionShape(cr.shape.get());
    cr.object->setWorldTransform(ToBt(pose.p, pose.q));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cr.object->setCollisionFlags(flags);
    cr.object->setFriction(c.friction);
    cr.object->setRestitution(c.bounciness);
    // Static objects take part only in pairs with something awake.
    cr.object->setActivationState(ISLAND_SLEEPING);
    cr.object->setUserPointer(&cr.info);
    int layer = c.entity().layer();
    world->addCollisionObject(cr.object.get(), Group(layer), Mask(layer));
    cr.inWorld = true;
    cr.lastPos = pose.p;
    cr.lastRot = pose.q;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRec& br) {
    if (br.inWorld) {
        RemoveConstraintsOf(br);
        world->removeRigidBody(br.body.get());
        br.inWorld = false;
        writeOrderDirty = true;
    }
    for (ColliderRec* t : br.triggers) RemoveObject(*t);
}

void PhysicsWorld::Impl::RemoveConstraintsOf(const BodyRec& br) {
    for (auto& j : joints) {
        if (j->a != &br && j->b != &br) continue;
        if (j->constraint) world->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
        j->dirty = true;
        jointsDirty = true;
    }
}

Vec3 PhysicsWorld::Impl::OwnCom(const BodyRec& br, const Pose& bodyPose) const {
    const Rigidbody& rb = *br.rb;
    if (!rb.automaticCenterOfMass) return rb.centerOfMass;
    Pose inv = bodyPose.Inverse();
    Vec3 sum;
    float volume = 0;
    for (const ColliderRec* cr : br.solids) {
        float v = cr->collider->Volume(AbsScale(cr->collider->entity()));
        if (v <= 0) continue;
        Pose local = inv * ColliderPose(*cr->collider);
        sum += local.p * v;
        volume += v;
    }
    return volume > 0 ? sum / volume : Vec3{};
}

void PhysicsWorld::Impl::RebuildBody(BodyRec& br) {
    Rigidbody& rb = *br.rb;
    br.dirty = false;
    jointsDirty = true;
    bool had = br.body && br.inWorld;
    Vec3 oldV, oldW, oldCom;
    if (had) {
        oldV = FromBt(br.body->getLinearVelocity());
        oldW = FromBt(br.body->getAngularVelocity());
        oldCom = FromBt(br.body->getCenterOfMassPosition());
    }
    RemoveFromWorld(br);
    if (br.carrier) return;  // its shapes ride in the carrier's

    // The old shapes stay alive until the body holds the new ones.
    std::unique_ptr<btCollisionShape> oldShape = std::move(br.shape);
    std::vector<std::unique_ptr<btCollisionShape>> oldChildren = std::move(br.childShapes);
    std::unique_ptr<btDefaultMotionState> oldMotion = std::move(br.motion);
    br.childShapes.clear();
    br.children.clear();

    Pose pose = EntityPose(rb.entity());
    Pose inv = pose.Inverse();
    struct Child {
        ColliderRec* cr;
        Pose local;
    };
    std::vector<Child> kids;
    for (ColliderRec* cr : br.solids) kids.push_back({cr, inv * ColliderPose(*cr->collider)});
    float mass = MassOf(rb);
    Vec3 weighted = OwnCom(br, pose) * mass;
    for (BodyRec* cb : br.carried) {
        Pose cpose = EntityPose(cb->rb->entity());
        for (ColliderRec* cr : cb->solids) kids.push_back({cr, inv * ColliderPose(*cr->collider)});
        cb->com = OwnCom(*cb, cpose);
        float m = MassOf(*cb->rb);
        weighted += inv.Apply(cpose.Apply(cb->com)) * m;
        mass += m;
    }
    br.com = weighted / mass;
    br.totalMass = mass;

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Child> built;
    for (const Child& k : kids) {
        auto s = k.cr->collider->CreateShape(AbsScale(k.cr->collider->entity()));
        if (!s) continue;
        shapes.push_back(std::move(s));
        built.push_back(k);
    }
    if (built.empty()) {
        br.shape = std::make_unique<btEmptyShape>();
    } else if (built.size() == 1 && (built[0].local.p - br.com).SqrMagnitude() < 1e-12f &&
               1.0f - std::fabs(built[0].local.q.w) < 1e-7f) {
        br.shape = std::move(shapes[0]);
        br.children.push_back(built[0].cr);
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(built.size()));
        for (size_t i = 0; i < built.size(); ++i) {
            compound->addChildShape(ToBt(built[i].local.p - br.com, built[i].local.q), shapes[i].get());
            br.children.push_back(built[i].cr);
        }
        br.childShapes = std::move(shapes);
        br.shape = std::move(compound);
    }

    bool kinematic = rb.isKinematic;
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (built.empty())
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        else
            br.shape->calculateLocalInertia(mass, inertia);
    }
    btTransform T = ToBt(pose.Apply(br.com), pose.q);
    if (kinematic) br.motion = std::make_unique<btDefaultMotionState>(T);
    if (!br.body) {
        btRigidBody::btRigidBodyConstructionInfo ci(kinematic ? 0 : mass, br.motion.get(), br.shape.get(),
                                                    inertia);
        br.body = std::make_unique<btRigidBody>(ci);
    } else {
        br.body->setCollisionShape(br.shape.get());
        br.body->setMotionState(br.motion.get());
        br.body->setMassProps(kinematic ? 0 : mass, inertia);
    }
    btRigidBody& body = *br.body;
    body.setWorldTransform(T);
    body.setInterpolationWorldTransform(T);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
    const Collider* first = br.solids.empty() ? nullptr : br.solids.front()->collider;
    body.setFriction(first ? first->friction : 0.6f);
    body.setRestitution(first ? first->bounciness : 0.0f);
    br.info = ObjectInfo{&br, nullptr, false};
    body.setUserPointer(&br.info);
    br.appliedKinematic = kinematic;
    br.appliedMass = rb.mass;
    br.appliedCom = rb.centerOfMass;
    br.appliedAutoCom = rb.automaticCenterOfMass;
    br.appliedDrag = br.appliedAngularDrag = -1;
    br.appliedGravity = !rb.useGravity;
    br.appliedCcd = !rb.continuousCollision;
    ApplyProperties(br);
    if (!kinematic) {
        if (had) {
            Vec3 newCom = pose.Apply(br.com);
            body.setLinearVelocity(ToBt(oldV + Vec3::Cross(oldW, newCom - oldCom)));
            body.setAngularVelocity(ToBt(oldW));
        } else {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (br.hasPendingVel) body.setLinearVelocity(ToBt(br.pendingVel));
        if (br.hasPendingAngVel) body.setAngularVelocity(ToBt(br.pendingAngVel));
    }
    br.hasPendingVel = br.hasPendingAngVel = false;
    int layer = rb.entity().layer();
    world->addRigidBody(&body, Group(layer), Mask(layer));
    br.inWorld = true;
    writeOrderDirty = true;

    for (ColliderRec* tr : br.triggers) {
        const Collider& c = *tr->collider;
        tr->shape = c.CreateShape(AbsScale(c.entity()));
        if (!tr->shape) continue;
        Pose local = inv * ColliderPose(c);
        tr->localToBody = ToBt(local.p, local.q);
        tr->object = std::make_unique<btCollisionObject>();
        tr->object->setCollisionShape(tr->shape.get());
        tr->object->setWorldTransform(ToBt(pose.p, pose.q) * tr->localToBody);
        tr->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        tr->object->forceActivationState(DISABLE_DEACTIVATION);
        tr->object->setUserPointer(&tr->info);
        int tl = c.entity().layer();
        world->addCollisionObject(tr->object.get(), Group(tl), Mask(tl));
        tr->inWorld = true;
    }
    br.prevPos = br.curPos = br.writtenPos = pose.p;
    br.prevRot = br.curRot = br.writtenRot = pose.q;
    (void)oldShape;
    (void)oldChildren;
    (void)oldMotion;
}

void PhysicsWorld::Impl::ApplyProperties(BodyRec& br) {
    const Rigidbody& rb = *br.rb;
    if (rb.mass != br.appliedMass || rb.isKinematic != br.appliedKinematic ||
        rb.automaticCenterOfMass != br.appliedAutoCom || rb.centerOfMass != br.appliedCom) {
        br.dirty = true;
        if (br.carrier) br.carrier->dirty = true;
        bodiesDirty = true;
        br.appliedMass = rb.mass;
        br.appliedKinematic = rb.isKinematic;
        br.appliedAutoCom = rb.automaticCenterOfMass;
        br.appliedCom = rb.centerOfMass;
    }
    if (!br.body) return;
    btRigidBody& body = *br.body;
    if (rb.drag != br.appliedDrag || rb.angularDrag != br.appliedAngularDrag) {
        body.setDamping(DampingFor(rb.drag, stepDt), DampingFor(rb.angularDrag, stepDt));
        br.appliedDrag = rb.drag;
        br.appliedAngularDrag = rb.angularDrag;
    }
    if (rb.useGravity != br.appliedGravity) {
        int flags = body.getFlags();
        if (rb.useGravity) {
            body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(ToBt(owner.gravity_));
        } else {
            body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        br.appliedGravity = rb.useGravity;
    }
    if (rb.continuousCollision != br.appliedCcd) {
        if (rb.continuousCollision) {
            btVector3 mn, mx;
            body.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 ext = mx - mn;
            float smallest = std::max(0.01f, std::min(ext.x(), std::min(ext.y(), ext.z())));
            body.setCcdMotionThreshold(smallest * 0.5f);
            body.setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            body.setCcdMotionThreshold(0);
            body.setCcdSweptSphereRadius(0);
        }
        br.appliedCcd = rb.continuousCollision;
    }
}

void PhysicsWorld::Impl::RefreshTopology() {
    topologyDirty = false;
    for (auto& cr : colliders) {
        BodyRec* want = FindOwner(*cr->collider);
        if (cr->assigned && want == cr->owner && cr->info.trigger == cr->collider->isTrigger) continue;
        PlaceCollider(*cr, want);
    }
}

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
        jr->constraint =
            j.CreateConstraint(*a->body, *b->body, j.anchor - a->com, jr->connectedAnchor - b->com);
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

void PhysicsWorld::Impl::ReleaseCarried(BodyRec& cb) {
    BodyRec* carrier = cb.carrier;
    if (!carrier) return;
    Vec3 v, w;
    if (carrier->body && carrier->inWorld) {
        Pose pose = EntityPose(cb.rb->entity());
        Vec3 at = pose.Apply(cb.com);
        w = FromBt(carrier->body->getAngularVelocity());
        v = FromBt(carrier->body->getLinearVelocity()) +
            Vec3::Cross(w, at - FromBt(carrier->body->getCenterOfMassPosition()));
    }
    std::erase(carrier->carried, &cb);
    carrier->dirty = true;
    cb.carrier = nullptr;
    cb.dirty = true;
    cb.hasPendingVel = cb.hasPendingAngVel = true;
    cb.pendingVel = v;
    cb.pendingAngVel = w;
    bodiesDirty = true;
    writeOrderDirty = true;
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
        }
        br->preVel = FromBt(body.getLinearVelocity());
        br->preAngVel = FromBt(body.getAngularVelocity());
        br->preCom = FromBt(body.getCenterOfMassPosition());
    }
    inStep = true;
    world->stepSimulation(dt, 0, dt);
    inStep = false;
    WritePoses();
    ++owner.steps_;
    ProcessContacts();
}

// ---------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {
    impl_->stepDt = scene.engine().time().fixedDeltaTime;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world->setGravity(ToBt(g));
    for (auto& b : impl_->bodies) b->appliedGravity = !b->rb->useGravity;
}

void PhysicsWorld::FixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::Sync(bool full) {
    impl_->Sync(full);
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return *impl_->world;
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
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) RemoveBody(*rb);
    if (auto* col = dynamic_cast<Collider*>(&c)) RemoveCollider(*col);
    if (auto* j = dynamic_cast<CouplingJoint*>(&c)) RemoveJoint(*j);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    if (impl_->bodyByEntity.count(&rb.entity())) {
        rb.LogWarning("entity '" + rb.entity().Path() +
                      "' has a second Rigidbody; only the first one simulates");
        return;
    }
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &rb;
    rec->seq = impl_->nextSeq++;
    rb.rec_ = rec.get();
    impl_->bodyByEntity[&rb.entity()] = rec.get();
    impl_->bodies.push_back(std::move(rec));
    impl_->topologyDirty = impl_->bodiesDirty = impl_->writeOrderDirty = impl_->jointsDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyRec* rec = rb.rec_;
    if (!rec) return;
    Impl& m = *impl_;
    while (!rec->carried.empty()) m.ReleaseCarried(*rec->carried.front());
    if (rec->carrier) m.ReleaseCarried(*rec);
    m.RemoveFromWorld(*rec);
    for (auto& cr : m.colliders)
        if (cr->owner == rec) {
            cr->owner = nullptr;
            cr->assigned = false;
        }
    m.bodyByEntity.erase(&rb.entity());
    rb.rec_ = nullptr;
    std::erase_if(m.bodies, [rec](const std::unique_ptr<BodyRec>& b) { return b.get() == rec; });
    m.topologyDirty = m.bodiesDirty = m.writeOrderDirty = m.jointsDirty = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->seq = impl_->nextSeq++;
    c.rec_ = rec.get();
    impl_->colliders.push_back(std::move(rec));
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
        std::replace(o.children.begin(), o.children.end(), rec, static_cast<ColliderRec*>(nullptr));
        if (o.carrier)
            std::replace(o.carrier->children.begin(), o.carrier->children.end(), rec,
                         static_cast<ColliderRec*>(nullptr));
        o.dirty = true;
        if (o.carrier) o.carrier->dirty = true;
        m.bodiesDirty = true;
    }
    m.RemoveObject(*rec);
    m.ForgetPairsOf(rec->seq);
    c.rec_ = nullptr;
    std::erase_if(m.colliders, [rec](const std::unique_ptr<ColliderRec>& x) { return x.get() == rec; });
}

void PhysicsWorld::AddJoint(CouplingJoint& j) {
    for (auto& jr : impl_->joints)
        if (jr->joint == &j) return;
    auto rec = std::make_unique<JointRec>();
    rec->joint = &j;
    impl_->joints.push_back(std::move(rec));
    impl_->jointsDirty = true;
}

void PhysicsWorld::RemoveJoint(CouplingJoint& j) {
    auto& js = impl_->joints;
    for (auto it = js.begin(); it != js.end(); ++it) {
        if ((*it)->joint != &j) continue;
        if ((*it)->constraint) impl_->world->removeConstraint((*it)->constraint.get());
        js.erase(it);
        return;
    }
}

void PhysicsWorld::AttachBody(Rigidbody& cargo, Rigidbody& carrier) {
    Sync(false);
    BodyRec* c = cargo.rec_;
    BodyRec* k = carrier.rec_;
    if (!c || !k || c == k) return;
    if (c->carrier == k) return;
    if (k->carrier || !c->carried.empty()) {
        cargo.LogWarning("'" + cargo.entity().Path() + "' cannot ride on '" + carrier.entity().Path() +
                         "': carried bodies neither carry nor ride on carried bodies");
        return;
    }
    if (c->carrier) impl_->ReleaseCarried(*c);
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

btRigidBody* PhysicsWorld::BodyOf(Rigidbody& rb) {
    Sync(false);
    if (!rb.rec_) return nullptr;
    return rb.rec_->body.get();
}

void PhysicsWorld::MarkBodyDirty(Rigidbody& rb) {
    if (!rb.rec_) return;
    rb.rec_->dirty = true;
    impl_->bodiesDirty = true;
}

void PhysicsWorld::InterpolatedPose(const Entity& e, Vec3& position, Quat& rotation) const {
    const Time& time = scene_.engine().time();
    float alpha = Clamp01(time.fixedStepFraction);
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

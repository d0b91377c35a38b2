// Keeping Bullet's objects in step with the components: which body each collider moves with, static and
// trigger objects, and each body's compound shape, mass and settings.

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/Collider.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/PhysicsShapes.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace th {

namespace {

// One bit per layer, so layer 3 gives 8. The shift is unsigned so that layer 31 can use the top
// bit.
int Group(int layer) {
    return static_cast<int>(1u << layer);
}
int Mask(int layer) {
    return static_cast<int>(LayerCollisionMask(layer));
}

// The floor keeps the mass positive: Bullet treats zero mass as immovable, and GatherParts divides
// by the sum of these masses.
float MassOf(const Rigidbody& rb) {
    return std::max(rb.mass, 1e-4f);
}

// Drag as a fraction of the velocity lost per second: Bullet's damping d keeps (1 - d)^dt of the velocity
// per step; the components' drag keeps 1 - drag * dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    float keep = 1.0f - drag * dt;
    // At drag * dt of 1 or more the whole velocity is lost in one step; a negative base would make
    // pow return NaN.
    if (keep <= 0) return 1;
    // Solves (1 - d)^dt = keep for d. With drag 1 and dt 0.02, keep is 0.98 and d is 1 - 0.98^50,
    // about 0.64.
    return 1.0f - std::pow(keep, 1.0f / dt);
}

}  // namespace

// Walks up from the collider's own entity, so with nested bodies the innermost one owns the
// collider. Null means it stands alone as a static object.
BodyRec* PhysicsWorld::Impl::FindOwner(const Collider& c) const {
    for (const Entity* e = &c.entity(); e; e = e->parent()) {
        auto it = bodyByEntity.find(e);
        if (it != bodyByEntity.end()) return it->second;
    }
    return nullptr;
}

// Bullet's world and object hold plain pointers, so the object leaves the world before it is
// freed, and the shape is freed last. Calling this on a record with no object is harmless.
void PhysicsWorld::Impl::RemoveObject(ColliderRec& cr) {
    if (cr.inWorld) world->removeCollisionObject(cr.object.get());
    cr.inWorld = false;
    cr.object.reset();
    cr.shape.reset();
}

// Moves a collider from its present owner to the wanted one, or makes it a static object when want
// is null. Bodies are only marked dirty here; their shapes change in RebuildBody.
void PhysicsWorld::Impl::PlaceCollider(ColliderRec& cr, BodyRec* want) {
    if (cr.assigned && cr.owner) {
        BodyRec& old = *cr.owner;
        std::erase(old.solids, &cr);
        std::erase(old.triggers, &cr);
        // The entry is nulled, not erased: Resolve uses Bullet's child index to look up this list,
        // so the later children must keep their places until the rebuild.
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
    // Static objects point straight at their collider. A body's solid collider leaves that pointer
    // null, since contacts reach it through the body's children list.
    cr.info = ObjectInfo{want, want ? nullptr : &cr, cr.collider->isTrigger};
    if (want) {
        auto& list = cr.collider->isTrigger ? want->triggers : want->solids;
        // Keeping the list sorted by seq makes the order of compound children, and the choice of
        // the first solid that supplies friction, independent of when colliders were attached.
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
    cr.shape = BuildShape(c.Shape(AbsScale(c.entity())));
    // Without a shape no object is made, and the record stays assigned but out of the world.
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
        // Constraints refer to the body, so they have to leave the world before it does.
        RemoveConstraintsOf(br);
        world->removeRigidBody(br.body.get());
        br.inWorld = false;
        writeOrderDirty = true;
    }
    // A body's triggers are separate objects in the world and would stay behind if they were not
    // removed here.
    for (ColliderRec* t : br.triggers) RemoveObject(*t);
}

// Joints touching the body lose their constraint and both ends but stay listed, marked dirty so
// they can be connected again.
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

// Centre of mass in the body entity's frame. The automatic one averages the solid colliders'
// positions by volume: volume 1 at x = 0 and volume 3 at x = 2 give 1.5. Triggers do not count,
// and without any volume it is the entity's origin.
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

// One solid collider of a body's compound, with its pose in the body entity's frame.
struct PhysicsWorld::Impl::Part {
    ColliderRec* cr;
    Pose local;
};

// Collects the solids of the body and of those it carries, all in this body's frame, and sets
// br.com and br.totalMass on the way. ConfigureBody and BuildBodyShape depend on both values.
std::vector<PhysicsWorld::Impl::Part> PhysicsWorld::Impl::GatherParts(BodyRec& br, const Pose& pose) {
    Pose inv = pose.Inverse();
    std::vector<Part> parts;
    for (ColliderRec* cr : br.solids) parts.push_back({cr, inv * ColliderPose(*cr->collider)});
    float mass = MassOf(*br.rb);
    Vec3 weighted = OwnCom(br, pose) * mass;
    for (BodyRec* cb : br.carried) {
        Pose cpose = EntityPose(cb->rb->entity());
        for (ColliderRec* cr : cb->solids) parts.push_back({cr, inv * ColliderPose(*cr->collider)});
        // Kept on the carried body as well, because ReleaseCarried needs the point at which to
        // take its velocity.
        cb->com = OwnCom(*cb, cpose);
        float m = MassOf(*cb->rb);
        // The carried centre goes through world space into the carrier's frame. Mass 10 at x = 0
        // carrying mass 5 at x = 3 gives a common centre at x = 1 and a total of 15.
        weighted += inv.Apply(cpose.Apply(cb->com)) * m;
        mass += m;
    }
    br.com = weighted / mass;
    br.totalMass = mass;
    return parts;
}

// Expects br.children to be empty on entry. A part that yields no shape is skipped in both local
// lists, so br.children matches the compound's child indices.
void PhysicsWorld::Impl::BuildBodyShape(BodyRec& br, const std::vector<Part>& parts) {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<const Part*> built;
    br.childLayers = 0;
    for (const Part& k : parts) {
        const Collider& c = *k.cr->collider;
        auto s = BuildShape(c.Shape(AbsScale(c.entity())));
        if (!s) continue;
        shapes.push_back(std::move(s));
        built.push_back(&k);
        br.childLayers |= 1u << c.entity().layer();
    }
    if (built.empty()) {
        // Bullet needs a shape on every body. The children list stays empty, which tells
        // RebuildBody that there is no real shape.
        br.shape = std::make_unique<btEmptyShape>();
    } else if (built.size() == 1 && (built[0]->local.p - br.com).SqrMagnitude() < 1e-12f &&
               1.0f - std::fabs(built[0]->local.q.w) < 1e-7f) {
        // One collider at the centre of mass is the body's shape itself, without a compound around it.
        br.shape = std::move(shapes[0]);
        // A plain shape has no child transform, which is why this case needs a part with neither
        // offset nor rotation. Resolve then takes the front child without looking at the index.
        br.children.push_back(built[0]->cr);
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(built.size()));
        for (size_t i = 0; i < built.size(); ++i) {
            // Bullet puts a body's origin at its centre of mass, so each child is shifted by -com.
            compound->addChildShape(ToBt(built[i]->local.p - br.com, built[i]->local.q), shapes[i].get());
            br.children.push_back(built[i]->cr);
        }
        // The compound keeps plain pointers to its children; childShapes owns them and must live
        // as long as it does.
        br.childShapes = std::move(shapes);
        br.shape = std::move(compound);
    }
}

void PhysicsWorld::Impl::ConfigureBody(BodyRec& br, const Pose& pose, bool hasShape) {
    Rigidbody& rb = *br.rb;
    bool kinematic = rb.isKinematic;
    float mass = br.totalMass;
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (!hasShape)
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        else
            br.shape->calculateLocalInertia(mass, inertia);
    }
    btTransform T = ToBt(pose.Apply(br.com), pose.q);
    // Bullet reads a kinematic body's pose from its motion state. A dynamic body gets none, as
    // RebuildBody has moved the old one out.
    if (kinematic) br.motion = std::make_unique<btDefaultMotionState>(T);
    // The btRigidBody is created once and reconfigured on later rebuilds, so its address stays the
    // same.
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
    // Bullet derives a kinematic body's velocity from this transform, so an old value would turn
    // the rebuild into a sudden movement.
    body.setInterpolationWorldTransform(T);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
    // One body has one friction and restitution, so the solid with the lowest seq decides; carried
    // bodies' colliders have no say.
    const Collider* first = br.solids.empty() ? nullptr : br.solids.front()->collider;
    body.setFriction(first ? first->friction : 0.6f);
    body.setRestitution(first ? first->bounciness : 0.0f);
    br.rollingResistance = first ? std::max(0.0f, first->rollingResistance) : 0.0f;
    br.info = ObjectInfo{&br, nullptr, false};
    body.setUserPointer(&br.info);
    // These must be recorded before ApplyProperties runs, or it would see a difference and mark
    // the body dirty again.
    br.appliedKinematic = kinematic;
    br.appliedMass = rb.mass;
    br.appliedCom = rb.centerOfMass;
    br.appliedAutoCom = rb.automaticCenterOfMass;
    // Force the next ApplyProperties to hand every setting to the new body.
    br.appliedDrag = br.appliedAngularDrag = -1;
    br.appliedGravity = !rb.useGravity;
    br.appliedCcd = !rb.continuousCollision;
    ApplyProperties(br);
}

void PhysicsWorld::Impl::RestoreVelocity(BodyRec& br, const Pose& pose, const Motion* before) {
    btRigidBody& body = *br.body;
    if (!br.appliedKinematic) {
        if (before) {
            // The same motion about the new centre of mass.
            Vec3 newCom = pose.Apply(br.com);
            // A point off the old centre also moves with the spin: with w = (0, 0, 2) and the
            // centre shifted by (1, 0, 0), the velocity gains (0, 2, 0).
            body.setLinearVelocity(ToBt(before->v + Vec3::Cross(before->w, newCom - before->com)));
            body.setAngularVelocity(ToBt(before->w));
        } else {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        // Pending velocities override the preserved motion. For a kinematic body they are dropped
        // unused below.
        if (br.hasPendingVel) body.setLinearVelocity(ToBt(br.pendingVel));
        if (br.hasPendingAngVel) body.setAngularVelocity(ToBt(br.pendingAngVel));
    }
    br.hasPendingVel = br.hasPendingAngVel = false;
}

void PhysicsWorld::Impl::BuildTriggers(BodyRec& br, const Pose& pose) {
    Pose inv = pose.Inverse();
    for (ColliderRec* tr : br.triggers) {
        const Collider& c = *tr->collider;
        tr->shape = BuildShape(c.Shape(AbsScale(c.entity())));
        if (!tr->shape) continue;
        Pose local = inv * ColliderPose(c);
        // Relative to the entity's pose, not to the centre of mass where Bullet keeps the body's
        // origin.
        tr->localToBody = ToBt(local.p, local.q);
        tr->object = std::make_unique<btCollisionObject>();
        tr->object->setCollisionShape(tr->shape.get());
        tr->object->setWorldTransform(ToBt(pose.p, pose.q) * tr->localToBody);
        tr->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        // Static objects are marked sleeping, so the trigger must stay active for its pairs with
        // them to be processed.
        tr->object->forceActivationState(DISABLE_DEACTIVATION);
        tr->awake = true;
        tr->object->setUserPointer(&tr->info);
        int tl = c.entity().layer();
        world->addCollisionObject(tr->object.get(), Group(tl), Mask(tl));
        tr->inWorld = true;
    }
}

// Takes the body out of the world, builds shape, mass and triggers from the components, and puts
// it back with its motion kept. Joints are marked dirty because leaving the world drops their
// constraints.
void PhysicsWorld::Impl::RebuildBody(BodyRec& br) {
    br.dirty = false;
    jointsDirty = true;
    // Has to be read before RemoveFromWorld clears inWorld. A body that was not in the world has
    // no motion to keep.
    std::optional<Motion> before;
    if (br.body && br.inWorld)
        before = Motion{FromBt(br.body->getLinearVelocity()), FromBt(br.body->getAngularVelocity()),
                        FromBt(br.body->getCenterOfMassPosition())};
    RemoveFromWorld(br);
    if (br.carrier) return;  // its shapes ride in the carrier's

    // The old shapes stay alive until the body holds the new ones.
    std::unique_ptr<btCollisionShape> oldShape = std::move(br.shape);
    std::vector<std::unique_ptr<btCollisionShape>> oldChildren = std::move(br.childShapes);
    std::unique_ptr<btDefaultMotionState> oldMotion = std::move(br.motion);
    br.childShapes.clear();
    br.children.clear();

    Pose pose = EntityPose(br.rb->entity());
    BuildBodyShape(br, GatherParts(br, pose));
    // GatherParts has already set com and totalMass, and BuildBodyShape has filled children, so
    // this call cannot come earlier.
    ConfigureBody(br, pose, !br.children.empty());
    RestoreVelocity(br, pose, before ? &*before : nullptr);
    int layer = br.rb->entity().layer();
    world->addRigidBody(br.body.get(), Group(layer), Mask(layer));
    br.inWorld = true;
    writeOrderDirty = true;
    BuildTriggers(br, pose);
    // All recorded poses start out equal, so the rebuild does not appear as movement between them.
    br.prevPos = br.curPos = br.writtenPos = pose.p;
    br.prevRot = br.curRot = br.writtenRot = pose.q;
}

// Compares the component with the values last applied. Mass, kinematic state and centre of mass
// need a rebuild, so they only mark it; drag, gravity and continuous collision are set on the live
// body.
void PhysicsWorld::Impl::ApplyProperties(BodyRec& br) {
    const Rigidbody& rb = *br.rb;
    if (rb.mass != br.appliedMass || rb.isKinematic != br.appliedKinematic ||
        rb.automaticCenterOfMass != br.appliedAutoCom || rb.centerOfMass != br.appliedCom) {
        br.dirty = true;
        // The carrier's total mass and centre include this body, so it needs rebuilding too.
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
            // Bullet hands the world's gravity to bodies as they are added, so zeroing it alone
            // would not last; the flag prevents that.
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
            // A box measuring 1 by 0.2 by 2 gives 0.2, hence a threshold of 0.1 and a sphere
            // radius of 0.08. The floor keeps flat shapes above zero, which Bullet reads as off.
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
        // Colliders whose owner and trigger flag are unchanged keep their objects. Those never
        // placed fail the assigned test and go through PlaceCollider.
        if (cr->assigned && want == cr->owner && cr->info.trigger == cr->collider->isTrigger) continue;
        PlaceCollider(*cr, want);
    }
}

// Detaches a carried body and lets it go on with the carrier's motion at its own centre of mass.
// The velocity is stored as pending, because it can only be set once RebuildBody has run.
void PhysicsWorld::Impl::ReleaseCarried(BodyRec& cb) {
    BodyRec* carrier = cb.carrier;
    if (!carrier) return;
    Vec3 v, w;
    if (carrier->body && carrier->inWorld) {
        Pose pose = EntityPose(cb.rb->entity());
        Vec3 at = pose.Apply(cb.com);
        w = FromBt(carrier->body->getAngularVelocity());
        // With the carrier moving at (1, 0, 0), spinning at (0, 0, 2) and its centre 0.5 away
        // along x, the released body gets (1, 1, 0).
        v = FromBt(carrier->body->getLinearVelocity()) +
            Vec3::Cross(w, at - FromBt(carrier->body->getCenterOfMassPosition()));
    }
    std::erase(carrier->carried, &cb);
    carrier->dirty = true;
    // Cleared so that RebuildBody gets past its early return and gives this body its own shape
    // again.
    cb.carrier = nullptr;
    cb.dirty = true;
    cb.hasPendingVel = cb.hasPendingAngVel = true;
    cb.pendingVel = v;
    cb.pendingAngVel = w;
    bodiesDirty = true;
    writeOrderDirty = true;
}

}  // namespace th

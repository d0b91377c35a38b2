// Ray, line and sphere casts and sphere overlaps. Casts are clipped to the bounds of everything in the
// world first, so a ray "without length" keeps full float precision at the hit.

#include <algorithm>
#include <cmath>
#include <set>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace th {

namespace {

// A body without a record, such as a static collider's, is not ignored. A carried body is passed
// over if its carrier is listed as well as if it is listed itself, but listing only the load
// leaves the carrier hittable. Null entries in the list are skipped.
bool IsIgnored(const CastFilter& f, const BodyRec* b) {
    if (!b) return false;
    const BodyRec* mover = b->carrier ? b->carrier : b;
    for (const Rigidbody* r : f.ignore)
        if (r && (r == b->rb || r == mover->rb)) return true;
    return false;
}

// Each layer is one bit: for layer 3 and mask 8, 8 >> 3 leaves 1, so the collider is in.
bool InMask(LayerMask mask, const ColliderRec* cr) {
    return (mask >> cr->collider->entity().layer()) & 1u;
}

// The broadphase test shared by every cast: triggers, ignored bodies, and the mask, for objects that are one
// collider by its layer and for bodies by the layers of their shapes (a body with some shape in the mask is
// checked per shape when it is hit). A truck and its load outside the mask are passed by unopened.
bool Wanted(const CastFilter& f, const btBroadphaseProxy* proxy) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
    if (!info) return false;
    if (info->trigger && !f.hitTriggers) return false;
    if (IsIgnored(f, info->body)) return false;
    // A lone collider is decided here for good. A body passes if one of its shapes might count, so
    // the collectors have to test the mask again on the shape that was hit.
    if (info->collider) return InMask(f.mask, info->collider);
    return info->body && (info->body->childLayers & f.mask) != 0;
}

// Bullet's ray tests against convex shapes lose centimetres on large boxes (a long road slab), enough to
// shake a truck standing on it. Objects that are one box are tested exactly here instead; the GJK cast
// covers the other convex shapes.
constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// Entry of the segment from -> to into a box object: the fraction along it and the face normal. A segment
// starting inside the box does not hit it.
bool RayBox(const btCollisionObject& obj, const btVector3& from, const btVector3& to, float& fraction,
            btVector3& normal) {
    // The cast holds only for objects that IsBox has accepted.
    auto* box = static_cast<const btBoxShape*>(obj.getCollisionShape());
    btVector3 half = box->getHalfExtentsWithMargin();
    const btTransform& t = obj.getWorldTransform();
    // In the box's own frame the faces line up with the axes, so each axis can be clipped by
    // itself. The change of frame keeps fractions along the segment as they are.
    btVector3 a = t.invXform(from), b = t.invXform(to), d = b - a;
    // t0 is the latest entry and t1 the earliest exit over the axes so far. From x = -3 to x = 5
    // against a half width of 1, x gives 2/8 = 0.25 and 4/8 = 0.5, so the segment enters at 0.25
    // through the -x face.
    float t0 = 0, t1 = 1;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the segment lies between
        // them for its whole length or not at all.
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        float ta = (-half[i] - a[i]) / d[i], tb = (half[i] - a[i]) / d[i];
        // Going up the axis the segment enters by the low face, whose normal is negative; the swap
        // below means it goes down and enters by the high one.
        float s = -1;
        if (ta > tb) {
            std::swap(ta, tb);
            s = 1;
        }
        // Strictly greater, so a start between the faces or exactly on one sets no axis. When two
        // axes tie at an edge, the first keeps the normal.
        if (ta > t0) {
            t0 = ta;
            axis = i;
            sign = s;
        }
        // As t1 begins at 1, a box past the segment's end fails too: an entry at 1.5 exceeds it.
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = t.getBasis() * n;
    fraction = t0;
    return true;
}

bool IsBox(const btCollisionObject& obj) {
    return obj.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

// The fraction counts along the segment clipped to the world, not the caller's whole ray; the
// normal is in world space.
struct RayHit {
    ColliderRec* cr;
    float fraction;
    btVector3 normal;
};

// Gathers hits; `closest` keeps only the nearest. Single boxes are tested in needsCollision and kept away
// from Bullet's own test.
struct RayCollector : btCollisionWorld::RayResultCallback {
    // The filter is kept by reference and must outlive the collector. The two points must be the
    // ones given to rayTest, since fractions from RayBox are compared with Bullet's.
    RayCollector(const PhysicsWorld::Impl& i, const CastFilter& f, const btVector3& a, const btVector3& b,
                 bool c)
        : impl(i), filter(f), from(a), to(b), closest(c) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Wanted(filter, proxy)) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!IsBox(*obj)) return true;
        float f;
        btVector3 n;
        // Bullet declares this callback const, yet a box hit has to be recorded here, hence the
        // cast. Returning false afterwards keeps the same box from being reported a second time.
        if (RayBox(*obj, from, to, f, n)) const_cast<RayCollector*>(this)->Add(obj, -1, f, n);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the index of the child in m_triangleIndex; without
        // shape info, -1 stands for no child.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Add(r.m_collisionObject, child, r.m_hitFraction, n);
        // Bullet looks no further than this fraction. It shrinks with each nearer hit in closest
        // mode and stays put when gathering all, so hits farther off are still reported.
        return m_closestHitFraction;
    }
    void Add(const btCollisionObject* obj, int child, float fraction, const btVector3& n) {
        ColliderRec* cr = impl.Resolve(obj, child);
        // A shape outside the mask must leave the closest fraction alone, or it would hide the
        // wanted shapes behind it.
        if (!cr || !InMask(filter.mask, cr)) return;
        if (closest) {
            if (!hits.empty() && fraction >= hits.front().fraction) return;
            hits.assign(1, {cr, fraction, n});
            // Shared with Bullet's own tests: after a box hit at 0.25, a mesh hit at 0.4 is no
            // longer of interest.
            m_closestHitFraction = fraction;
        } else {
            // Nothing is merged by collider, so one collider can be listed several times.
            hits.push_back({cr, fraction, n});
        }
        m_collisionObject = obj;
    }
    const PhysicsWorld::Impl& impl;
    const CastFilter& filter;
    btVector3 from, to;
    bool closest;
    std::vector<RayHit> hits;
};

// Keeps the nearest hit of a swept sphere. The normal and point are set only along with `hit`, so
// callers check that first.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const PhysicsWorld::Impl& i, const CastFilter& f) : impl(i), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(filter, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Colliders the sphere already overlaps where it starts are not hit.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* cr = impl.Resolve(r.m_hitCollisionObject, child);
        // Unlike the ray collector, a hit at an equal fraction replaces the earlier one.
        if (!cr || !InMask(filter.mask, cr) || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite the field's name, Bullet gives a sweep's hit point in world space, so it needs
        // no transform.
        point = r.m_hitPointLocal;
        hit = cr;
        return r.m_hitFraction;
    }
    const PhysicsWorld::Impl& impl;
    const CastFilter& filter;
    ColliderRec* hit = nullptr;
    btVector3 normal, point;
};

void Fill(RaycastHit& out, const ColliderRec* cr, const Vec3& point, const Vec3& normal, float distance) {
    out.point = point;
    out.normal = normal.Normalized();
    out.distance = distance;
    out.collider = RefOf(*cr->collider);
    // A collider without an owning body leaves the rigidbody reference empty.
    const BodyRec* b = cr->owner;
    out.rigidbody = b ? RefOf(*b->rb) : Ref<Rigidbody>();
}

CastFilter MakeFilter(LayerMask mask, bool hitTriggers) {
    CastFilter f;
    f.mask = mask;
    f.hitTriggers = hitTriggers;
    return f;
}

}  // namespace

// Cuts the segment down to the part inside the world's bounds, in place, and returns false if it
// misses them. With bounds from x = 100 to 200 and no margin, a ray from 0 to 1e7 becomes 99 to
// 201 with startDistance 99. Fractions then divide 102 m instead of 1e7 m, where one float step
// near the far end is over half a metre.
bool PhysicsWorld::Impl::ClipToWorld(Vec3& from, Vec3& to, float& startDistance, float margin) const {
    btVector3 mn, mx;
    broadphase->getBroadphaseAabb(mn, mx);
    // A sphere can touch something while its centre is still a radius outside the bounds, so
    // sphere casts pass the radius as margin. The extra unit keeps the ends clear of surfaces
    // lying on the bounds.
    Vec3 lo = FromBt(mn) - Vec3::One() * (margin + 1), hi = FromBt(mx) + Vec3::One() * (margin + 1);
    Vec3 d = to - from;
    float t0 = 0, t1 = 1;
    const float o[3] = {from.x, from.y, from.z}, dd[3] = {d.x, d.y, d.z}, l[3] = {lo.x, lo.y, lo.z},
                h[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(dd[a]) < 1e-20f) {
            if (o[a] < l[a] || o[a] > h[a]) return false;
            continue;
        }
        float ta = (l[a] - o[a]) / dd[a], tb = (h[a] - o[a]) / dd[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    // The callers add this back, so that distances count from the original origin. It stays 0 when
    // the segment starts inside the bounds.
    startDistance = t0 * d.Magnitude();
    // Held apart because `to` must still be worked out from the unclipped start.
    Vec3 f = from + d * t0;
    to = from + d * t1;
    from = f;
    return true;
}

namespace {

// The segment a ray covers, before clipping; an unlimited ray reaches 1e7 m, far past any scene.
Vec3 RayEnd(const Vec3& origin, const Vec3& dir, float maxDistance) {
    float reach = std::isfinite(maxDistance) ? maxDistance : 1e7f;
    return origin + dir * reach;
}

}  // namespace

// The other Raycast overloads and both Linecasts end up here.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           const CastFilter& filter) {
    // Without syncTransforms, pending changes to bodies and joints are still applied, but entities
    // moved by hand are not pushed to Bullet.
    Sync(filter.syncTransforms);
    Vec3 dir = direction.Normalized();
    // Written as !(x > 0) so that NaN is turned away along with zero and negative lengths.
    if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    Vec3 from = origin, to = RayEnd(origin, dir, maxDistance);
    float start = 0;
    if (!impl_->ClipToWorld(from, to, start, 0)) return false;
    RayCollector cb(*impl_, filter, ToBt(from), ToBt(to), true);
    impl_->world->rayTest(ToBt(from), ToBt(to), cb);
    if (cb.hits.empty()) return false;
    const RayHit& h = cb.hits.front();
    float len = (to - from).Magnitude();
    // The fraction is of the clipped segment: with start 99, length 102 and fraction 0.5 the
    // distance is 99 + 51 = 150.
    Fill(hit, h.cr, from + (to - from) * h.fraction, FromBt(h.normal), start + h.fraction * len);
    return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, bool hitTriggers) {
    return Raycast(origin, direction, hit, maxDistance, MakeFilter(mask, hitTriggers));
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           bool hitTriggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, MakeFilter(mask, hitTriggers));
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, bool hitTriggers) {
    Sync();
    std::vector<RaycastHit> out;
    Vec3 dir = direction.Normalized();
    if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return out;
    Vec3 from = origin, to = RayEnd(origin, dir, maxDistance);
    float start = 0;
    if (!impl_->ClipToWorld(from, to, start, 0)) return out;
    // Needs a name of its own, since the collector only refers to it.
    CastFilter f = MakeFilter(mask, hitTriggers);
    RayCollector cb(*impl_, f, ToBt(from), ToBt(to), false);
    impl_->world->rayTest(ToBt(from), ToBt(to), cb);
    // Bullet reports hits in no order of distance. The stable sort leaves hits at equal fractions
    // in the order they were found.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
    float len = (to - from).Magnitude();
    for (const auto& h : cb.hits) {
        RaycastHit r;
        Fill(r, h.cr, from + (to - from) * h.fraction, FromBt(h.normal), start + h.fraction * len);
        out.push_back(std::move(r));
    }
    return out;
}

bool PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask,
                            bool hitTriggers) {
    Vec3 d = end - start;
    float len = d.Magnitude();
    if (len < 1e-6f) return false;
    // The direction goes in at full length, as Raycast normalizes it; `len` is what stops the ray
    // at `end`.
    return Raycast(start, d, hit, len, MakeFilter(mask, hitTriggers));
}

bool PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, LayerMask mask, bool hitTriggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, mask, hitTriggers);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, bool hitTriggers) {
    Sync();
    Vec3 dir = direction.Normalized();
    if (dir.SqrMagnitude() == 0 || !(maxDistance > 0) || !(radius > 0)) return false;
    Vec3 from = origin, to = RayEnd(origin, dir, maxDistance);
    float start = 0;
    if (!impl_->ClipToWorld(from, to, start, radius)) return false;
    CastFilter f = MakeFilter(mask, hitTriggers);
    ClosestSweep cb(*impl_, f);
    btSphereShape sphere(radius);
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    impl_->world->convexSweepTest(&sphere, a, b, cb);
    if (!cb.hit) return false;
    float len = (to - from).Magnitude();
    // The distance is how far the centre travels, while the point lies on the surface: a sphere of
    // radius 0.5 dropped from y = 3 onto a floor at 0 gives about 2.5, with the point at y = 0.
    Fill(hit, cb.hit, FromBt(cb.point), FromBt(cb.normal), start + cb.m_closestHitFraction * len);
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, LayerMask mask,
                                                   bool hitTriggers) {
    Sync();
    std::vector<Collider*> out;
    if (!(radius > 0)) return out;
    CastFilter f = MakeFilter(mask, hitTriggers);
    btSphereShape sphere(radius);
    // The probe is never added to the world, so other casts don't meet it and it needs no removal.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    struct Overlaps : btCollisionWorld::ContactResultCallback {
        Overlaps(const PhysicsWorld::Impl& i, const CastFilter& fl, const btCollisionObject* p)
            : impl(i), filter(fl), probe(p) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(filter, proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet also reports pairs that are merely close. A positive distance is a gap; zero
            // or less is touching.
            if (cp.getDistance() > 0) return 0;
            // Bullet may hand over the pair either way round, and the child index has to come from
            // the same side as the other object.
            bool probeIs0 = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderRec* cr = impl.Resolve(other, probeIs0 ? index1 : index0);
            // A collider can give several contact points; the set of sequence numbers counts it
            // once.
            if (cr && InMask(filter.mask, cr)) found.insert(cr->seq);
            return 0;
        }
        const PhysicsWorld::Impl& impl;
        const CastFilter& filter;
        const btCollisionObject* probe;
        std::set<uint32_t> found;
    } cb(*impl_, f, &probe);
    impl_->world->contactTest(&probe, cb);
    // Walking the collider list returns the results in registration order, whatever order Bullet
    // found them in.
    for (auto& cr : impl_->colliders)
        if (cb.found.count(cr->seq)) out.push_back(cr->collider);
    return out;
}

// The hit holds a reference rather than a plain pointer, so this gives null once the reference no
// longer yields a collider, and for a hit that was never filled.
Entity* RaycastHit::entity() const {
    Collider* c = collider.Get();
    return c ? &c->entity() : nullptr;
}

Transform* RaycastHit::transform() const {
    Entity* e = entity();
    return e ? &e->transform() : nullptr;
}

}  // namespace th

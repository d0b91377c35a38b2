#pragma once
// Private to src/engine/physics: Bullet headers, conversions and the world's bookkeeping records.
// Game code and other modules include PhysicsWorld.h, Rigidbody.h and the collider headers only.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace th {

class Collider;
class Rigidbody;
class CouplingJoint;

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Both libraries use the same quaternion algebra on (x, y, z, w), so components map one to one.
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

struct BodyRec;
struct ColliderRec;

// The user pointer of every Bullet collision object this world creates.
struct ObjectInfo {
    BodyRec* body = nullptr;          // the body this object is, or the body a trigger moves with
    ColliderRec* collider = nullptr;  // the collider of a static or trigger object; null for body objects
    bool trigger = false;
};

struct ColliderRec {
    Collider* collider = nullptr;
    uint32_t seq = 0;          // registration order; orders events and pairs deterministically
    size_t slot = 0;           // place in the world's list
    bool removed = false;      // taken out of the world; its pairs are forgotten at the next step
    BodyRec* owner = nullptr;  // the body it moves with; null while static
    bool assigned = false;     // the topology pass has placed it
    // Static colliders and triggers have their own object.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    ObjectInfo info;
    bool inWorld = false;
    // A trigger moving with a body: awake with its body (a trigger on a sleeping body sleeps).
    bool awake = true;
    // Pose relative to the owner body's entity (triggers moving with a body).
    btTransform localToBody = btTransform::getIdentity();
    // World pose last given to a static object.
    Vec3 lastPos;
    Quat lastRot;
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    uint32_t seq = 0;
    size_t slot = 0;  // place in the world's list
    int depth = 0;    // hierarchy depth of the entity: parents write their poses first
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies only
    std::unique_ptr<btCollisionShape> shape;       // compound, or the single child shape itself
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<ColliderRec*> children;  // child shape index -> collider (own and carried solids)
    // Layers of those colliders: a cast whose mask has none of them passes the body by without looking
    // at its shapes.
    LayerMask childLayers = 0;
    std::vector<ColliderRec*> solids;    // own solid colliders, registration order
    std::vector<ColliderRec*> triggers;  // own triggers
    ObjectInfo info;
    bool dirty = true;
    bool inWorld = false;
    // Centre of mass in the entity's frame (position and rotation, no scale), metres.
    Vec3 com;
    float totalMass = 1;
    float rollingResistance = 0;  // metres, of the first solid collider
    // Carrying.
    BodyRec* carrier = nullptr;
    std::vector<BodyRec*> carried;
    Vec3 carriedPos;  // entity pose in the carrier entity's frame
    Quat carriedRot;
    // Properties as last given to Bullet.
    float appliedMass = -1, appliedDrag = -1, appliedAngularDrag = -1;
    bool appliedKinematic = false, appliedGravity = true, appliedCcd = false;
    Vec3 appliedCom;
    bool appliedAutoCom = true;
    // Entity world poses after the last two steps (interpolation) and as last written or read.
    Vec3 prevPos, curPos, writtenPos;
    Quat prevRot, curRot, writtenRot;
    // Velocities before the current step (collision records).
    Vec3 preVel, preAngVel, preCom;
    // Velocity asked for before the Bullet body existed.
    bool hasPendingVel = false, hasPendingAngVel = false;
    Vec3 pendingVel, pendingAngVel;
};

struct JointRec {
    CouplingJoint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRec* a = nullptr;
    BodyRec* b = nullptr;
    bool dirty = true;
    // Anchor in the connected body's entity frame, fixed when the joint is first made.
    bool haveConnectedAnchor = false;
    Vec3 connectedAnchor;
};

// Bullet's pair cache, knowing the partners of each proxy: an object leaving the world finds its own pairs
// instead of Bullet's scan of every pair, which makes taking out many touching objects (a scene torn down, a
// clearing of felled trees) quadratic. Pairs leave in the order of Bullet's own scan, so the pair list,
// and with it stepping, stays exactly as it was.
class PartnerPairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    // Places in the pair list of the proxy's pairs, in ascending order.
    std::vector<int> PairIndices(btBroadphaseProxy* proxy);
    std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
};

// Bullet's world, with a body taken out in constant time: Bullet looks for it in its list of moving bodies
// from the front, which makes taking out many bodies (a scene torn down) quadratic. The list keeps the
// order Bullet's own removal gives it (the last body moves into the gap), so stepping is unchanged.
class BodyWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::addRigidBody;
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        int n = m_nonStaticRigidBodies.size();
        body->setUserIndex3(n > 0 && m_nonStaticRigidBodies[n - 1] == body ? n - 1 : -1);
    }
    void removeRigidBody(btRigidBody* body) override {
        int i = body->getUserIndex3(), n = m_nonStaticRigidBodies.size();
        if (i < 0 || i >= n || m_nonStaticRigidBodies[i] != body) {
            btDiscreteDynamicsWorld::removeRigidBody(body);
            return;
        }
        m_nonStaticRigidBodies.swap(i, n - 1);
        m_nonStaticRigidBodies[i]->setUserIndex3(i);
        m_nonStaticRigidBodies.pop_back();
        body->setUserIndex3(-1);
        btCollisionWorld::removeCollisionObject(body);
    }
};

// Entity pose without scale.
struct Pose {
    Vec3 p;
    Quat q;
    Vec3 Apply(const Vec3& v) const { return p + q * v; }
    Pose operator*(const Pose& o) const { return {p + q * o.p, (q * o.q).Normalized()}; }
    Pose Inverse() const {
        Quat iq = q.Inverse();
        return {iq * (-p), iq};
    }
};

}  // namespace th

#pragma once
// Private to src/engine/physics: the state behind PhysicsWorld, shared by PhysicsWorld.cpp (the public
// operations), PhysicsWorldBodies.cpp (bodies and colliders), PhysicsWorldStep.cpp (stepping),
// PhysicsWorldEvents.cpp (contacts to events) and PhysicsWorldQueries.cpp (casts).

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsInternals.h"

namespace th {

// Records in registration order. A removal leaves a gap, closed by compacting once gaps outnumber records,
// so removing any number of records costs time in proportion to that number and walks keep the order.
// Walking yields the live records' owning pointers.
template <class T>
class RecordList {
public:
    class Iterator {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        Iterator(Base at, Base end) : at_(at), end_(end) { Skip(); }
        const std::unique_ptr<T>& operator*() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return at_ != o.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        Base at_, end_;
    };

    T& Add(std::unique_ptr<T> record) {
        record->slot = items_.size();
        items_.push_back(std::move(record));
        ++live_;
        return *items_.back();
    }
    // Takes the record out (the caller decides when it dies).
    std::unique_ptr<T> Remove(T& record) {
        std::unique_ptr<T> out = std::move(items_[record.slot]);
        --live_;
        if (items_.size() >= 16 && live_ * 2 < items_.size()) Compact();
        return out;
    }
    size_t size() const { return live_; }
    Iterator begin() const { return {items_.begin(), items_.end()}; }
    Iterator end() const { return {items_.end(), items_.end()}; }

private:
    void Compact() {
        std::erase_if(items_, [](const std::unique_ptr<T>& p) { return !p; });
        for (size_t i = 0; i < items_.size(); ++i) items_[i]->slot = i;
    }
    std::vector<std::unique_ptr<T>> items_;
    size_t live_ = 0;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    // ---- bodies and colliders (PhysicsWorldBodies.cpp) ----
    struct Part;
    // A body's motion before it is rebuilt: velocity, angular velocity and centre of mass, world frame.
    struct Motion {
        Vec3 v, w, com;
    };
    void RefreshTopology();
    BodyRec* FindOwner(const Collider& c) const;
    void PlaceCollider(ColliderRec& cr, BodyRec* owner);
    void BuildStatic(ColliderRec& cr);
    void RemoveObject(ColliderRec& cr);
    // Rebuilds a body from its colliders and carried bodies, keeping its motion.
    void RebuildBody(BodyRec& br);
    // Its solid colliders and those of the bodies it carries; sets its centre of mass and total mass.
    std::vector<Part> GatherParts(BodyRec& br, const Pose& pose);
    void BuildBodyShape(BodyRec& br, const std::vector<Part>& parts);
    void ConfigureBody(BodyRec& br, const Pose& pose, bool hasShape);
    void RestoreVelocity(BodyRec& br, const Pose& pose, const Motion* before);
    void BuildTriggers(BodyRec& br, const Pose& pose);
    void RemoveFromWorld(BodyRec& br);
    void RemoveConstraintsOf(const BodyRec& br);
    void ApplyProperties(BodyRec& br);
    void ReleaseCarried(BodyRec& cargo);
    Vec3 OwnCom(const BodyRec& br, const Pose& bodyPose) const;

    // ---- the step (PhysicsWorldStep.cpp) ----
    void Sync(bool full = true);
    void RebuildJoints();
    void PushTransforms();
    void WritePoses();
    // Brakes bodies with a rolling resistance rolling over colliders without one, by this step's pushes.
    void BrakeRolling();
    // All but stops a body that only creeps (Rigidbody::stopCreeping).
    static void StopCreeping(btRigidBody& body);
    // Puts a body's triggers to sleep while it sleeps, and wakes them with it.
    void SleepTriggersWith(BodyRec& br);
    void RefreshWriteOrder();
    void Step(float dt);

    // ---- events (PhysicsWorldEvents.cpp) ----
    // Turns this step's contacts into trigger and collision events and delivers them.
    void ProcessContacts();
    // Drops the touching pairs of colliders taken out since the last step, in one pass.
    void ForgetRemovedPairs();
    // Still registered with the world (a handler may take a collider out before its event is delivered).
    static bool InSimulation(const Collider& c);

    // ---- queries (PhysicsWorldQueries.cpp) ----
    ColliderRec* Resolve(const btCollisionObject* obj, int childIndex) const;
    bool ClipToWorld(Vec3& from, Vec3& to, float& startDistance, float margin) const;

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<PartnerPairCache> pairCache;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    uint32_t nextSeq = 1;
    RecordList<BodyRec> bodies;
    RecordList<ColliderRec> colliders;
    // Colliders taken out since the last step, kept until the pairs they were part of are forgotten.
    std::vector<std::unique_ptr<ColliderRec>> removedColliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::unordered_map<const Entity*, BodyRec*> bodyByEntity;  // lookups only, never iterated
    std::vector<BodyRec*> writeOrder;                          // simulated bodies, parents first
    bool topologyDirty = true;
    bool bodiesDirty = true;
    bool jointsDirty = true;
    bool writeOrderDirty = true;
    bool inStep = false;
    float stepDt = 1.0f / 60.0f;

    // Collider pairs touching after the last step, sorted by key (lower seq in the high half).
    // The colliders stay valid: removing a collider forgets its pairs.
    struct Touch {
        uint64_t key;
        bool trigger;
        ColliderRec* a;
        ColliderRec* b;
    };
    std::vector<Touch> touching;
};

// Entity pose without scale.
Pose EntityPose(const Entity& e);
// World pose of a collider's shape (entity pose moved by the collider's scaled centre).
Pose ColliderPose(const Collider& c);
Vec3 AbsScale(const Entity& e);

}  // namespace th

#pragma once
// Private to src/engine/physics: the state behind PhysicsWorld, shared by PhysicsWorld.cpp (the public
// operations), PhysicsWorldBodies.cpp (bodies and colliders), PhysicsWorldStep.cpp (stepping),
// PhysicsWorldEvents.cpp (contacts to events) and PhysicsWorldQueries.cpp (casts).

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsInternals.h"

namespace th {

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
    // Puts a body's triggers to sleep while it sleeps, and wakes them with it.
    void SleepTriggersWith(BodyRec& br);
    void RefreshWriteOrder();
    void Step(float dt);

    // ---- events (PhysicsWorldEvents.cpp) ----
    // Turns this step's contacts into trigger and collision events and delivers them.
    void ProcessContacts();
    void ForgetPairsOf(uint32_t seq);
    // Still registered with the world (a handler may take a collider out before its event is delivered).
    static bool InSimulation(const Collider& c);

    // ---- queries (PhysicsWorldQueries.cpp) ----
    ColliderRec* Resolve(const btCollisionObject* obj, int childIndex) const;
    bool ClipToWorld(Vec3& from, Vec3& to, float& startDistance, float margin) const;

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    uint32_t nextSeq = 1;
    std::vector<std::unique_ptr<BodyRec>> bodies;  // registration order
    std::vector<std::unique_ptr<ColliderRec>> colliders;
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

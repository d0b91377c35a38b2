#pragma once
// The scene's 3D physics world (Bullet): a scene service, one per scene once the app has installed it;
// components reach it with scene.Service<PhysicsWorld>(). It advances in the engine's fixed steps, after
// every FixedUpdate of the step, then writes the bodies' poses to their entities and delivers trigger and
// collision events on the main thread (never from inside Bullet).
//
// Layers: an entity's layer (engine/core/Layers.h) decides what its colliders touch (the project's
// collision matrix) and which cast masks see them.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/RaycastHit.h"

namespace th {

class Collider;
class Rigidbody;
class CouplingJoint;

// What a cast may hit. Triggers are hit unless hitTriggers is false; `ignore` bodies (and the colliders
// moving with them) are never hit.
struct CastFilter {
    LayerMask mask = kDefaultRaycastMask;
    bool hitTriggers = true;
    const Rigidbody* ignore[4] = {nullptr, nullptr, nullptr, nullptr};
    // False skips looking for settings and transforms changed by game code since the last step (the
    // world's own poses are always current): for the many casts per step of vehicle wheels.
    bool syncTransforms = true;
};

class PhysicsWorld : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    Scene& scene() const { return scene_; }
    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);

    // ---- casts; `direction` need not be unit length. Distances in metres. ----
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastMask,
                 bool hitTriggers = true);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfiniteDistance,
                 LayerMask mask = kDefaultRaycastMask, bool hitTriggers = true);
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 const CastFilter& filter);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kInfiniteDistance,
                                       LayerMask mask = kDefaultRaycastMask, bool hitTriggers = true);
    // The first hit on the segment from `start` to `end`.
    bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask = kDefaultRaycastMask,
                  bool hitTriggers = true);
    bool Linecast(const Vec3& start, const Vec3& end, LayerMask mask = kDefaultRaycastMask,
                  bool hitTriggers = true);
    // Sweeps a sphere of `radius` from `origin`; colliders it already overlaps at the start are not hit.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastMask,
                    bool hitTriggers = true);
    // Colliders overlapping a sphere, in registration order.
    std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius, LayerMask mask = kAllLayers,
                                         bool hitTriggers = true);

    // ---- rendering ----
    // The entity's world pose between the last two fixed steps, at the engine's fixed-step fraction, for
    // drawing moving bodies smoothly. Entities that are neither bodies nor below one get their transform.
    void InterpolatedPose(const Entity& e, Vec3& position, Quat& rotation) const;

    // ---- statistics (tests, benchmarks) ----
    int64_t stepCount() const { return steps_; }
    int simulatedBodyCount() const;
    int colliderCount() const;

    // ---- SceneService ----
    void FixedStep(float dt) override;
    void OnComponentDestroyed(Component& c) override;

    // ---- engine modules ----
    // Brings Bullet up to date with the components: added and removed bodies, colliders and joints, and,
    // when `full`, changed settings (mass, drag, trigger flags) and transforms moved by game code. Steps
    // and casts sync fully; reading or pushing a body only needs the cheap part.
    void Sync(bool full = true);
    // Called by components (their OnEnable / OnDisable).
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddJoint(CouplingJoint& j);
    void RemoveJoint(CouplingJoint& j);
    void AttachBody(Rigidbody& cargo, Rigidbody& carrier);
    void ReleaseBody(Rigidbody& cargo);
    // A body's shapes, colliders or carried bodies changed (the world rebuilds it before the next step).
    void MarkBodyDirty(Rigidbody& rb);

    // The state behind the world (Bullet's objects and the bookkeeping); defined in the physics sources
    // only, for the physics components.
    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    friend struct Impl;
    Scene& scene_;
    Vec3 gravity_{0, -9.81f, 0};
    int64_t steps_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace th

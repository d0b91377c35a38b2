#pragma once
// A rigid body. The colliders on its entity and its children (down to the next body) make up its shape.
// After each fixed step the body writes its pose to the entity's transform; moving the transform from
// game code teleports the body. Forces added between steps act in the next step.
//
// Units: kg, m, s; velocities in m/s, angular velocities in rad/s (about world axes); forces in N,
// torques in N·m, impulses in N·s.

#include <memory>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;
class PhysicsWorld;

enum class ForceMode {
    Force,           // continuous, N: scaled by the step time, depends on mass
    Acceleration,    // continuous, m/s²: scaled by the step time, ignores mass
    Impulse,         // instant, N·s: depends on mass
    VelocityChange,  // instant, m/s: ignores mass
};

class Rigidbody : public Component {
public:
    float mass = 1;  // kg, at least 0.0001
    // Linear drag: the velocity loses drag × step time of itself each step (0 = none).
    float drag = 0;
    float angularDrag = 0.05f;
    // Kinematic bodies follow their transform, push dynamic bodies and are not pushed.
    bool isKinematic = false;
    bool useGravity = true;
    // Limit of the angular speed, rad/s, enforced every step.
    float maxAngularVelocity = 7;
    // Centre of mass in the entity's axes; used when automaticCenterOfMass is false. Otherwise it is the
    // volume-weighted centre of the body's solid colliders.
    Vec3 centerOfMass;
    bool automaticCenterOfMass = true;
    // Swept collision for small fast bodies (a log falling off a trailer), so they cannot pass through
    // thin ground.
    bool continuousCollision = false;
    // A body moving slower than 0.1 m/s and turning slower than 0.1 rad/s keeps only a two-hundredth of
    // that motion each step: a log in a heap comes to rest and falls asleep instead of creeping for
    // seconds. A body set going (rolling down a slope, pushed) is past both at once and not held.
    bool stopCreeping = false;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // Velocity of the body's material at a world point.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;
    Vec3 worldCenterOfMass() const;
    // The mass a push along `direction` at a world point meets, kg: the body's mass lowered by how easily
    // the push turns it (vehicle tyres cancelling a slide without overshooting).
    float GetEffectiveMass(const Vec3& worldPoint, const Vec3& direction) const;
    // Mass including the bodies it carries.
    float totalMass() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // `force` in the body's own axes.
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `centre` at the point of the body closest to it (on its bounding box), of strength
    // `force` × (1 − d / `radius`) for that point's distance d, and nothing from `radius` on (radius 0:
    // full strength at any distance). The direction runs from an apparent centre `upwardsModifier` metres
    // below `centre` to that point, so a positive modifier also lifts and a negative one presses down and
    // out. With ForceMode::Force it acts as a force over the next physics step.
    void AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Carrying: this body rides on `carrier` as part of it (cargo on a trailer). Its solid colliders join
    // the carrier's shape, its mass adds to the carrier's, it is not simulated on its own, its triggers
    // are suspended and its entity follows the carrier at the pose it had when attached. Adding a force or
    // setting a velocity frees it, as does Release(), which gives it the carrier's velocity at its place.
    void AttachTo(Rigidbody& carrier);
    void Release();
    bool isCarried() const;
    Rigidbody* carrier() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeRegistry& types);

private:
    friend class PhysicsWorld;
    PhysicsWorld& World() const;
    struct BodyRec* rec_ = nullptr;  // set while registered with the scene's world
};

}  // namespace th

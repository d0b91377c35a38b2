#pragma once
// One raycast wheel of a truck or trailer, on a child entity of the vehicle's body. The entity's pose in
// the template is the wheel's centre with the suspension fully extended; from then on the vehicle moves the
// entity (suspension travel, steering, spin) so a wheel mesh on it follows.
//
// Each fixed step the vehicle casts a ray down from the wheel's mount, pushes the body up with a spring
// and damper, and applies tyre forces at the contact: sideways grip that cancels sliding, drive, brakes and
// rolling resistance, limited together by the tyre's friction times its load.

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace th {

class Rigidbody;
class Collider;
class TypeRegistry;

class VehicleWheel : public Component {
public:
    float radius = 0.5f;              // metres
    float suspensionDistance = 0.3f;  // travel, metres
    // Bounce of the loaded suspension, Hz, and its damping as a share of critical damping.
    float suspensionFrequency = 1.6f;
    float dampingRatio = 0.45f;
    // Tyre friction coefficient against the ground (1 is a good tyre on dry ground).
    float friction = 1.0f;
    // Share of the sideways slide the tyre cancels in one step (0 to 1).
    float lateralGrip = 0.6f;
    bool steer = false;
    bool drive = false;
    bool brake = true;
    bool handbrake = false;

    bool isGrounded() const { return grounded_; }
    // Suspension compression, metres (0 fully extended).
    float compression() const { return compression_; }
    // Spring force pressing the tyre on the ground, N.
    float load() const { return load_; }
    Vec3 contactPoint() const { return contactPoint_; }
    Vec3 contactNormal() const { return contactNormal_; }
    // Forward speed of the tyre over the ground, m/s (positive forward).
    float forwardSpeed() const { return forwardSpeed_; }
    float steerAngle() const { return steerAngle_; }

    // Vehicle-internal: remember the mount relative to the body's entity.
    void Mount(const Entity& bodyEntity);
    // Vehicle-internal: cast the suspension ray; true when the tyre touches the ground.
    bool Cast(PhysicsWorld& world, const Rigidbody& body, const CastFilter& filter);
    // Vehicle-internal: apply this step's forces. `sprungMass` is the share of the vehicle's mass on this
    // wheel (kg); `driveForce` and `brakeForce` in N; `rollInfluence` 0 applies the tyre forces at the
    // ground, 1 at the height of the centre of mass (no roll from cornering); `groundedWheels` share the
    // work of stopping a slide, so that together they do not overshoot.
    void ApplyForces(Rigidbody& body, float sprungMass, float driveForce, float brakeForce, float dt,
                     float rollInfluence, int groundedWheels);
    // Vehicle-internal: place the wheel entity for drawing.
    void UpdatePose(const Entity& bodyEntity, float dt);
    void SetSteerAngle(float degrees) { steerAngle_ = degrees; }

    static void Register(TypeRegistry& types);

private:
    bool mounted_ = false;
    Vec3 mount_;  // top of the travel, in the body entity's frame
    Quat mountRotation_;
    bool grounded_ = false;
    float compression_ = 0;
    float rawCompression_ = 0;
    float load_ = 0;
    float forwardSpeed_ = 0;
    float steerAngle_ = 0;
    float spin_ = 0;
    Vec3 contactPoint_, contactNormal_;
};

}  // namespace th

#pragma once
// Drives a truck: the Rigidbody on this entity, on the VehicleWheels below it. Ratings from 0 to 100 (the
// truck record's Motor, Acceleration and Brake, copied into the template) set the engine's torque and top
// speed, the gearing and throttle response, and the braking deceleration.
//
// Input, read every fixed step and added together: the engine axes "Vertical" (forward: gas; backward:
// brake, then reverse once stopped) and "Horizontal" (steering), the key "Space" (handbrake), and the
// scene's VehicleTouchInput when there is one.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/vehicle/Drivetrain.h"

namespace th {

class PhysicsWorld;
class Rigidbody;
class VehicleWheel;
class VehicleTouchInput;
struct Collision;
class TypeRegistry;

class VehicleController : public Component {
public:
    float motorRating = 50;
    float accelerationRating = 50;
    float brakeRating = 50;
    // Steering lock at standstill, degrees; it narrows with speed to 40 % at 80 km/h.
    float maxSteerAngle = 32;
    // Speed-sensitive steering: above town speeds the lock is held to what turns the truck with this
    // sideways acceleration (m/s²) at 36 km/h, allowed to grow in proportion to speed. Full lock at a
    // moderate speed is then a hard bend that leans the truck; at high speed it is more than a loaded
    // truck can take, and it slides or rolls over. 0 turns it off.
    float steerLateralLimit = 0;
    float steerSpeed = 80;  // degrees per second
    // 0: tyre forces act at the ground; 1: at the centre of mass height (no body roll from cornering).
    float rollInfluence = 0.5f;
    float dragArea = 6;  // drag coefficient times frontal area, m²
    float reverseSpeedKmh = 15;
    float idleRpm = 700;
    float maxRpm = 2500;
    std::vector<float> gearRatios{6.2f, 4.1f, 2.8f, 1.9f, 1.35f, 1.0f};
    float reverseRatio = 5.5f;
    // Seconds of a gear change with little drive: an old manual box is slow, an automated one quick.
    float shiftTime = 0.25f;
    // Off: the truck coasts and ignores every input (a finished or paused run).
    bool inputEnabled = true;

    // Derived from the ratings.
    float PeakTorque() const;   // N·m
    float MaxSpeedKmh() const;  // governed top speed
    float FinalDrive() const;
    float BrakeDeceleration() const;  // m/s² at full brake

    // This step's state.
    float speedKmh() const { return speedKmh_; }  // along the truck's forward axis, negative reversing
    int gear() const { return drivetrain_.gear(); }
    float engineRpm() const { return drivetrain_.rpm(); }
    float throttle() const { return throttle_; }
    float brake() const { return brake_; }  // 0 to 1, what the trailer's brakes follow
    float steer() const { return steer_; }  // -1 to 1
    bool handbrake() const { return handbrake_; }
    bool reversing() const { return reverse_; }
    // Stopped with no pedal pressed: the brakes hold the truck.
    bool holding() const { return holding_; }
    // The wheels found below the truck when it started; a wheel destroyed since reads as none and is
    // dropped at the next step.
    const std::vector<Ref<VehicleWheel>>& wheels() const { return wheels_; }

    // Collisions of the truck's body, passed on to whoever listens (the camera rig's shake). A listener
    // belongs to `owner` and is dropped when the owner ends.
    using CollisionListener = std::function<void(const Collision&)>;
    int AddCollisionListener(Component& owner, CollisionListener listener);
    void RemoveCollisionListener(int id);

    // The trailer hitched to this truck; its wheels are ignored by this truck's wheel rays.
    void SetTrailer(Rigidbody* trailer);
    Rigidbody* trailer() const;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    static void Register(TypeRegistry& types);

private:
    // What the wheel rays found this step.
    struct Contacts {
        int driven = 0;  // grounded driven wheels
        int braked = 0;  // grounded wheels with brakes
        int grounded = 0;
        float wheelSpeed = 0;  // mean forward speed of the grounded driven wheels, m/s
    };

    void ReadInput(float& vertical, float& horizontal, bool& handbrake);
    void Configure();
    // Drops destroyed wheels; true while any is left.
    bool PruneWheels();
    // Pedals to throttle, brake and gear direction; returns the throttle after the governor.
    float UpdatePedals(float vertical, float forwardSpeed, float dt);
    void UpdateSteering(float horizontal, float dt);
    Contacts CastWheels(PhysicsWorld& world, Rigidbody& body);
    void ApplyWheelForces(Rigidbody& body, const Contacts& contacts, float drive, float dt);

    struct Listener {
        int id;
        Ref<Component> owner;
        CollisionListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    std::vector<Ref<VehicleWheel>> wheels_;
    Ref<Rigidbody> trailer_;
    Ref<VehicleTouchInput> touch_;
    int touchLookup_ = 0;
    Drivetrain drivetrain_;
    float configuredFor_[3] = {-1, -1, -1};
    float speedKmh_ = 0;
    float throttle_ = 0;
    float brake_ = 0;
    float steer_ = 0;
    float steerAngle_ = 0;
    bool handbrake_ = false;
    bool reverse_ = false;
    bool holding_ = false;
    float wheelbase_ = 0;  // from the steered wheels to the driven ones, metres
};

}  // namespace th
